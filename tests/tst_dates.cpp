// Dates read back as the same date in every locale: the date form, typed short years, the date boxes and
// pickers, the table's text conversion, the detail grid, and a recurring expense saved and booked.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "budget/TDetail.h"
#include "store/Amount.h"
#include "store/DateText.h"
#include "transactions/CalculatorMoneyEdit.h"
#include "transactions/DateBox.h"
#include "transactions/TForm3.h"
#include "widgets/DatePicker.h"
#include "widgets/Look.h"
#include "widgets/MoneyEdit.h"
#include "widgets/NavBar.h"
#include "widgets/StringGrid.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {

constexpr qint64 kUnits = 10000;
const QDate kToday(2026, 3, 10);

// Locales with a four-digit year, with a two-digit one and other separators, with a month name, and C.
const char* const kLocales[] = {"sv_SE", "en_US", "de_DE", "fr_FR", "C"};

QLocale localeNamed(const QString& name) {
    return name == QLatin1String("C") ? QLocale::c() : QLocale(name);
}

// Sets a locale for one test row; the test locale comes back at its end.
struct LocaleForRow {
    explicit LocaleForRow(const QString& name) { QLocale::setDefault(localeNamed(name)); }
    ~LocaleForRow() { useTestLocale(); }
    LocaleForRow(const LocaleForRow&) = delete;
    LocaleForRow& operator=(const LocaleForRow&) = delete;
};

// Replaces the text of a line edit as a user types it.
void typeInto(QWidget* box, QLineEdit* line, const QString& text) {
    line->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

} // namespace

class DatesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dateText_readsBackAsTheSameDate_data();
    void dateText_readsBackAsTheSameDate();
    void typedDate_readsShortYearIntoNearestCentury_data();
    void typedDate_readsShortYearIntoNearestCentury();
    void datePicker_readsTypedTwoDigitYear_data();
    void datePicker_readsTypedTwoDigitYear();
    void recurringExpensePicked_isBookedOnceInItsYear_data();
    void recurringExpensePicked_isBookedOnceInItsYear();
    void detailGrid_showsDateCellsAsWritten_data();
    void detailGrid_showsDateCellsAsWritten();
    void datePickers_markPickedDayTeal();

private:
    std::unique_ptr<TestProgram> m_program; // the tables for the text conversion
};

void DatesTest::initTestCase() {
    useTestLocale();
    m_program = std::make_unique<TestProgram>();
    m_program->start();
}

void DatesTest::cleanupTestCase() {
    m_program.reset();
}

void DatesTest::dateText_readsBackAsTheSameDate_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    const QDate dates[] = {QDate(1999, 12, 31), QDate(2000, 1, 1),  QDate(2000, 2, 29), QDate(2001, 2, 28),
                           QDate(2024, 2, 29),  QDate(2026, 3, 15), QDate(2026, 4, 30), QDate(2026, 12, 31),
                           QDate(1926, 3, 15),  QDate(2076, 1, 31), QDate(2100, 2, 28)};
    for (const char* locale : kLocales) {
        for (const QDate& date : dates)
            QTest::addRow("%s %s", locale, qPrintable(date.toString(Qt::ISODate)))
                << QString::fromLatin1(locale) << date;
    }
}

// Every way the program writes a date and later reads it back gives the same date.
void DatesTest::dateText_readsBackAsTheSameDate() {
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    const LocaleForRow inLocale(locale);

    const QString text = store::dateText(date);
    QVERIFY2(text.contains(localeNamed(locale).toString(date, QStringLiteral("yyyy"))), qPrintable(text));
    QCOMPARE(store::parseDateText(text, kToday), date);

    // The table's text conversion of a Date field, both ways.
    store::Table& period = m_program->session().period;
    period.append();
    period.setText(u"PeriodNext", text);
    QCOMPARE(period.asDateTime(u"PeriodNext").date(), date);
    QCOMPARE(period.value(u"PeriodNext").toString(), date.toString(Qt::ISODate));
    QCOMPARE(period.asText(u"PeriodNext"), text);
    period.cancel();

    // The recurring window's date box, picked and typed.
    DateBox box;
    box.setToday([] { return kToday; });
    box.showCalendar();
    emit box.calendar()->clicked(date);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.date(), date);
    typeInto(&box, &box, text);
    QCOMPARE(box.date(), date);

    // The main window's pickers: what is stored as the date text names the date.
    DatePicker picker;
    picker.setDate(date);
    QCOMPARE(picker.text(), text);
    QCOMPARE(store::parseDateText(picker.text(), kToday), date);
}

