// Recurring expenses: the window that saves and deletes them, and their booking at start-up.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "transactions/CalculatorMoneyEdit.h"
#include "transactions/DateBox.h"
#include "transactions/TForm3.h"
#include "widgets/DataGrid.h"
#include "widgets/StringGrid.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace {

// Stored amounts count this many units per krona: the grid shows 12345000 as "1234,50", and typing
// "100" in the window stores 100 * kUnits.
constexpr qint64 kUnits = 10000;

// A fresh program with one account "Lön" (key 1) holding 1000 kr, and the clock at `now`.
struct Fixture {
    // The default clock, noon on 10 March 2026, is the "now" that every due date in these tests is
    // compared with. Nothing is booked until a test calls t.start() or nextStart().
    explicit Fixture(const QDateTime& now = QDateTime(QDate(2026, 3, 10), QTime(12, 0))) {
        // The balance is stored in units, so 1000 kr is written as 10000000. Key 1 is the account
        // that addRecurring books to by default.
        t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', %1, 'D')")
                  .arg(1000 * kUnits));
        // Setting the clock only after the insert is harmless, because no booking runs before the
        // test starts the program.
        t.clock.current = now;
    }

    // A recurring expense of `amount` units; `next` is stored as it stands (NULL when empty).
    void addRecurring(const QString& next, qint64 amount = 100 * kUnits, int interval = 1,
                      const QString& category = QStringLiteral("3100"), const QString& account = QStringLiteral("1")) {
        // Each call adds one row. Rows get Ids 1, 2, 3 in call order, which next(id) relies on.
        // Every row is named 'Hyra'. A non-empty `next` is quoted, so unreadable text such as
        // "snart" reaches PeriodNext unchanged.
        t.sql(
            QStringLiteral("INSERT INTO Period (PeriodNamn, PeriodKP, PeriodSumma, PeriodIntervall, PeriodKonto, "
                           "PeriodNext) VALUES ('Hyra', '%1', %2, %3, '%4', %5)")
                .arg(category)
                .arg(amount)
                .arg(interval)
                .arg(account, next.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + next + QLatin1Char('\'')));
    }

    // The balance of account 1, in units.
    qint64 balance() { return t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = 1")).toLongLong(); }
    // Counts every booked expense row, across all recurring rows.
    qint64 expenseRows() { return t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toLongLong(); }
    // A NULL PeriodNext reads back as an empty string. The "no next date" case relies on this: its
    // stored NULL compares equal to the QString() it was given.
    QString next(int id = 1) {
        return t.scalar(QStringLiteral("SELECT PeriodNext FROM Period WHERE Id = %1").arg(id)).toString();
    }
    // Each expense date is fetched with its own query, by offset in Id order, so the list is in
    // booking order.
    QStringList expenseDates() {
        QStringList dates;
        // The row count is queried again on every pass. Nothing is inserted meanwhile, so the
        // bound stays fixed.
        for (qint64 id = 1; id <= expenseRows(); ++id)
            dates << t.scalar(QStringLiteral("SELECT UtDatum FROM Utgift ORDER BY Id LIMIT 1 OFFSET %1").arg(id - 1))
                         .toString();
        return dates;
    }
    // The booking as a later start runs it.
    void nextStart() { t.form1().kollaPeriod(); }
    // The window that saves and deletes recurring rows, reached through the program's window flow.
    // Tests use it only after t.start().
    TForm3& window() { return t.flow().form3(); }

    // Each Fixture owns a whole program, so every test function starts from an empty database.
    TestProgram t;
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table of rows that
// the slot of the same name, without the suffix, reads back with QFETCH.
class RecurringTest : public QObject {
    Q_OBJECT
private slots:
    // The first group checks the booking that runs at start-up; the second group drives the
    // window's widgets and its save and delete handlers.
    void booking_dueWhenNextDateNotAfterNow_data();
    void booking_dueWhenNextDateNotAfterNow();
    void booking_writesDueDateAndItsCalendarMonth_data();
    void booking_writesDueDateAndItsCalendarMonth();
    void rowBehindThreeIntervals_catchesUpOneBookingPerStart();
    void category9900_lowersBalanceWithoutRowAndMovesOn();
    void dayClampedAtMonthEnd_staysClamped_data();
    void dayClampedAtMonthEnd_staysClamped();
    void accountGone_rowSkippedWholeOthersBooked();
    void failureInsideBooking_leavesNothingOfIt_data();
    void failureInsideBooking_leavesNothingOfIt();

    // These tests drive the window's widgets; save, booking and delete are checked through the
    // database and the recorded dialogs.
    void dateBox_emptyUntilPickedOrTyped_data();
    void dateBox_emptyUntilPickedOrTyped();
    void calculatorKeys_combineAmounts_data();
    void calculatorKeys_combineAmounts();
    void save_checksInOrderAndWritesNothingOnFailure_data();
    void save_checksInOrderAndWritesNothingOnFailure();
    void save_storesRowShownInGridAndKeepsInputs();
    void pastFirstDate_bookedOnceAtNextStartWithItsMonth();
    void negativeCalculatorAmount_raisesBalanceWhenBooked();
    void delete_asksAndKeepsEarlierBookings_data();
    void delete_asksAndKeepsEarlierBookings();
};

// Now is 10 March 2026 12:00. A row is booked only when its next date is not after now, so
// equality counts as due: "this very millisecond" is booked, and one millisecond later is not.
void RecurringTest::booking_dueWhenNextDateNotAfterNow_data() {
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("booked");
    QTest::addColumn<bool>("named"); // in the warning of rows that cannot be booked
    // A date with no time is booked on its own day, even though the clock already reads noon.
    QTest::newRow("today, no time") << QStringLiteral("2026-03-10") << true << false;
    QTest::newRow("tomorrow") << QStringLiteral("2026-03-11") << false << false;
    QTest::newRow("this very millisecond") << QStringLiteral("2026-03-10T12:00:00.000") << true << false;
    QTest::newRow("one millisecond ahead") << QStringLiteral("2026-03-10T12:00:00.001") << false << false;
    // A NULL next date is neither booked nor warned about. Only the unreadable text produces a
    // warning that names the row.
    QTest::newRow("no next date") << QString() << false << false;
    QTest::newRow("unreadable next date") << QStringLiteral("snart") << false << true;
}

void RecurringTest::booking_dueWhenNextDateNotAfterNow() {
    QFETCH(QString, next);
    QFETCH(bool, booked);
    QFETCH(bool, named);
    Fixture f;
    f.addRecurring(next);
    // start() runs the start-up booking once.
    f.t.start();
    // Exactly one message appears, and only for the unreadable date. A due or merely future row
    // stays silent.
    QCOMPARE(f.t.dialogs.messages.size(), named ? 1u : 0u);
    if (named)
        QVERIFY(f.t.dialogs.last().contains(QStringLiteral("Hyra")));
    QCOMPARE(f.expenseRows(), booked ? 1 : 0);
    // The default amount is 100 kr, so a booking leaves 900 kr of the 1000.
    QCOMPARE(f.balance(), (booked ? 900 : 1000) * kUnits);
    // Booking moves the next date on, so it differs from the stored one exactly when a row was
    // booked. In the NULL case the empty read-back equals QString(), which gives false.
    QCOMPARE(f.next() != next, booked);
}

// Each row gives the clock, the stored next date and the interval in months. It then gives the
// year and month expected on the expense row and the next date after booking.
void RecurringTest::booking_writesDueDateAndItsCalendarMonth_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("movedTo");
    // The row was due on 15 January and booked on 20 January. It is recorded under 2026-01, and
    // two months on from the 15th gives 15 March.
    QTest::newRow("interval 2 from 15 January")
        << QDateTime(QDate(2026, 1, 20), QTime(9, 0)) << QStringLiteral("2026-01-15") << 2 << 2026 << 1
        << QStringLiteral("2026-03-15");
    // Due and booked on the 25th, the expense is still recorded under March, the month of its own
    // date.
    QTest::newRow("on the break day stays in its month")
        << QDateTime(QDate(2026, 3, 25), QTime(9, 0)) << QStringLiteral("2026-03-25") << 1 << 2026 << 3
        << QStringLiteral("2026-04-25");
    // Booked in January 2026, a 28 December 2025 due date keeps year 2025 and month 12. An
    // interval of 12 moves it to 28 December 2026.
    QTest::newRow("late December stays in its year")
        << QDateTime(QDate(2026, 1, 2), QTime(9, 0)) << QStringLiteral("2025-12-28") << 12 << 2025 << 12
        << QStringLiteral("2026-12-28");
}

