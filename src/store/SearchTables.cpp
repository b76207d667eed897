/*
 * Keeps the lookup indexes on Inkomst and Utgift, and a side table DateTexts that pairs each
 * distinct stored date text with the ISO day it was read as. keepSearchTables makes anything
 * missing: the table, the indexes, and two triggers per date column that add each new or changed
 * text with no day yet. It also seeds the texts already stored. readNewDateTexts later reads every
 * text still without a day, trying the user's locale first and then a fixed list of others, and
 * writes the days back. It needs DateTexts, which keepSearchTables makes.
 */
#include "store/SearchTables.h"

#include "store/Database.h"
#include "store/DateText.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace store {

namespace {

// Name and definition of each index; the names are looked for before anything is made.
const std::vector<std::pair<QString, QString>>& searchIndexes() {
    static const std::vector<std::pair<QString, QString>> indexes{
        {QStringLiteral("UtgiftByAccount"), QStringLiteral("Utgift (UtKonto, UtYear, UtMonth, UtSumma)")},
        {QStringLiteral("UtgiftByAmount"), QStringLiteral("Utgift (UtSumma)")},
        {QStringLiteral("UtgiftByDate"), QStringLiteral("Utgift (UtDatum, UtSumma)")},
        {QStringLiteral("InkomstByAccount"), QStringLiteral("Inkomst (InKonto, InYear, InMonth, InSumma)")},
        {QStringLiteral("InkomstByCategory"), QStringLiteral("Inkomst (InTyp, InYear, InMonth, InSumma)")},
        {QStringLiteral("InkomstByAmount"), QStringLiteral("Inkomst (InSumma)")},
        {QStringLiteral("InkomstByDate"), QStringLiteral("Inkomst (InDatum, InSumma)")},
        {QStringLiteral("DateTextsByDay"), QStringLiteral("DateTexts (Day)")},
    };
    return indexes;
}

struct DateColumn {
    QString table;
    QString column;
};

const std::vector<DateColumn>& dateColumns() {
    static const std::vector<DateColumn> columns{{QStringLiteral("Inkomst"), QStringLiteral("InDatum")},
                                                 {QStringLiteral("Utgift"), QStringLiteral("UtDatum")}};
    return columns;
}

// The triggers of one table: a new row, and a row whose date text changed.
QStringList triggerNames(const DateColumn& date) {
    return {date.table + QStringLiteral("DateText"), date.table + QStringLiteral("DateTextChanged")};
}

// Looks up a schema object of any kind (table, index or trigger) by its name alone.
bool exists(Database& db, const QString& name) {
    Statement query(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = ?1"));
    query.bindText(1, name);
    return query.step();
}

// One missing name is enough to rebuild it all: the table and indexes are made only where absent,
// and the triggers are always dropped and made again.
bool complete(Database& db) {
    if (!exists(db, QStringLiteral("DateTexts")))
        return false;
    for (const auto& [name, definition] : searchIndexes()) {
        if (!exists(db, name))
            return false;
    }
    for (const DateColumn& date : dateColumns()) {
        for (const QString& trigger : triggerNames(date)) {
            if (!exists(db, trigger))
                return false;
        }
    }
    return true;
}

void run(Database& db, const QString& sql) {
    // Each statement here is a single one with no rows wanted, so one step runs it.
    Statement(db, sql).step();
}

// The locales whose date forms are tried after the user's own, for texts written in another locale: month
// first, day first with slashes, day first with dots, and the ISO-like Swedish form.
const std::vector<QLocale>& otherLocales() {
    static const std::vector<QLocale> locales{
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Swedish, QLocale::Sweden)};
    return locales;
}

} // namespace

void keepSearchTables(Database& db) {
    if (complete(db))
        return;
    Transaction transaction(db);
    run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS DateTexts (Text TEXT PRIMARY KEY, Day TEXT) WITHOUT ROWID"));
    for (const auto& [name, definition] : searchIndexes())
        run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2").arg(name, definition));
    for (const DateColumn& date : dateColumns()) {
        const QStringList names = triggerNames(date);
        // Text is the key of DateTexts, so OR IGNORE keeps a known text and the day already read
        // for it; null dates are left out.
        const QString add =
            QStringLiteral("INSERT OR IGNORE INTO DateTexts (Text) SELECT NEW.%1 WHERE NEW.%1 IS NOT NULL;")
                .arg(date.column);
        for (const QString& name : names)
            run(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
        run(db, QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(names[0], date.table, add));
        // Fires only when an UPDATE names the date column in its SET list.
        run(db, QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 END")
                    .arg(names[1], date.column, date.table, add));
        // Rows written while the triggers were missing: their texts, once.
        run(db, QStringLiteral("INSERT OR IGNORE INTO DateTexts (Text) SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                    .arg(date.column, date.table));
    }
    // The table, the indexes, the triggers and the seeded texts are committed together.
    transaction.commit();
}

QDate readStoredDate(const QString& text, const QDate& today) {
    QDate day = parseDateText(text, today);
    // The user's locale is tried first, then the others in their listed order until one gives a
    // valid date. A slash text that both the US and UK forms could read therefore takes the
    // month-first reading.
    for (const QLocale& locale : otherLocales()) {
        if (day.isValid())
            break;
        day = parseDateText(text, today, locale);
    }
    // Gives an invalid QDate when no form reads the text.
    return day;
}

void readNewDateTexts(Database& db, const QDate& today) {
    std::vector<QString> unread;
    {
        // The texts are gathered in their own scope, so the reading statement is finished before
        // the updates begin.
        KeptStatement query(db, QStringLiteral("SELECT Text FROM DateTexts WHERE Day IS NULL"));
        while (query->step())
            unread.push_back(query->textValue(0));
    }
    if (unread.empty())
        return;
    // Only a side table is written: the grids are not to take it for another program's writes to their tables.
    const std::int64_t before = db.totalChanges();
    Transaction transaction(db);
    KeptStatement update(db, QStringLiteral("UPDATE DateTexts SET Day = ?1 WHERE Text = ?2"));
    for (const QString& text : unread) {
        const QDate day = readStoredDate(text, today);
        // A text no form reads gets QString() in place of a date.
        update->bindText(1, day.isValid() ? day.toString(Qt::ISODate) : QString());
        update->bindText(2, text);
        update->step();
        // Reset after each step so the kept statement can be bound again for the next text.
        update->reset();
    }
    transaction.commit();
    db.noteTableWrite(before);
}

} // namespace store
