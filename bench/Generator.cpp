/*
 * Fills a newly created database directory with synthetic data for the benchmark: accounts, extra
 * categories added beside the Kontoplan rows already present, dated income and expense entries,
 * and recurring items. One seeded 64-bit Mersenne Twister drives every random draw, so the same
 * seed repeats the same draws; only PeriodNext also depends on the current date. The order of
 * steps matters. Kontoplan is read before categories are added, and the income and expense
 * category lists must be complete before entries and recurring items pick from them.
 */
#include "Generator.h"

#include "store/Database.h"
#include "store/DateText.h"
#include "store/DbSetup.h"
#include "store/Table.h"

#include <QDate>
#include <QSet>
#include <QStringList>
#include <random>

namespace bench {

namespace {

// Appends rows in transactions of `batch` rows so a large table is written in seconds, durable at each commit.
template <typename Fill> void appendRows(store::Database& db, store::Table& table, int count, Fill fill) {
    // With count 50000 this gives three transactions of 20000, 20000 and 10000 rows. With count 0
    // no transaction is opened.
    constexpr int batch = 20000;
    for (int done = 0; done < count;) {
        store::Transaction transaction(db);
        for (int i = 0; i < batch && done < count; ++i, ++done) {
            table.append();
            // `done` runs across batches, so fill sees indexes 0 to count-1 exactly once each.
            fill(table, done);
            table.post();
        }
        transaction.commit();
    }
}

} // namespace

void generateDatabase(const QString& directory, const GeneratorOptions& options) {
    store::createDatabaseDirectory(directory, QStringLiteral(SLANTVIS_DATA_DIR));
    store::Database db;
    db.open(directory);
    store::Table konto(db, QStringLiteral("Konto2"), QStringLiteral("Konto"));
    store::Table inkomst(db, QStringLiteral("Inkomst"), QStringLiteral("Id"));
    store::Table utgift(db, QStringLiteral("Utgift"), QStringLiteral("Id"));
    store::Table kontoplan(db, QStringLiteral("Kontoplan"), QString(), QStringLiteral("KPnummer"));
    store::Table period(db, QStringLiteral("Period"), QStringLiteral("Id"));
    for (store::Table* table : {&konto, &inkomst, &utgift, &kontoplan, &period})
        table->open();

    std::mt19937_64 random(options.seed);
    // Both ends are inclusive: uniform(1, 12) can return 1 or 12.
    const auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    appendRows(db, konto, options.accounts, [&](store::Table& t, int i) {
        // Account i=0 gets "8000-" followed by six random digits.
        t.setText(QStringLiteral("Knummer"), QStringLiteral("%1-%2").arg(8000 + i).arg(uniform(100000, 999999)));
        t.setText(QStringLiteral("Knamn"), QStringLiteral("Konto %1").arg(i + 1));
        t.setText(QStringLiteral("Ktyp"), i % 4 == 3 ? QStringLiteral("Lån") : QStringLiteral("Lönekonto"));
        t.setAmount(QStringLiteral("Ksumma"), static_cast<store::Amount>(uniform(0, 5'000'000)) * 100);
        t.setText(QStringLiteral("Kdebit"), i % 4 == 3 ? QStringLiteral("K") : QStringLiteral("D"));
    });

    // Extra categories with free four-digit numbers that are not group rows.
    QSet<QString> taken;
    QStringList expenseNumbers;
    QStringList incomeNumbers;
    // The walk stops on an empty table. It also stops when next() leaves the row id unchanged,
    // which is how the last row is detected.
    for (kontoplan.first(); !kontoplan.isEmpty();) {
        const QString number = kontoplan.asText(QStringLiteral("KPnummer"));
        taken.insert(number);
        // Numbers containing "000", and 9900, are marked taken but left out of the pick lists.
        if (!number.contains(QLatin1String("000")) && number != QLatin1String("9900"))
            (kontoplan.asText(QStringLiteral("KPtyp")) == QLatin1String("Ut") ? expenseNumbers : incomeNumbers)
                << number;
        const qint64 before = kontoplan.currentRowId();
        kontoplan.next();
        if (kontoplan.currentRowId() == before)
            break;
    }
    QStringList extra;
    // Candidates run from 2001 to 9899 and skip taken numbers and ones like 3000. If the range
    // runs out, fewer than extraCategories are produced.
    for (int number = 2001; extra.size() < options.extraCategories && number <= 9899; ++number) {
        const QString text = QString::number(number);
        if (!taken.contains(text) && !text.contains(QLatin1String("000")))
            extra << text;
    }
    appendRows(db, kontoplan, static_cast<int>(extra.size()), [&](store::Table& t, int i) {
        // Extras 0, 5, 10, … are income and the rest are expenses.
        const bool income = i % 5 == 0;
        t.setText(QStringLiteral("KPnummer"), extra[i]);
        t.setText(QStringLiteral("KPnamn"), QStringLiteral("Kategori %1").arg(extra[i]));
        t.setText(QStringLiteral("KPtyp"), income ? QStringLiteral("In") : QStringLiteral("Ut"));
        t.setInteger(QStringLiteral("KPBudget"), uniform(0, 5000));
        (income ? incomeNumbers : expenseNumbers) << extra[i];
    });

    const QDate first(2016, 1, 1);
    // For years = 1 this is 366, since 2016 is a leap year.
    const int days = static_cast<int>(first.daysTo(first.addYears(options.years)));
    const auto entry = [&](store::Table& t, const QString& prefix, const QStringList& categories, int i, int count) {
        // Spread evenly over the years so every month holds rows.
        const QDate date = first.addDays(static_cast<qint64>(i) * days / count);
        // From day 25 on, a row counts toward the next month's budget: 2016-12-30 gets Year 2017
        // and Month 1.
        const QDate budget = date.day() >= 25 ? date.addMonths(1) : date;
        t.setText(prefix + QStringLiteral("Datum"), store::dateText(date));
        // Account references are the texts "1" to options.accounts.
        t.setText(prefix + QStringLiteral("Konto"), QString::number(uniform(1, options.accounts)));
        t.setInteger(prefix + QStringLiteral("Year"), budget.year());
        t.setInteger(prefix + QStringLiteral("Month"), budget.month());
        t.setAmount(prefix + QStringLiteral("Summa"), static_cast<store::Amount>(uniform(1, 2'000'000)) * 100);
        // Income rows store their category in InTyp and expense rows in UtPKonto, drawn uniformly
        // from the list.
        t.setText(prefix == QLatin1String("In") ? QStringLiteral("InTyp") : QStringLiteral("UtPKonto"),
                  categories[uniform(0, static_cast<int>(categories.size()) - 1)]);
    };
    appendRows(db, utgift, options.expenses,
               [&](store::Table& t, int i) { entry(t, QStringLiteral("Ut"), expenseNumbers, i, options.expenses); });
    appendRows(db, inkomst, options.incomes,
               [&](store::Table& t, int i) { entry(t, QStringLiteral("In"), incomeNumbers, i, options.incomes); });

    // Today is read once, so all recurring rows share the same reference date.
    const QDate today = QDate::currentDate();
    appendRows(db, period, options.recurring, [&](store::Table& t, int i) {
        t.setText(QStringLiteral("PeriodNamn"), QStringLiteral("Återkommande %1").arg(i + 1));
        t.setText(QStringLiteral("PeriodKP"), expenseNumbers[uniform(0, static_cast<int>(expenseNumbers.size()) - 1)]);
        t.setAmount(QStringLiteral("PeriodSumma"), static_cast<store::Amount>(uniform(100, 50'000)) * 100);
        t.setInteger(QStringLiteral("PeriodIntervall"), uniform(1, 12));
        t.setText(QStringLiteral("PeriodKonto"), QString::number(uniform(1, options.accounts)));
        // Even rows fell due 1–300 days ago and odd rows fall due 30–300 days ahead.
        const QDate next = i % 2 == 0 ? today.addDays(-uniform(1, 300)) : today.addDays(uniform(30, 300));
        t.setDateTime(QStringLiteral("PeriodNext"), next.startOfDay());
    });
}

} // namespace bench