void RecurringTest::booking_writesDueDateAndItsCalendarMonth() {
    QFETCH(QDateTime, now);
    QFETCH(QString, next);
    QFETCH(int, interval);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QString, movedTo);
    Fixture f(now);
    // The amount 12345678 units is not a whole number of kronor, so the checks prove the amount is
    // copied without rounding.
    f.addRecurring(next, 1234 * kUnits + 5678, interval);
    f.t.start();
    QCOMPARE(f.expenseRows(), 1);
    // All the columns are joined with '|' so one comparison covers the whole expense row: its
    // date, account 1, year, month, amount and category 3100.
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT UtDatum || '|' || UtKonto || '|' || UtYear || '|' || UtMonth || '|' || "
                                       "UtSumma || '|' || UtPKonto FROM Utgift"))
                 .toString(),
             QStringLiteral("%1|1|%2|%3|%4|3100").arg(next).arg(year).arg(month).arg(1234 * kUnits + 5678));
    // The balance is allowed to go below zero: 10000000 − 12345678 = −2345678 units.
    QCOMPARE(f.balance(), 1000 * kUnits - (1234 * kUnits + 5678));
    QCOMPARE(f.next(), movedTo);
}

// On 10 March a row due 15 December is three intervals behind, with December, January and February
// due. Each start books only the oldest due date.
void RecurringTest::rowBehindThreeIntervals_catchesUpOneBookingPerStart() {
    Fixture f;
    f.addRecurring(QStringLiteral("2025-12-15"));
    f.t.start();
    // The first start books only December, even though January and February are already due.
    QCOMPARE(f.expenseDates(), QStringList{QStringLiteral("2025-12-15")});
    f.nextStart();
    QCOMPARE(f.expenseDates(), (QStringList{QStringLiteral("2025-12-15"), QStringLiteral("2026-01-15")}));
    // The third start books February. The fourth finds 15 March still after now and books nothing.
    f.nextStart();
    f.nextStart();
    QCOMPARE(f.expenseDates(),
             (QStringList{QStringLiteral("2025-12-15"), QStringLiteral("2026-01-15"), QStringLiteral("2026-02-15")}));
    QCOMPARE(f.next(), QStringLiteral("2026-03-15"));
    // Three bookings of 100 kr take 300 kr off the 1000.
    QCOMPARE(f.balance(), 700 * kUnits);
}

