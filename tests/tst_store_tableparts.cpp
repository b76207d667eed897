// The parts of a table, each without a database: where rows stand by their keys, how field values convert, and
// the pages of rows a grid has drawn.
#include "store/FieldCodec.h"
#include "store/PageCache.h"
#include "store/RowPositions.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

using store::FieldCodec;
using store::FieldKind;
using store::RowPositions;

namespace {

// Every key's position and every position's key agree with the keys in order; nothing is found beyond them.
QString disagreement(const RowPositions& positions, const std::vector<std::int64_t>& keys) {
    // An empty string means the positions agree with the keys. A positions object that has
    // forgotten its keys fails at once, before any size or key is compared.
    if (!positions.isKnown())
        return QStringLiteral("nothing known");
    // Both the size and each key are set out in the message, so a failing step shows how far apart
    // the two views are.
    if (positions.size() != static_cast<std::int64_t>(keys.size()))
        return QStringLiteral("size %1, expected %2").arg(positions.size()).arg(keys.size());
    // Each position is checked both ways: the key stored at i, and the position looked up from
    // that key. A table that gets only one direction right still fails.
    for (std::int64_t i = 0; i < positions.size(); ++i) {
        const std::int64_t key = keys[static_cast<size_t>(i)];
        // When either direction is off, the message reports both lookups, so it is clear which one
        // drifted.
        if (positions.keyAt(i) != key || positions.positionOf(key) != i)
            return QStringLiteral("position %1: key %2, position of %3: %4")
                .arg(i)
                .arg(positions.keyAt(i))
                .arg(key)
                .arg(positions.positionOf(key));
    }
    // Just below and just above the table, keyAt must give 0. The keys used in these tests never
    // include 0, so 0 can only mean "no key here".
    if (positions.keyAt(positions.size()) != 0 || positions.keyAt(-1) != 0)
        return QStringLiteral("a key outside the table");
    return {};
}

// A codec of one field of each kind, in this order.
FieldCodec codecOfEachKind() {
    // These tests use the field indices 0 Key, 1 Integer, 2 Money, 3 Date and 4 Text. Changing the
    // order of these adds changes what every index in the data rows refers to.
    FieldCodec codec;
    codec.add(QStringLiteral("Id"), FieldKind::Key);
    codec.add(QStringLiteral("Antal"), FieldKind::Integer);
    codec.add(QStringLiteral("Summa"), FieldKind::Money);
    codec.add(QStringLiteral("Datum"), FieldKind::Date);
    codec.add(QStringLiteral("Namn"), FieldKind::Text);
    return codec;
}

// Each expected number in these tests is a qlonglong variant, built the same way each time.
QVariant number(qlonglong value) {
    return QVariant::fromValue(value);
}

// This builds count rows with consecutive rowids, each holding its rowid as its one field. For
// example, rowsFrom(129, 5) gives rowids 129 to 133.
std::vector<store::Row> rowsFrom(std::int64_t firstRowid, int count) {
    std::vector<store::Row> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({firstRowid + i, {number(firstRowid + i)}});
    return rows;
}

} // namespace

class StoreTablePartsTest : public QObject {
    Q_OBJECT
private slots:
    // The default locale goes back to sv_SE after each test, so a test that switched to en_US does
    // not change how the next one reads numbers and dates.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden)); }

    void positions_ofSpanWithMissingKeys_followFromKeys() {
        // The span from 10 to 30 holds 21 keys. Taking away 12, 13 and 20 leaves the 18 rows
        // passed here. The missing ranges 1–3 and 40–50 lie outside the span and remove nothing.
        // Key 14 should then sit at position 2, after 10 and 11.
        RowPositions positions(true);
        // Keys 10..30 without 12-13 and 20; the missing ranges may reach past the span.
        QVERIFY(positions.setSpan(RowPositions::KeyRange{10, 30}, 18, {{1, 3}, {12, 13}, {20, 20}, {40, 50}}));
        // The expected keys are built independently, as the ascending keys of the span minus the
        // missing ones.
        std::vector<std::int64_t> keys;
        for (std::int64_t key = 10; key <= 30; ++key) {
            if (key != 12 && key != 13 && key != 20)
                keys.push_back(key);
        }
        QCOMPARE(disagreement(positions, keys), QString());
    }