void DatesTest::typedDate_readsShortYearIntoNearestCentury_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("date"); // null: not a date
    const auto row = [](const char* name, const char* locale, const char* typed, QDate today, QDate date) {
        QTest::newRow(name) << QString::fromLatin1(locale) << QString::fromLatin1(typed) << today << date;
    };
    row("en_US short year", "en_US", "3/15/26", kToday, QDate(2026, 3, 15));
    row("en_US long year", "en_US", "3/15/2026", kToday, QDate(2026, 3, 15));
    row("en_US leading zeros", "en_US", "03/05/2026", kToday, QDate(2026, 3, 5));
    row("en_US last year of the century before", "en_US", "12/31/99", kToday, QDate(1999, 12, 31));
    row("en_US year 2000", "en_US", "1/1/00", kToday, QDate(2000, 1, 1));
    row("en_US 29 February 2000", "en_US", "2/29/00", kToday, QDate(2000, 2, 29));
    row("en_US 29 February of no leap year", "en_US", "2/29/01", kToday, QDate());
    row("en_US fifty years ahead", "en_US", "6/30/76", kToday, QDate(2076, 6, 30));
    row("en_US more than fifty years ahead", "en_US", "6/30/77", kToday, QDate(1977, 6, 30));
    row("en_US seen from 1990", "en_US", "3/15/26", QDate(1990, 1, 1), QDate(2026, 3, 15));
    row("en_US seen from 2090", "en_US", "3/15/26", QDate(2090, 1, 1), QDate(2126, 3, 15));
    row("en_US ISO", "en_US", "2026-03-15", kToday, QDate(2026, 3, 15));
    row("en_US three-digit year", "en_US", "3/15/026", kToday, QDate());
    row("en_US no such month", "en_US", "13/15/2026", kToday, QDate());
    row("en_US text", "en_US", "snart", kToday, QDate());
    row("de_DE short year and short day", "de_DE", "5.3.26", kToday, QDate(2026, 3, 5));
    row("de_DE long form", "de_DE", "05.03.2026", kToday, QDate(2026, 3, 5));
    row("de_DE 29 February 2000", "de_DE", "29.02.00", kToday, QDate(2000, 2, 29));
    row("de_DE month end", "de_DE", "31.12.25", kToday, QDate(2025, 12, 31));
    row("fr_FR short year", "fr_FR", "15/03/26", kToday, QDate(2026, 3, 15));
    row("sv_SE short year", "sv_SE", "26-03-15", kToday, QDate(2026, 3, 15));
    row("sv_SE long form", "sv_SE", "2026-03-15", kToday, QDate(2026, 3, 15));
    row("sv_SE 30 February", "sv_SE", "2026-02-30", kToday, QDate());
    row("C short year", "C", "15 Mar 26", kToday, QDate(2026, 3, 15));
}

// A date typed into a date box or a date picker, or read by the table, names the date the user meant.
void DatesTest::typedDate_readsShortYearIntoNearestCentury() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QDate, today);
    QFETCH(QDate, date);
    const LocaleForRow inLocale(locale);
    QCOMPARE(store::parseDateText(typed, today), date);

    DateBox box;
    box.setToday([today] { return today; });
    typeInto(&box, &box, typed);
    QCOMPARE(box.date(), date);
    // Left, the box shows the date in the program's form.
    emit box.editingFinished();
    QCOMPARE(box.text(), date.isValid() ? store::dateText(date) : typed);
}