// Category 9900 is booked differently: the balance drops and the next date moves, but no expense
// row is written.
void RecurringTest::category9900_lowersBalanceWithoutRowAndMovesOn() {
    Fixture f;
    f.addRecurring(QStringLiteral("2026-02-10"), 100 * kUnits, 1, QStringLiteral("9900"));
    // The first start books 10 February, which moves the next date to 10 March. That date is due
    // at noon on 10 March, so the second start books it too.
    f.t.start();
    f.nextStart();
    QCOMPARE(f.expenseRows(), 0);
    // Two bookings of 100 kr leave 800 kr.
    QCOMPARE(f.balance(), 800 * kUnits);
    QCOMPARE(f.next(), QStringLiteral("2026-04-10"));
    // The summary shows the new balance.
    QCOMPARE(child<StringGrid>(f.t.form1(), "DebitGrid")->cell(2, 1), QStringLiteral("800"));
}

// Each row gives a first date on the 31st and the next dates expected after three successive
// bookings.
void RecurringTest::dayClampedAtMonthEnd_staysClamped_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("nextDates");
    // 31 January moves to 28 February and then stays on the 28th rather than going back to the
    // 31st.
    QTest::newRow("31 January") << QStringLiteral("2026-01-31")
                                << QStringList{QStringLiteral("2026-02-28"), QStringLiteral("2026-03-28"),
                                               QStringLiteral("2026-04-28")};
    // In a leap year the clamp gives 29 February, and later months keep the 29th.
    QTest::newRow("31 January, leap year")
        << QStringLiteral("2028-01-31")
        << QStringList{QStringLiteral("2028-02-29"), QStringLiteral("2028-03-29"), QStringLiteral("2028-04-29")};
}

