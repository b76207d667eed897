// Saving recurring expenses and booking the due ones, without windows.
#include "LedgerFixture.h"
#include "ledger/Recurring.h"

#include <QtTest>

using ledger::Refusal;
using ledger::SkipReason;

namespace {

// Amounts are kept in ten-thousandths of a unit: 1000 * kUnits is 1 000,00, and the default
// recurring amount 1000000 is 100,00.
constexpr qint64 kUnits = 10000;

// Account 1 "Lön" holding 1 000,00 and account 2 holding nearly the smallest balance.
struct Fixture : LedgerFixture {
    // The rows are inserted before open(), so a test can add recurring rows and then open the
    // session. Account 2 starts 8 above the smallest qint64, so taking 100 from it would pass
    // below that limit.
    Fixture() {
        db.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ksumma, Kdebit) VALUES (1, 'Lön', %1, 'D'), "
                              "(2, 'Botten', -9223372036854775800, 'D')")
                   .arg(1000 * kUnits));
    }
    // A recurring expense stored as given (SQL literals).
    void addRecurring(const QString& name, const QString& next, const QString& interval = QStringLiteral("1"),
                      const QString& amount = QStringLiteral("1000000"), const QString& account = QStringLiteral("'1'"),
                      const QString& category = QStringLiteral("'3100'")) {
        // Every value is spliced in unquoted, so callers pass SQL literals such as quoted text,
        // NULL or bare numbers. The tests rely on the first row added getting Id 1 and the second
        // Id 2.
        db.sql(QStringLiteral("INSERT INTO Period (PeriodNamn, PeriodKP, PeriodSumma, PeriodIntervall, PeriodKonto, "
                              "PeriodNext) VALUES ('%1', %2, %3, %4, %5, %6)")
                   .arg(name, category, amount, interval, account, next));
    }
    // Reads account 1 only, in stored units, straight from the database rather than through the
    // session.
    qint64 balance() { return db.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = 1")).toLongLong(); }
    QString next(int id) {
        return db.scalar(QStringLiteral("SELECT PeriodNext FROM Period WHERE Id = %1").arg(id)).toString();
    }
    // Joins every expense as "year-month amount category", separated by "; ", so one comparison
    // checks all booked expenses and the month each was filed under.
    QString expenses() {
        return db
            .scalar(QStringLiteral("SELECT group_concat(UtYear || '-' || UtMonth || ' ' || UtSumma || ' ' || "
                                   "UtPKonto, '; ') FROM Utgift"))
            .toString();
    }
    // Books against the fixture clock; the data rows below show it stands at 2026-03-10 12:00
    // unless a test moves it.
    ledger::BookingReport book() { return ledger::bookDueRecurring(session, clock.current); }
};

} // namespace

Q_DECLARE_METATYPE(ledger::Refusal)
Q_DECLARE_METATYPE(ledger::SkipReason)

class LedgerRecurringTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }

    void booking_dueWhenNextDateNotAfterNow_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("reported"); // never due: named so it is not forgotten
        // A date without a time is due on that day; a time even one millisecond after now is not.
        QTest::newRow("today without a time") << "'2026-03-10'" << true << false;
        QTest::newRow("exactly now") << "'2026-03-10T12:00:00.000'" << true << false;
        QTest::newRow("a millisecond later") << "'2026-03-10T12:00:00.001'" << false << false;
        QTest::newRow("tomorrow") << "'2026-03-11'" << false << false;
        // A missing date is never booked but is the only case reported as skipped.
        QTest::newRow("no date") << "NULL" << false << true;
    }
    void booking_dueWhenNextDateNotAfterNow() {
        QFETCH(QString, next);
        QFETCH(bool, due);
        QFETCH(bool, reported);
        Fixture f;
        f.addRecurring(QStringLiteral("Hyra"), next);
        f.open();
        const ledger::BookingReport report = f.book();
        QCOMPARE(report.booked, due ? 1 : 0);
        QCOMPARE(report.skipped.size(), reported ? 1u : 0u);
        // A due row takes 100,00 from 1 000,00, leaving 900,00.
        QCOMPARE(f.balance(), (due ? 900 : 1000) * kUnits);
    }

    // Filed under the due date's calendar month, not the break day's; the next date moves on from the old one,
    // a clamped day staying clamped; one booking per row and call.
    void booking_writesDueMonthAndMovesNextDateOn() {
        Fixture f;
        // At 2026-05-01 both rows are due: Hyra since January and Bil since March.
        f.clock.current = QDateTime(QDate(2026, 5, 1), QTime(8, 0));
        f.addRecurring(QStringLiteral("Hyra"), QStringLiteral("'2026-01-31'"));
        // Bil has interval 2, a negative amount of -5000 and category 9900.
        f.addRecurring(QStringLiteral("Bil"), QStringLiteral("'2026-03-25'"), QStringLiteral("2"),
                       QStringLiteral("-5000"), QStringLiteral("'1'"), QStringLiteral("'9900'"));
        f.open();
        QCOMPARE(f.book().booked, 2);
        // 2026-01-31 plus one month is clamped to 2026-02-28; a single call moves it only once,
        // even though later dates are also due.
        QCOMPARE(f.next(1), QStringLiteral("2026-02-28"));
        // 2026-03-25 plus two months gives 2026-05-25, which is after now, so Bil is not booked by
        // the second call.
        QCOMPARE(f.next(2), QStringLiteral("2026-05-25"));
        // Hyra is filed under January, its due month. Bil's negative amount leaves no row in
        // Utgift.
        QCOMPARE(f.expenses(), QStringLiteral("2026-1 1000000 3100"));
        // Hyra takes 1000000 and Bil's -5000 adds 5000 back, giving 9 005 000.
        QCOMPARE(f.balance(), 1000 * kUnits - 1000000 + 5000);
        QCOMPARE(f.book().booked, 1);
        // The clamped day stays 28: 02-28 plus one month is 03-28, not 03-31.
        QCOMPARE(f.next(1), QStringLiteral("2026-03-28"));
        QCOMPARE(f.session.period.currentRowId(), 2);
    }

    // Another program may book a row between the pass over the next dates and the row's own transaction: the row
    // is read again inside it and booked only while still due.
    void booking_rowBookedMeanwhile_isNotBookedAgain() {
        Fixture f;
        f.addRecurring(QStringLiteral("Hyra"), QStringLiteral("'2026-03-01'"));
        f.addRecurring(QStringLiteral("El"), QStringLiteral("'2026-03-01'"));
        f.open();
        bool moved = false;
        // The hook runs on writes to the session database. It fires while row 1 is being booked,
        // so row 2's next date changes after the pass has already seen it as due.
        f.session.database.setWriteHook([&](const QString& table) {
            // The flag makes the hook act only on the first write to Utgift.
            if (moved || table != QLatin1String("Utgift"))
                return;
            moved = true;
            f.session.database.exec("UPDATE Period SET PeriodNext = '2026-04-01' WHERE Id = 2");
        });
        // Only row 1 is booked: row 2 is read again inside its own transaction, where 2026-04-01
        // is no longer due.
        QCOMPARE(f.book().booked, 1);
        QCOMPARE(f.balance(), 900 * kUnits);
        // Row 2 keeps the date written by the hook and is not moved on a second time.
        QCOMPARE(f.next(2), QStringLiteral("2026-04-01"));
    }

    // Each case differs from a bookable row in one column. A fractional interval is Unreadable,
    // while zero or a negative interval is BadInterval. Account 7 does not exist in Konto2, and
    // account 2's balance cannot take 100 more without overflowing.
    void booking_rowsThatCannotBeBooked_areReportedAndLeftAsTheyAre_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("account");
        QTest::addColumn<SkipReason>("reason");
        QTest::newRow("unreadable date") << "'den femte'"
                                         << "1"
                                         << "100"
                                         << "'1'" << SkipReason::Unreadable;
        QTest::newRow("interval of text") << "'2026-03-01'"
                                          << "'varje'"
                                          << "100"
                                          << "'1'" << SkipReason::Unreadable;
        QTest::newRow("interval with decimals") << "'2026-03-01'"
                                                << "1.5"
                                                << "100"
                                                << "'1'" << SkipReason::Unreadable;
        QTest::newRow("amount of text") << "'2026-03-01'"
                                        << "1"
                                        << "'mycket'"
                                        << "'1'" << SkipReason::Unreadable;
        QTest::newRow("interval zero") << "'2026-03-01'"
                                       << "0"
                                       << "100"
                                       << "'1'" << SkipReason::BadInterval;
        QTest::newRow("negative interval") << "'2026-03-01'"
                                           << "-1"
                                           << "100"
                                           << "'1'" << SkipReason::BadInterval;
        QTest::newRow("account gone") << "'2026-03-01'"
                                      << "1"
                                      << "100"
                                      << "'7'" << SkipReason::AccountGone;
        QTest::newRow("balance would overflow") << "'2026-03-01'"
                                                << "1"
                                                << "100"
                                                << "'2'" << SkipReason::WouldOverflow;
    }
    void booking_rowsThatCannotBeBooked_areReportedAndLeftAsTheyAre() {
        QFETCH(QString, next);
        QFETCH(QString, interval);
        QFETCH(QString, amount);
        QFETCH(QString, account);
        QFETCH(SkipReason, reason);
        Fixture f;
        // The broken row gets Id 1 and is met first, so the test also shows that skipping it does
        // not stop Hyra from being booked.
        f.addRecurring(QStringLiteral("Trasig"), next, interval, amount, account);
        f.addRecurring(QStringLiteral("Hyra"), QStringLiteral("'2026-03-01'"));
        f.open();
        // quote() keeps the stored type and text, so the check below catches any rewrite of the
        // date, including a change between text and NULL.
        const QString before =
            f.db.scalar(QStringLiteral("SELECT quote(PeriodNext) FROM Period WHERE Id = 1")).toString();
        const ledger::BookingReport report = f.book();
        QCOMPARE(report.booked, 1);
        QCOMPARE(report.skipped.size(), 1u);
        QCOMPARE(report.skipped[0].name, QStringLiteral("Trasig"));
        QCOMPARE(report.skipped[0].reason, reason);
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT quote(PeriodNext) FROM Period WHERE Id = 1")).toString(), before);
        // Only Hyra's expense is written, filed under March.
        QCOMPARE(f.expenses(), QStringLiteral("2026-3 1000000 3100"));
    }

    void save_checksInOrderAndStoresTheFirstDate() {
        Fixture f;
        f.open();
        const store::ParsedAmount hundred{store::ParseStatus::Ok, 100 * kUnits};
        const QDate first(2026, 4, 1);
        // The interval is fixed at 3, so each call only varies which fields are filled in.
        const auto save = [&](store::ParsedAmount amount, QString name, QString category, QString account, QDate date) {
            return ledger::saveRecurring(f.session, {amount, name, category, account, 3, date}).refusal;
        };
        // Each following call fills in one more field, so the refusal always names the first check
        // that still fails, in this order: amount, size, name, category, account, first date.
        QCOMPARE(save({store::ParseStatus::Ok, 0}, {}, {}, {}, {}), Refusal::NoAmount);
        // A TooLarge parse is refused before the empty name is looked at.
        QCOMPARE(save({store::ParseStatus::TooLarge, 0}, {}, {}, {}, {}), Refusal::AmountTooLarge);
        QCOMPARE(save(hundred, {}, {}, {}, {}), Refusal::NoName);
        QCOMPARE(save(hundred, QStringLiteral("Hyra"), {}, {}, {}), Refusal::NoCategory);
        QCOMPARE(save(hundred, QStringLiteral("Hyra"), QStringLiteral("3100"), {}, {}), Refusal::NoAccount);
        QCOMPARE(save(hundred, QStringLiteral("Hyra"), QStringLiteral("3100"), QStringLiteral("1"), {}),
                 Refusal::NoFirstDate);
        // None of the refused saves wrote a row.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Period")).toLongLong(), 0);
        // A negative amount such as -5 is accepted.
        QCOMPARE(save({store::ParseStatus::Ok, -5}, QStringLiteral("Hyra"), QStringLiteral("3100"), QStringLiteral("1"),
                      first),
                 Refusal::None);
        // The amount is stored as given, along with the interval, and the first date is stored as
        // an ISO date.
        QCOMPARE(f.db.scalar(QStringLiteral("SELECT PeriodSumma || ' ' || PeriodIntervall || ' ' || PeriodNext FROM "
                                            "Period"))
                     .toString(),
                 QStringLiteral("-5 3 2026-04-01"));
        QVERIFY(ledger::deleteRecurring(f.session, 1).ok());
        // Deleting the same Id a second time finds no row.
        QCOMPARE(ledger::deleteRecurring(f.session, 1).refusal, Refusal::NoSuchRow);
    }
};

QTEST_GUILESS_MAIN(LedgerRecurringTest)
#include "tst_ledger_recurring.moc"