void DatesTest::datePicker_readsTypedTwoDigitYear_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("leave"); // leave the picker instead of pressing Enter
    QTest::addColumn<QDate>("date");
    for (const char* locale : {"en_US", "de_DE"}) {
        const QString name = QString::fromLatin1(locale);
        QTest::addRow("%s this century", locale) << name << QDate(2025, 3, 15) << "26" << false << QDate(2026, 3, 15);
        QTest::addRow("%s last century", locale) << name << QDate(2026, 12, 31) << "99" << false << QDate(1999, 12, 31);
        QTest::addRow("%s 29 February 2000", locale)
            << name << QDate(2024, 2, 29) << "00" << false << QDate(2000, 2, 29);
        QTest::addRow("%s left", locale) << name << QDate(2025, 3, 15) << "26" << true << QDate(2026, 3, 15);
        QTest::addRow("%s four digits", locale) << name << QDate(2025, 3, 15) << "2027" << false << QDate(2027, 3, 15);
    }
}

// A year typed into a picker with two digits is read into the century nearest today, not as a year of the
// first century and not thrown away.
void DatesTest::datePicker_readsTypedTwoDigitYear() {
    QFETCH(QString, locale);
    QFETCH(QDate, shown);
    QFETCH(QString, year);
    QFETCH(bool, leave);
    QFETCH(QDate, date);
    const LocaleForRow inLocale(locale);
    QWidget window;
    auto* picker = new DatePicker(&window);
    auto* next = new QLineEdit(&window);
    next->move(0, 40);
    picker->setToday([] { return kToday; });
    picker->setDate(shown);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(picker, year);
    if (leave)
        next->setFocus();
    else
        QTest::keyClick(picker, Qt::Key_Return);
    QCOMPARE(picker->date(), date);
    QCOMPARE(picker->text(), store::dateText(date));
}

void DatesTest::recurringExpensePicked_isBookedOnceInItsYear_data() {
    QTest::addColumn<QString>("locale");
    for (const char* locale : kLocales)
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

// A first date picked in the recurring window is saved as that date; the expense is booked once, in its year.
void DatesTest::recurringExpensePicked_isBookedOnceInItsYear() {
    QFETCH(QString, locale);
    TestProgram t;
    const LocaleForRow inLocale(locale);
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', %1, 'D')")
              .arg(1000 * kUnits));
    t.clock.current = QDateTime(kToday, QTime(12, 0));
    t.start();
    TForm3& w = t.flow().form3();
    child<QLineEdit>(w, "AdvEdit1")->setText(QStringLiteral("Hyra"));
    child<CalculatorMoneyEdit>(w, "DBMoneyEdit1")->setValue(100 * kUnits);
    child<QComboBox>(w, "ComboBox2")->setCurrentIndex(0);
    w.ComboBox2Select();
    child<QComboBox>(w, "ComboBox3")->setCurrentIndex(0);
    w.ComboBox3Select();
    child<DateBox>(w, "PDatePicker1")->showCalendar();
    emit child<DateBox>(w, "PDatePicker1")->calendar()->clicked(QDate(2026, 3, 15));
    w.AdvGlowButton12Click();
    QVERIFY(t.dialogs.messages.empty());
    QCOMPARE(t.scalar(QStringLiteral("SELECT PeriodNext FROM Period")).toString(), QStringLiteral("2026-03-15"));

    // Starts before the date book nothing; the first start on it books once; later starts that day nothing more.
    t.form1().kollaPeriod();
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toLongLong(), 0);
    t.clock.current = QDateTime(QDate(2026, 3, 15), QTime(8, 0));
    for (int start = 0; start < 3; ++start)
        t.form1().kollaPeriod();
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toLongLong(), 1);
    QCOMPARE(t.scalar(QStringLiteral("SELECT UtDatum || '|' || UtYear || '|' || UtMonth FROM Utgift")).toString(),
             store::dateText(QDate(2026, 3, 15)) + QStringLiteral("|2026|3"));
    QCOMPARE(t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2")).toLongLong(), 900 * kUnits);
    QCOMPARE(t.scalar(QStringLiteral("SELECT PeriodNext FROM Period")).toString(), QStringLiteral("2026-04-15"));
}