void RecurringTest::dayClampedAtMonthEnd_staysClamped() {
    QFETCH(QString, first);
    QFETCH(QStringList, nextDates);
    // With the clock in 2030 every date is due, so each start books once and moves the next date
    // exactly one interval.
    Fixture f(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    f.addRecurring(first);
    f.t.start();
    QStringList seen{f.next()};
    f.nextStart();
    seen << f.next();
    f.nextStart();
    seen << f.next();
    QCOMPARE(seen, nextDates);
}

// Row 1 books to account 7, which does not exist. Row 2 is a due 50 kr row on account 1. Row 3 is
// not yet due.
void RecurringTest::accountGone_rowSkippedWholeOthersBooked() {
    Fixture f;
    f.addRecurring(QStringLiteral("2026-03-01"), 100 * kUnits, 1, QStringLiteral("3100"), QStringLiteral("7"));
    f.addRecurring(QStringLiteral("2026-03-01"), 50 * kUnits);
    f.addRecurring(QStringLiteral("2026-05-01"), 20 * kUnits); // not due
    f.t.start();
    // The row that stays due is named, once.
    QCOMPARE(f.t.dialogs.messages.size(), 1u);
    QVERIFY(f.t.dialogs.last().contains(QStringLiteral("kontot finns inte längre")));
    // The skipped row keeps its next date, so it stays due at the next start.
    QCOMPARE(f.next(1), QStringLiteral("2026-03-01"));
    // group_concat gives "1": only row 2 wrote an expense row, and nothing was written for account
    // 7.
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT group_concat(UtKonto) FROM Utgift")).toString(), QStringLiteral("1"));
    // Only the 50 kr of row 2 left the balance.
    QCOMPARE(f.balance(), 950 * kUnits);
    QCOMPARE(f.next(2), QStringLiteral("2026-04-01"));
    QCOMPARE(f.next(3), QStringLiteral("2026-05-01"));
    // The cursor ends where stepping through every row leaves it.
    QCOMPARE(f.t.session().period.currentRow(), 2);
}

// Each row names the table whose write fails during the booking.
void RecurringTest::failureInsideBooking_leavesNothingOfIt_data() {
    QTest::addColumn<QString>("failingTable");
    QTest::newRow("expense row") << QStringLiteral("Utgift");
    QTest::newRow("balance") << QStringLiteral("Konto2");
    QTest::newRow("next date") << QStringLiteral("Period");
}

void RecurringTest::failureInsideBooking_leavesNothingOfIt() {
    QFETCH(QString, failingTable);
    Fixture f;
    f.addRecurring(QStringLiteral("2026-03-15"));
    // At 10 March 12:00 the 15 March date is not due yet, so the first start books nothing.
    f.t.start();
    QCOMPARE(f.expenseRows(), 0);

    // Moving the clock to 20 March makes the row due for the next booking.
    f.t.clock.current = QDateTime(QDate(2026, 3, 20), QTime(8, 0));
    // The hook runs on every write to a table and throws only for the chosen one. The test
    // therefore covers a failure on the expense insert, on the balance update and on the next-date
    // update.
    f.t.session().database.setWriteHook([&](const QString& table) {
        if (table == failingTable)
            throw store::Error(QStringLiteral("Skrivfel"));
    });
    // The failure leaves kollaPeriod as an exception and is not turned into a dialog.
    QVERIFY_THROWS_EXCEPTION(store::Error, f.nextStart());
    // Whichever of the three writes fails, none of them remains: no expense row, the old balance
    // and the old next date.
    QCOMPARE(f.expenseRows(), 0);
    QCOMPARE(f.balance(), 1000 * kUnits);
    QCOMPARE(f.next(), QStringLiteral("2026-03-15"));
    // The in-memory period cursor also shows the old next date, not only the table.
    QCOMPARE(f.t.session().period.asText(u"PeriodNext"), QStringLiteral("2026-03-15"));

    // An empty hook clears the failure. The retry below shows that the failed attempt left nothing
    // that blocks a normal booking.
    f.t.session().database.setWriteHook({});
    f.nextStart();
    QCOMPARE(f.expenseRows(), 1);
    QCOMPARE(f.balance(), 900 * kUnits);
    QCOMPARE(f.next(), QStringLiteral("2026-04-15"));
}

// Both texts are written in the locale's own short date format. In en_US, "5/7/26" is month 5, day
// 7, year 26.
void RecurringTest::dateBox_emptyUntilPickedOrTyped_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");  // 7 May 2026
    QTest::addColumn<QString>("picked"); // 30 June 2026
    QTest::newRow("sv") << QStringLiteral("sv_SE") << QStringLiteral("2026-05-07") << QStringLiteral("2026-06-30");
    QTest::newRow("en, two-digit year") << QStringLiteral("en_US") << QStringLiteral("5/7/26")
                                        << QStringLiteral("6/30/26");
}