    // Keys another program wrote out of step with the recorded missing keys: the table must list its keys.
    void positions_spanThatDoesNotAddUp_isNotKept_data() {
        // When "empty" is true, no key range is given at all (nullopt), only a row count.
        QTest::addColumn<bool>("empty");
        QTest::addColumn<qint64>("count");
        QTest::newRow("rows counted but no keys") << true << qint64(3);
        // The range 1–20 without 4–6 holds 17 keys, so 30 rows cannot fit and 5 rows leave keys
        // unaccounted for.
        QTest::newRow("more rows than keys") << false << qint64(30);
        QTest::newRow("fewer rows than keys") << false << qint64(5);
    }

    void positions_spanThatDoesNotAddUp_isNotKept() {
        QFETCH(bool, empty);
        QFETCH(qint64, count);
        RowPositions positions(true);
        const auto keys = empty ? std::nullopt : std::optional(RowPositions::KeyRange{1, 20});
        // A refused span must also leave the positions unknown, not half set.
        QVERIFY(!positions.setSpan(keys, count, {{4, 6}}));
        QVERIFY(!positions.isKnown());
        // Another order is never a span.
        RowPositions byName(false);
        // These three keys and three rows add up, yet setSpan is still refused on an object built
        // with false.
        QVERIFY(!byName.setSpan(RowPositions::KeyRange{1, 3}, 3, {}));
    }