void DatesTest::detailGrid_showsDateCellsAsWritten_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    for (const char* locale : kLocales) {
        QTest::addRow("%s 5 March", locale) << QString::fromLatin1(locale) << QDate(2026, 3, 5);
        QTest::addRow("%s 29 February", locale) << QString::fromLatin1(locale) << QDate(2024, 2, 29);
    }
}

// An expense added with a date shows that date in the month detail, not a number made of its digits.
void DatesTest::detailGrid_showsDateCellsAsWritten() {
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    TestProgram t;
    const LocaleForRow inLocale(locale);
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', %1, 'D')")
              .arg(1000 * kUnits));
    t.start();
    TForm1& f = t.form1();
    child<QComboBox>(f, "ComboBox14")->setCurrentIndex(0);
    f.ComboBox14Select();
    child<QComboBox>(f, "ComboBox8")->setCurrentIndex(0);
    f.ComboBox8Select();
    child<MoneyEdit>(f, "UtAdvMoneyEdit1")->setValue(25 * kUnits);
    child<QDateEdit>(f, "UtDatePicker1")->setDate(date);
    f.AdvGlowButton8Click();
    QVERIFY(t.dialogs.messages.empty());

    TDetail& d = t.flow().detail();
    const QVariant booked = t.scalar(QStringLiteral("SELECT UtYear * 100 + UtMonth FROM Utgift"));
    child<QDateEdit>(d, "DateTimePicker1")->setDate(QDate(booked.toInt() / 100, 1, 1));
    t.flow().detail().setReportCell(ReportCell{booked.toInt() % 100, 2});
    d.FormShow();
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->cell(1, 1), store::dateText(date));
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->displayText(1, 1), store::dateText(date));
    QCOMPARE(child<StringGrid>(d, "DetailGrid")->displayText(3, 1), store::money2(25 * kUnits));
}

// The drop-down calendars of the three date pickers, in the program's look, draw the picked day teal.
void DatesTest::datePickers_markPickedDayTeal() {
    look::apply(*qApp);
    TForm1& f = m_program->form1();
    const QDate picked(2026, 3, 17);
    child<QDateEdit>(f, "InDatePicker1")->setDate(picked);
    child<QDateEdit>(f, "UtDatePicker1")->setDate(picked);
    DateBox& box = *child<DateBox>(m_program->flow().form3(), "PDatePicker1");
    box.setDate(picked);
    for (QWidget* picker : std::initializer_list<QWidget*>{child<QDateEdit>(f, "InDatePicker1"),
                                                           child<QDateEdit>(f, "UtDatePicker1"), &box}) {
        if (picker != &box)
            child<NavBar>(f, "AdvNavBar1")
                ->setProperty("ActiveTabIndex", picker == child<QDateEdit>(f, "InDatePicker1") ? 1 : 2);
        // A click on the arrow drops the calendar down.
        if (picker == &box)
            box.showCalendar();
        else
            QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
        QCalendarWidget* calendar =
            picker == &box ? box.calendar() : static_cast<DatePicker*>(picker)->calendarWidget();
        QCOMPARE(calendar->selectedDate(), picked);
        QVERIFY(QTest::qWaitForWindowExposed(calendar->window()));
        auto* days = calendar->findChild<QTableView*>();
        QVERIFY(days);
        const QModelIndexList selected = days->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].data().toInt(), picked.day());
        const QImage drawn = days->viewport()->grab().toImage();
        const QRect cell = days->visualRect(selected[0]);
        // The style shades its selection a little.
        const QColor shown(drawn.pixel(cell.left() + 2, cell.top() + 2));
        const QColor teal = look::kPickedDay;
        QVERIFY2(qAbs(shown.red() - teal.red()) <= 8 && qAbs(shown.green() - teal.green()) <= 8 &&
                     qAbs(shown.blue() - teal.blue()) <= 8,
                 qPrintable(shown.name()));
        calendar->window()->hide();
    }
}

QTEST_MAIN(DatesTest)
#include "tst_dates.moc"