void RecurringTest::dateBox_emptyUntilPickedOrTyped() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, picked);
    // The default locale is process-wide, which is why it is set back to Swedish when the test
    // ends.
    QLocale::setDefault(QLocale(locale));
    DateBox box;
    // A new box shows no date at all, and its date is invalid rather than today's.
    QVERIFY(box.text().isEmpty());
    QVERIFY(!box.date().isValid());
    // Typed characters alone set the date; no Enter key is needed.
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.date(), QDate(2026, 5, 7));
    // Opening the calendar preselects the date that was typed.
    box.showCalendar();
    QCOMPARE(box.calendar()->selectedDate(), QDate(2026, 5, 7));
    // Emitting clicked directly stands in for a user's click. The box then takes the date, writes
    // it in the locale format and hides the calendar.
    emit box.calendar()->clicked(QDate(2026, 6, 30));
    QCOMPARE(box.text(), picked);
    QCOMPARE(box.date(), QDate(2026, 6, 30));
    QVERIFY(!box.calendar()->isVisible());
    useSwedishLocale();
}

// The keys are typed one character at a time, with a comma as the decimal separator because the
// Swedish locale is in force.
void RecurringTest::calculatorKeys_combineAmounts_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<qint64>("value");
    QTest::newRow("add") << QStringLiteral("100+50=") << 150 * kUnits;
    // 100 − 250 gives −150. A newline in the keys stands for pressing Return instead of '='.
    QTest::newRow("subtract below zero, Enter") << QStringLiteral("100-250\n") << -150 * kUnits;
    // A leading minus makes the first number negative: −75,5 kr is −755000 units.
    QTest::newRow("minus first") << QStringLiteral("-75,5=") << -755 * kUnits / 10;
    QTest::newRow("multiply") << QStringLiteral("12,5*3=") << 375 * kUnits / 10;
    // 10/3 = 3,333… is rounded to 3,33 kr, which is 33300 units.
    QTest::newRow("divide, rounded to cents") << QStringLiteral("10/3=") << 333 * kUnits / 100;
    // "200%15" takes 15 percent of 200, giving 30.
    QTest::newRow("percent of") << QStringLiteral("200%15=") << 30 * kUnits;
    // Operators are applied in the order typed, not by precedence: (1+2)*3 = 9, not 7.
    QTest::newRow("chained left to right") << QStringLiteral("1+2*3=") << 9 * kUnits;
    // A digit typed after '=' begins a new number instead of appending to the result 3.
    QTest::newRow("digits after a result start anew") << QStringLiteral("1+2=7") << 7 * kUnits;
    // Division by zero gives 0 and leaves no operator pending.
    QTest::newRow("division by zero refused") << QStringLiteral("10/0=") << 0LL;
}

void RecurringTest::calculatorKeys_combineAmounts() {
    QFETCH(QString, keys);
    QFETCH(qint64, value);
    useSwedishLocale();
    CalculatorMoneyEdit edit;
    // Clearing first makes sure the typed digits are not added to any initial text.
    edit.clear();
    for (const QChar key : keys) {
        // A newline cannot be typed as text, so it is sent as the Return key.
        if (key == QLatin1Char('\n'))
            QTest::keyClick(&edit, Qt::Key_Return);
        else
            QTest::keyClicks(&edit, QString(key));
    }
    QCOMPARE(edit.value(), value);
    // After '=' or Return, and in every row, no operator is left waiting for a second number.
    QVERIFY(!edit.hasPendingOperation());
}