    // The table's own adds and deletes, in any order, keep the positions of a span and of a key list as they
    // would be read again: each new row takes a key above every key used before, as the database gives them.
    void positions_followOwnAddsAndDeletes_data() {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("startRows");
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1u, 2u, 3u}) {
            // A span of 0 rows starts from no key range at all. This exercises adding the first
            // key to an empty span.
            QTest::addRow("span of 0 rows, seed %u", seed) << false << 0 << seed;
            QTest::addRow("span of 40 rows, seed %u", seed) << false << 40 << seed;
            QTest::addRow("key list of 40 rows, seed %u", seed) << true << 40 << seed;
        }
    }

    void positions_followOwnAddsAndDeletes() {
        QFETCH(bool, listed);
        QFETCH(int, startRows);
        QFETCH(quint32, seed);
        std::vector<std::int64_t> keys;
        for (int i = 0; i < startRows; ++i)
            keys.push_back(100 + i);
        // nextKey starts just above the highest starting key, so each added key is above all
        // earlier keys.
        std::int64_t nextKey = 100 + startRows;
        RowPositions positions(true);
        // The key-list variant passes the same ascending keys that the span variant describes by
        // range and count, with no keys missing.
        if (listed)
            positions.setKeys(keys);
        else
            QVERIFY(positions.setSpan(keys.empty() ? std::nullopt
                                                   : std::optional(RowPositions::KeyRange{keys.front(), keys.back()}),
                                      startRows, {}));
        // The seed makes each data row replay the same sequence of adds and removes.
        QRandomGenerator random(seed);
        for (int step = 0; step < 400; ++step) {
            // An empty table always adds, so a removal never indexes an empty vector. Otherwise 2
            // steps in 5 add.
            const bool adding = keys.empty() || random.bounded(5) < 2;
            QString what;
            if (adding) {
                // Skipping 0 to 2 keys leaves gaps, which a span has to handle as missing keys.
                // The post-increment after the push keeps the keys strictly rising.
                nextKey += random.bounded(3); // keys of rows added and deleted elsewhere in between
                // The new key is above every key used before, so the positions must accept it
                // rather than forget themselves.
                QVERIFY(positions.added(nextKey));
                keys.push_back(nextKey++);
                what = QStringLiteral("add %1").arg(keys.back());
            } else {
                // The ends more often than their share: they are the special cases.
                const int pick = static_cast<int>(random.bounded(4));
                // Picks 0 and 1 take the first and last key, and picks 2 and 3 take any index. So
                // each end is chosen at least a quarter of the time.
                const size_t at = pick == 0   ? 0
                                  : pick == 1 ? keys.size() - 1
                                              : random.bounded(static_cast<quint32>(keys.size()));
                positions.removed(keys[at]);
                // The description is taken before the erase, while keys[at] still names the
                // removed key.
                what = QStringLiteral("remove %1").arg(keys[at]);
                keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(at));
            }
            // The check runs after every step, so a failure names the first step that went wrong,
            // along with its data row.
            const QString wrong = disagreement(positions, keys);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("step %1 (%2): %3").arg(step).arg(what, wrong)));
        }
    }

    // A row that cannot be placed makes the positions unknown, to be read again.
    void positions_rowTheyCannotPlace_forgetsThem() {
        RowPositions byName(false);
        // These keys are not in ascending order, and positionOf(9) of 2 shows the given order is
        // kept.
        byName.setKeys({5, 3, 9});
        QCOMPARE(byName.positionOf(9), 2);
        // In the positions built with false, a new key fails to place and the whole object is
        // forgotten. It does not stay partly known.
        QVERIFY(!byName.added(4));
        QVERIFY(!byName.isKnown());

        RowPositions listed(true);
        listed.setKeys({5, 8});
        QVERIFY(!listed.added(7)); // below the last key
        QVERIFY(!listed.isKnown());

        RowPositions span(true);
        // The span 5–8 with 4 rows has no missing keys, and 6 is not above its last key 8. So
        // added must refuse it.
        QVERIFY(span.setSpan(RowPositions::KeyRange{5, 8}, 4, {}));
        QVERIFY(!span.added(6));
        QVERIFY(!span.isKnown());

        // Nothing known yet: a new row of a table kept by its key is at its end.
        RowPositions unknown(true);
        // added reports success here, but the positions stay unknown until something sets them.
        QVERIFY(unknown.added(3));
        QVERIFY(!unknown.isKnown());
    }

    void codec_kindOfDeclaredType_data() {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<bool>("isKey");
        QTest::addColumn<FieldKind>("kind");
        // The declared type is matched without regard to case. "AMOUNT INTEGER" makes Money even
        // though it also names INTEGER.
        QTest::newRow("amount") << QStringLiteral("AMOUNT INTEGER") << false << FieldKind::Money;
        QTest::newRow("amount, small letters") << QStringLiteral("amount integer") << false << FieldKind::Money;
        QTest::newRow("date") << QStringLiteral("DATE TEXT") << false << FieldKind::Date;
        QTest::newRow("integer") << QStringLiteral("INTEGER") << false << FieldKind::Integer;
        QTest::newRow("smallint") << QStringLiteral("SMALLINT") << false << FieldKind::Integer;
        QTest::newRow("text") << QStringLiteral("TEXT") << false << FieldKind::Text;
        // A null declared type falls back to Text.
        QTest::newRow("none") << QString() << false << FieldKind::Text;
        // The key flag wins over the declared INTEGER.
        QTest::newRow("key") << QStringLiteral("INTEGER") << true << FieldKind::Key;
    }

    void codec_kindOfDeclaredType() {
        QFETCH(QString, declared);
        QFETCH(bool, isKey);
        QFETCH(FieldKind, kind);
        QCOMPARE(FieldCodec::kindOf(declared, isKey), kind);
    }

    // Reads of stored values in each kind of field; a date as the user sees it in the locale.
    void codec_readsStoredValues_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        // The integer and amount columns hold expected reads. Amounts are in ten-thousandths of a
        // unit, so key 42 reads as the amount 420000.
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<qint64>("amount");
        const QString sv = QStringLiteral("sv_SE");
        const QString us = QStringLiteral("en_US");
        QTest::newRow("key") << sv << 0 << number(42) << QStringLiteral("42") << qint64(42) << qint64(420000);
        // Blanks around a stored text still read as the number 7, while the text read returns the
        // value untouched.
        QTest::newRow("integer as text") << sv << 1 << QVariant(QStringLiteral(" 7 ")) << QStringLiteral(" 7 ")
                                         << qint64(7) << qint64(70000);
        // 12345000 is 1234.5 units, written with the locale's decimal sign. Its integer read of
        // 1234 matches rounding half to even.
        QTest::newRow("amount, sv") << sv << 2 << number(12345000) << QStringLiteral("1234,5") << qint64(1234)
                                    << qint64(12345000);
        QTest::newRow("amount, en") << us << 2 << number(12345000) << QStringLiteral("1234.5") << qint64(1234)
                                    << qint64(12345000);
        // 25000 is 2.5 units, and its integer read gives 2, the even neighbour, rather than 3.
        QTest::newRow("amount, half to even")
            << sv << 2 << number(25000) << QStringLiteral("2,5") << qint64(2) << qint64(25000);
        // NULL reads as empty text and as zero in both number reads.
        QTest::newRow("NULL amount") << sv << 2 << QVariant() << QString() << qint64(0) << qint64(0);
        QTest::newRow("date, sv") << sv << 3 << QVariant(QStringLiteral("2026-03-10")) << QStringLiteral("2026-03-10")
                                  << qint64(-1) << qint64(-1);
        // In en_US a date is shown in the short M/d/yyyy form, while the stored value stays ISO.
        QTest::newRow("date, en") << us << 3 << QVariant(QStringLiteral("2026-03-10")) << QStringLiteral("3/10/2026")
                                  << qint64(-1) << qint64(-1);
        QTest::newRow("date and time, sv") << sv << 3 << QVariant(QStringLiteral("2026-03-10T08:30:00.000"))
                                           << QStringLiteral("2026-03-10 08:30:00") << qint64(-1) << qint64(-1);
        QTest::newRow("no date: shown as stored")
            << sv << 3 << QVariant(QStringLiteral("snart")) << QStringLiteral("snart") << qint64(-1) << qint64(-1);
        // A text field is parsed as an amount with the locale's grouping and decimal signs, but it
        // has no integer read.
        QTest::newRow("text amount, sv") << sv << 4 << QVariant(QStringLiteral("1 234,50"))
                                         << QStringLiteral("1 234,50") << qint64(-1) << qint64(12345000);
        QTest::newRow("text amount, en") << us << 4 << QVariant(QStringLiteral("1,234.50"))
                                         << QStringLiteral("1,234.50") << qint64(-1) << qint64(12345000);
    }

    void codec_readsStoredValues() {
        QFETCH(QString, locale);
        QFETCH(int, field);
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QFETCH(qint64, integer);
        QFETCH(qint64, amount);
        // The locale is set before the codec is built and read from, and cleanup restores sv_SE
        // afterwards.
        QLocale::setDefault(QLocale(locale));
        const FieldCodec codec = codecOfEachKind();
        QCOMPARE(codec.text(field, stored), text);
        // -1: no such value, the read throws.
        if (integer >= 0)
            QCOMPARE(codec.integer(field, stored), integer);
        else
            QVERIFY_THROWS_EXCEPTION(store::Error, codec.integer(field, stored));
        if (amount >= 0)
            QCOMPARE(codec.amount(field, stored), amount);
        else
            QVERIFY_THROWS_EXCEPTION(store::Error, codec.amount(field, stored));
    }

    // Dates: stored as ISO 8601, typed in the locale's short format; what names no date throws.
    void codec_dates_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // invalid: refused
        QTest::newRow("sv") << QStringLiteral("sv_SE") << QStringLiteral("2026-03-10")
                            << QVariant(QStringLiteral("2026-03-10"));
        // In en_US the two-digit year 26 is read as 2026.
        QTest::newRow("en, two-digit year typed")
            << QStringLiteral("en_US") << QStringLiteral("3/10/26") << QVariant(QStringLiteral("2026-03-10"));
        // An ISO date is accepted even where the locale's short format differs.
        QTest::newRow("en, ISO") << QStringLiteral("en_US") << QStringLiteral("2026-03-10")
                                 << QVariant(QStringLiteral("2026-03-10"));
        // Blank input gives NULL without throwing. 2026-02-30 names no real day and is refused.
        QTest::newRow("empty") << QStringLiteral("sv_SE") << QStringLiteral("  ") << QVariant();
        QTest::newRow("no date") << QStringLiteral("sv_SE") << QStringLiteral("2026-02-30") << QVariant();
    }

    void codec_dates() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QLocale::setDefault(QLocale(locale));
        const FieldCodec codec = codecOfEachKind();
        // Only non-blank text that yields no value is refused. Blank text falls through to compare
        // against an invalid variant.
        if (!stored.isValid() && !typed.trimmed().isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(store::Error, codec.fromText(3, typed));
            QVERIFY_THROWS_EXCEPTION(store::Error, codec.dateTime(3, typed));
            return;
        }
        QCOMPARE(codec.fromText(3, typed), stored);
        // A NULL date reads as an invalid QDateTime.
        QCOMPARE(codec.dateTime(3, stored), stored.isValid() ? QDate(2026, 3, 10).startOfDay() : QDateTime());
        // A date text of the locale reads as a date too (recurring expenses store what the user typed).
        if (stored.isValid())
            QCOMPARE(FieldCodec::toDateTime(typed), QDate(2026, 3, 10).startOfDay());
        const QDateTime morning(QDate(2026, 3, 10), QTime(8, 30));
        // A time other than midnight is written with milliseconds. A date at the start of the day
        // is written as the bare date, and an invalid one as NULL.
        QCOMPARE(FieldCodec::fromDateTime(morning), QVariant(QStringLiteral("2026-03-10T08:30:00.000")));
        QCOMPARE(FieldCodec::fromDateTime(QDate(2026, 3, 10).startOfDay()), QVariant(QStringLiteral("2026-03-10")));
        QCOMPARE(FieldCodec::fromDateTime(QDateTime()), QVariant());
    }

    // Typed text into numbers: the locale's separators, NULL for nothing, a refusal for what does not fit.
    void codec_writesTypedNumbers_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // invalid with `refused`: throws
        QTest::addColumn<bool>("refused");
        const QString sv = QStringLiteral("sv_SE");
        const QString us = QStringLiteral("en_US");
        // 1 234,50 in sv_SE and 1,234.50 in en_US both become 1234.5 units, stored as 12345000.
        QTest::newRow("amount, sv") << sv << 2 << QStringLiteral("1 234,50") << number(12345000) << false;
        QTest::newRow("amount, en") << us << 2 << QStringLiteral("1,234.50") << number(12345000) << false;
        QTest::newRow("amount, empty") << sv << 2 << QString() << QVariant() << false;
        // A unit after the number makes the text unreadable, which is a refusal rather than NULL.
        QTest::newRow("amount, no number") << sv << 2 << QStringLiteral("12 kr") << QVariant() << true;
        QTest::newRow("integer") << sv << 1 << QStringLiteral(" 25 ") << number(25) << false;
        QTest::newRow("integer, blank") << sv << 1 << QStringLiteral(" ") << QVariant() << false;
        // 2147483648 is one above the largest 32-bit signed integer, so an Integer field refuses
        // it.
        QTest::newRow("integer beyond 32 bits") << sv << 1 << QStringLiteral("2147483648") << QVariant() << true;
        QTest::newRow("integer, en grouping") << us << 1 << QStringLiteral("1,000") << number(1000) << false;
        // Text fields keep surrounding blanks, unlike number fields.
        QTest::newRow("text as typed") << sv << 4 << QStringLiteral(" Mat ") << QVariant(QStringLiteral(" Mat "))
                                       << false;
    }

    void codec_writesTypedNumbers() {
        QFETCH(QString, locale);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(bool, refused);
        QLocale::setDefault(QLocale(locale));
        const FieldCodec codec = codecOfEachKind();
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(store::Error, codec.fromText(field, typed));
            return;
        }
        QCOMPARE(codec.fromText(field, typed), stored);
    }

    void codec_integersAndAmountsByKind() {
        const FieldCodec codec = codecOfEachKind();
        // fromInteger depends on the field kind. Money multiplies whole units by 10000, and Text
        // writes the digits as a string.
        QCOMPARE(codec.fromInteger(1, 12), number(12));
        QCOMPARE(codec.fromInteger(2, 12), number(120000)); // whole units into an amount
        QCOMPARE(codec.fromInteger(4, 12), QVariant(QStringLiteral("12")));
        // fromAmount stores an amount unchanged in Money but refuses an Integer field.
        QCOMPARE(codec.fromAmount(2, 5), number(5));
        QVERIFY_THROWS_EXCEPTION(store::Error, codec.fromAmount(1, 5));
        // floating divides a Money value by 10000, so 25000 gives 2.5, while an Integer value is
        // returned as is.
        QCOMPARE(codec.floating(2, number(25000)), 2.5);
        QCOMPARE(codec.floating(1, number(3)), 3.0);
        // Field names are found without regard to case, and an unknown name gives -1.
        QCOMPARE(codec.indexOf(u"summa"), 2);
        QCOMPARE(codec.indexOf(u"Saknas"), -1);
    }

    // A located number matches only its canonical decimal text.
    void codec_exactly_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("stored"); // invalid: nothing can match
        // A key or integer field matches only text with no leading zero, no plus sign and no
        // blanks.
        QTest::newRow("key") << 0 << QStringLiteral("7") << number(7);
        QTest::newRow("negative integer") << 1 << QStringLiteral("-7") << number(-7);
        QTest::newRow("leading zero") << 0 << QStringLiteral("07") << QVariant();
        QTest::newRow("plus sign") << 1 << QStringLiteral("+7") << QVariant();
        QTest::newRow("blank around") << 1 << QStringLiteral(" 7") << QVariant();
        // In a text field the text itself is the value, so "07" matches as written.
        QTest::newRow("text field keeps the text") << 4 << QStringLiteral("07") << QVariant(QStringLiteral("07"));
    }

    void codec_exactly() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QVariant, stored);
        const std::optional<QVariant> found = codecOfEachKind().exactly(field, text);
        // The presence of a result has to agree with whether any value was expected.
        QCOMPARE(found.has_value(), stored.isValid());
        if (found)
            QCOMPARE(*found, stored);
    }

    void pages_findWhatWasKeptAndNothingBeyond() {
        store::PageCache pages;
        QCOMPARE(pages.find(0), nullptr);
        // These rows are laid out for pages of 128 rows, so page 1 starts at row index 128. Index
        // 132 is its fifth row, rowid 133.
        pages.keep(0, rowsFrom(1, 128));
        pages.keep(1, rowsFrom(129, 5)); // the table's last page
        QCOMPARE(pages.find(0)->rowid, 1);
        QCOMPARE(pages.find(127)->rowid, 128);
        QCOMPARE(pages.find(132)->rowid, 133);
        // Page 1 holds only 5 rows, so index 133 is past the table's end. Index 256 is on a page
        // never kept.
        QCOMPARE(pages.find(133), nullptr);
        QCOMPARE(pages.find(256), nullptr);
        // After clear, no page is found.
        pages.clear();
        QCOMPARE(pages.find(0), nullptr);
    }

    // A grid that scrolls far keeps the pages around where it is.
    void pages_manyKept_dropTheFarthest() {
        store::PageCache pages;
        const auto limit = static_cast<std::int64_t>(store::PageCache::kMaxPages);
        // The cache is filled to its limit with pages 0 up to limit−1, one row each.
        for (std::int64_t page = 0; page < limit; ++page)
            pages.keep(page, rowsFrom(page * store::PageCache::kPageSize, 1));
        // Keeping the far page 1000 drops page 0, the page farthest from it, and the size stays at
        // the limit.
        pages.keep(1000, rowsFrom(1000 * store::PageCache::kPageSize, 1));
        QCOMPARE(pages.size(), store::PageCache::kMaxPages);
        QCOMPARE(pages.find(0), nullptr);
        QVERIFY(pages.find((limit - 1) * store::PageCache::kPageSize));
        // Seen from page 200, page 1000 is 800 pages away and farther than page 1 at 199, so page
        // 1000 is dropped.
        pages.keep(200, rowsFrom(200 * store::PageCache::kPageSize, 1));
        QCOMPARE(pages.find(1000 * store::PageCache::kPageSize), nullptr);
        QVERIFY(pages.find(store::PageCache::kPageSize));
        QCOMPARE(pages.size(), store::PageCache::kMaxPages);
        // A page read again replaces what was kept of it.
        pages.keep(10, rowsFrom(77, 1));
        QCOMPARE(pages.find(10 * store::PageCache::kPageSize)->rowid, 77);
        QCOMPARE(pages.size(), store::PageCache::kMaxPages);
    }
};

// The test runs with a QCoreApplication and no GUI. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(StoreTablePartsTest)
#include "tst_store_tableparts.moc"