// Each message is the one from the first check that fails. The checks run in order: amount, name,
// category, account, first date, and finally the size of the amount.
void RecurringTest::save_checksInOrderAndWritesNothingOnFailure_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("category"); // "pick": the first item chosen; other text typed
    QTest::addColumn<bool>("account");     // the account chosen
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("message"); // empty: saved
    const QString pick = QStringLiteral("pick");
    const QString day = QStringLiteral("2026-04-01");
    // With every field empty only the amount message appears, which shows the amount is checked
    // first.
    QTest::newRow("nothing at all") << QString() << QString() << QString() << false << QString()
                                    << QStringLiteral("Ingen summa inskriven!");
    // "0,00" counts the same as no amount.
    QTest::newRow("zero amount") << QStringLiteral("0,00") << QStringLiteral("Hyra") << pick << true << day
                                 << QStringLiteral("Ingen summa inskriven!");
    QTest::newRow("no name") << QStringLiteral("100") << QString() << pick << true << day
                             << QStringLiteral("Inget namn angiven på perioden!");
    QTest::newRow("no category") << QStringLiteral("100") << QStringLiteral("Hyra") << QString() << true << day
                                 << QStringLiteral("Ingen kontoplan angiven!");
    // Text typed into the category box does not count as choosing a category.
    QTest::newRow("category typed, not chosen")
        << QStringLiteral("100") << QStringLiteral("Hyra") << QStringLiteral("Hyra/avgift") << true << day
        << QStringLiteral("Ingen kontoplan angiven!");
    QTest::newRow("no account") << QStringLiteral("100") << QStringLiteral("Hyra") << pick << false << day
                                << QStringLiteral("Avdragskonto angiven!");
    QTest::newRow("no first date") << QStringLiteral("100") << QStringLiteral("Hyra") << pick << true << QString()
                                   << QStringLiteral("Inget giltigt första datum för avdrag angivet!");
    // 30 February is refused because it is not a real date, not merely because the text is oddly
    // formed.
    QTest::newRow("unreadable first date")
        << QStringLiteral("100") << QStringLiteral("Hyra") << pick << true << QStringLiteral("2026-02-30")
        << QStringLiteral("Inget giltigt första datum för avdrag angivet!");
    // 20000000000 is over the limit of 10 000 000 000 kr. The message groups the digits with
    // no-break spaces.
    QTest::newRow("amount too large") << QStringLiteral("20000000000") << QStringLiteral("Hyra") << pick << true << day
                                      << QStringLiteral("Summan är för stor. Den högsta summa som kan anges är "
                                                        "10\u00A0000\u00A0000\u00A0000 kr.");
    // Only this row is saved, so only this row expects no dialog.
    QTest::newRow("all given") << QStringLiteral("100") << QStringLiteral("Hyra") << pick << true << day << QString();
}

void RecurringTest::save_checksInOrderAndWritesNothingOnFailure() {
    QFETCH(QString, amount);
    QFETCH(QString, name);
    QFETCH(QString, category);
    QFETCH(bool, account);
    QFETCH(QString, first);
    QFETCH(QString, message);
    Fixture f;
    f.t.start();
    TForm3& w = f.window();
    child<CalculatorMoneyEdit>(w, "DBMoneyEdit1")->setText(amount);
    child<QLineEdit>(w, "AdvEdit1")->setText(name);
    if (category == QLatin1String("pick")) {
        // After setting the index the test calls the select handler itself, as a user's choice
        // would.
        child<QComboBox>(w, "ComboBox3")->setCurrentIndex(0);
        w.ComboBox3Select();
    } else {
        // setEditText only places text in the box. No select handler runs, so this stands for
        // "typed, not chosen".
        child<QComboBox>(w, "ComboBox3")->setEditText(category);
    }
    if (account) {
        child<QComboBox>(w, "ComboBox2")->setCurrentIndex(0);
        w.ComboBox2Select();
    }
    child<DateBox>(w, "PDatePicker1")->setText(first);
    // This click is the save.
    w.AdvGlowButton12Click();
    // A failed save shows exactly one dialog and a good save shows none; a failure is reported as
    // a warning.
    QCOMPARE(f.t.dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(f.t.dialogs.messages.back().kind, QStringLiteral("warning"));
    // A failed check writes no Period row; a good save writes exactly one.
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM Period")).toLongLong(), message.isEmpty() ? 1 : 0);
}

void RecurringTest::save_storesRowShownInGridAndKeepsInputs() {
    Fixture f;
    f.t.start();
    TForm3& w = f.window();
    // The grid's model is woken before the save, so its row count afterwards shows how the grid
    // refreshes after a save.
    child<DataGrid>(w, "DBAdvGrid1")->tableModel()->wake();
    child<QLineEdit>(w, "AdvEdit1")->setText(QStringLiteral("Bredband"));
    child<QComboBox>(w, "ComboBox2")->setCurrentIndex(0);
    w.ComboBox2Select();
    // "1 234,5" with a space between thousands is read as 1234,50 kr, which is stored as 12345000.
    child<CalculatorMoneyEdit>(w, "DBMoneyEdit1")->setText(QStringLiteral("1 234,5"));
    child<DateBox>(w, "PDatePicker1")->setDate(QDate(2026, 4, 30));
    child<QSpinBox>(w, "AdvSpinEdit2")->setValue(3);
    child<QComboBox>(w, "ComboBox3")->setCurrentIndex(4); // Bredband och tv
    w.ComboBox3Select();
    w.AdvGlowButton12Click();
    QVERIFY(f.t.dialogs.messages.empty());
    // The first date becomes PeriodNext. Dag and Utkonto stay NULL, so the two IS NULL tests join
    // as "11". Category index 4 stores code 3500.
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT PeriodNamn || '|' || PeriodKonto || '|' || PeriodSumma || '|' || "
                                       "PeriodKP || '|' || PeriodIntervall || '|' || PeriodNext || '|' || "
                                       "(PeriodDag IS NULL) || (PeriodUtkonto IS NULL) FROM Period"))
                 .toString(),
             QStringLiteral("Bredband|1|12345000|3500|3|2026-04-30|11"));
    // Nothing is booked by a save.
    QCOMPARE(f.expenseRows(), 0);
    // The first date, 30 April, is after now, so saving books nothing and leaves the balance
    // alone.
    QCOMPARE(f.balance(), 1000 * kUnits);

    TableModel* grid = child<DataGrid>(w, "DBAdvGrid1")->tableModel();
    QCOMPARE(grid->rowCount(), 1);
    QStringList headers;
    QStringList cells;
    // Column 0 is skipped, so headers and cells start with the name column.
    for (int column = 1; column < grid->columnCount(); ++column) {
        headers << grid->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        cells << grid->cellText(0, column);
    }
    QCOMPARE(headers, (QStringList{QStringLiteral("Namn"), QStringLiteral("Kontoplan"), QStringLiteral("Summa"),
                                   QStringLiteral("Dag"), QStringLiteral("Intervall"), QStringLiteral("Utkonto"),
                                   QStringLiteral("Kommande")}));
    // The grid shows the amount with two decimals and a comma, and an empty Dag column.
    QCOMPARE(cells, (QStringList{QStringLiteral("Bredband"), QStringLiteral("3500"), QStringLiteral("1234,50"),
                                 QString(), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2026-04-30")}));
    // The saved row is the grid's current row.
    QCOMPARE(child<DataGrid>(w, "DBAdvGrid1")->currentDataRow(), 0);

    // After the save the form keeps every input, so a similar row can be saved again with small
    // changes.
    QCOMPARE(child<QLineEdit>(w, "AdvEdit1")->text(), QStringLiteral("Bredband"));
    QCOMPARE(child<CalculatorMoneyEdit>(w, "DBMoneyEdit1")->value(), 12345000);
    QCOMPARE(child<DateBox>(w, "PDatePicker1")->date(), QDate(2026, 4, 30));
    QCOMPARE(child<QSpinBox>(w, "AdvSpinEdit2")->value(), 3);
    QCOMPARE(child<QComboBox>(w, "ComboBox3")->currentText(), QStringLiteral("Bredband och tv"));
    QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("1"));
}

// The first date, 5 November 2025, is months before now, yet the save itself books nothing.
void RecurringTest::pastFirstDate_bookedOnceAtNextStartWithItsMonth() {
    Fixture f;
    f.t.start();
    TForm3& w = f.window();
    child<QLineEdit>(w, "AdvEdit1")->setText(QStringLiteral("Försäkring"));
    child<QComboBox>(w, "ComboBox2")->setCurrentIndex(0);
    w.ComboBox2Select();
    child<CalculatorMoneyEdit>(w, "DBMoneyEdit1")->setText(QStringLiteral("250"));
    // The date is typed rather than set, so the check also covers the box's text path.
    QTest::keyClicks(child<DateBox>(w, "PDatePicker1"), QStringLiteral("2025-11-05"));
    child<QComboBox>(w, "ComboBox3")->setCurrentIndex(0);
    w.ComboBox3Select();
    w.AdvGlowButton12Click();
    QCOMPARE(f.expenseRows(), 0);
    // One start books only the first date. The expense is recorded under 2025-11, the month of its
    // own date, and the next date moves one month, to 5 December.
    f.nextStart();
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT UtDatum || ' ' || UtYear || '-' || UtMonth FROM Utgift")).toString(),
             QStringLiteral("2025-11-05 2025-11"));
    QCOMPARE(f.expenseRows(), 1);
    QCOMPARE(f.next(), QStringLiteral("2025-12-05"));
}

void RecurringTest::negativeCalculatorAmount_raisesBalanceWhenBooked() {
    Fixture f;
    f.t.start();
    TForm3& w = f.window();
    child<QLineEdit>(w, "AdvEdit1")->setText(QStringLiteral("Återbetalning"));
    child<QComboBox>(w, "ComboBox2")->setCurrentIndex(0);
    w.ComboBox2Select();
    // Clearing first, so the typed expression is the whole amount.
    child<CalculatorMoneyEdit>(w, "DBMoneyEdit1")->clear();
    // The expression ends without '=' or Return, yet the save stores its result, 100 − 350 = −250
    // kr.
    QTest::keyClicks(child<CalculatorMoneyEdit>(w, "DBMoneyEdit1"), QStringLiteral("100-350"));
    child<DateBox>(w, "PDatePicker1")->setDate(QDate(2026, 3, 1));
    child<QComboBox>(w, "ComboBox3")->setCurrentIndex(0);
    w.ComboBox3Select();
    w.AdvGlowButton12Click();
    QVERIFY(f.t.dialogs.messages.empty());
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT PeriodSumma FROM Period")).toLongLong(), -250 * kUnits);
    // A negative amount raises the balance when booked: 1000 − (−250) = 1250 kr.
    f.nextStart();
    QCOMPARE(f.balance(), 1250 * kUnits);
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT UtSumma FROM Utgift")).toLongLong(), -250 * kUnits);
}

void RecurringTest::delete_asksAndKeepsEarlierBookings_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("cancel") << false;
}

// The row is due on 1 March, so the start books it once before the delete is tried.
void RecurringTest::delete_asksAndKeepsEarlierBookings() {
    QFETCH(bool, yes);
    Fixture f;
    f.addRecurring(QStringLiteral("2026-03-01"));
    f.t.start();
    // The grid model is woken so that it holds the row before the right-click.
    child<DataGrid>(f.window(), "DBAdvGrid1")->tableModel()->wake();
    // The queued answer replies to the question the delete asks: true is yes, false is cancel.
    f.t.dialogs.answers.push_back(yes);
    // A right-click on a cell of the row starts the delete.
    f.window().DBAdvGrid1RightClickCell(3, 2);
    // The question names the row by its name, with two spaces before the question mark.
    QCOMPARE(f.t.dialogs.texts(), QStringList{QStringLiteral("Radera följande återkommande utgift: Hyra  ? ")});
    QCOMPARE(f.t.dialogs.messages[0].kind, QStringLiteral("question"));
    // A yes removes the Period row and the grid row; a cancel leaves both.
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM Period")).toLongLong(), yes ? 0 : 1);
    QCOMPARE(child<DataGrid>(f.window(), "DBAdvGrid1")->tableModel()->rowCount(), yes ? 0 : 1);
    // Either way, the earlier booking's expense row and its effect on the balance stay.
    QCOMPARE(f.expenseRows(), 1);
    QCOMPARE(f.balance(), 900 * kUnits);
}

QTEST_MAIN(RecurringTest)
#include "tst_recurring.moc"
