// The break day in data.ini and the budget month it gives a date.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "store/BudgetMonth.h"
#include "store/Settings.h"
#include "widgets/NavBar.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringEncoder>
#include <QtTest>
#include <sys/stat.h>

namespace {

QString iniPath(const TestProgram& t) {
    return t.dbDir() + QStringLiteral("/data.ini");
}

// The file is truncated, so the bytes given become the whole file. If the open fails, QVERIFY
// marks the test failed but returns only from this helper, not from the calling test.
void writeIni(const TestProgram& t, const QByteArray& text) {
    QFile file(iniPath(t));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Returns 0 when stat fails, for example when no file exists at the path. Two equal inodes mean
// the same file was kept rather than a new file being put in its place.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A file that cannot be opened gives an empty array, so a missing file and an empty file read the
// same here.
QByteArray readIni(const TestProgram& t) {
    QFile file(iniPath(t));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tests that start the program insert one account first. With Konto2 empty, start-up opens the
// create-account window instead (see tst_startup).
void addAccount(TestProgram& t) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
}

} // namespace

// Each slot tests one rule of the break day: how it is read from data.ini at start-up, how the
// budget month follows from it and a date, and how changing the spin box writes the file back.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void budgetMonth_followsBreakDay_data();
    void budgetMonth_followsBreakDay();
    void datePickers_shareOneBudgetMonth();
    void startup_readsBreakDayAndWritesControlValueBack_data();
    void startup_readsBreakDayAndWritesControlValueBack();
    void missingFile_breakDayZeroUntilFirstChangeCreatesIt();
    void controlChange_writesFileButKeepsThisRunsBreakDay();
    void clearedControl_writesOne();
    void unwritableFile_showsMessageAndKeepsRunning();
    void change_keepsLineEndsAndEncoding_data();
    void change_keepsLineEndsAndEncoding();
};

// Rule checked by these rows: a date on or after the break day belongs to the next month. With 25,
// 24 March stays March and 25 March is April; 25 December rolls to January of the next year. With
// 31, 30 April stays April because April has no day 31. Day 0 sends every date on, and day 40 is
// never reached.
void SettingsTest::budgetMonth_followsBreakDay_data() {
    QTest::addColumn<int>("breakDay");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::newRow("25: 24 March") << 25 << QDate(2016, 3, 24) << 2016 << 3;
    QTest::newRow("25: 25 March") << 25 << QDate(2016, 3, 25) << 2016 << 4;
    QTest::newRow("25: 24 December") << 25 << QDate(2016, 12, 24) << 2016 << 12;
    QTest::newRow("25: 25 December") << 25 << QDate(2016, 12, 25) << 2017 << 1;
    QTest::newRow("25: 31 December") << 25 << QDate(2016, 12, 31) << 2017 << 1;
    QTest::newRow("31: 30 April") << 31 << QDate(2016, 4, 30) << 2016 << 4;
    QTest::newRow("31: 31 May") << 31 << QDate(2016, 5, 31) << 2016 << 6;
    QTest::newRow("1: 1 March") << 1 << QDate(2016, 3, 1) << 2016 << 4;
    QTest::newRow("0: 15 March") << 0 << QDate(2016, 3, 15) << 2016 << 4;
    QTest::newRow("40: 31 December") << 40 << QDate(2016, 12, 31) << 2016 << 12;
}

// budgetMonthOf is called directly, with no program started, so only the arithmetic is tested.
void SettingsTest::budgetMonth_followsBreakDay() {
    QFETCH(int, breakDay);
    QFETCH(QDate, date);
    QFETCH(int, year);
    QFETCH(int, month);
    QCOMPARE(store::budgetMonthOf(date, breakDay), (store::BudgetMonth{year, month}));
}

// The session holds a single budget month, and each picker sets it when its date changes,
// whichever tab it sits on.
void SettingsTest::datePickers_shareOneBudgetMonth() {
    TestProgram t;
    addAccount(t);
    t.start();
    TForm1& f = t.form1();
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2026, 3})); // 10 March, break day 25
    // 25 March is on the break day, so the month moves to April 2016.
    child<QDateEdit>(f, "InDatePicker1")->setDate(QDate(2016, 3, 25));
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2016, 4}));
    // The expense tab, its picker untouched, books to the month the income picker chose.
    child<NavBar>(f, "AdvNavBar1")->setProperty("ActiveTabIndex", 2);
    QCOMPARE(child<QDateEdit>(f, "UtDatePicker1")->date(), QDate(2026, 3, 10));
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2016, 4}));
    // 31 December with break day 25 gives January of the following year, 2017.
    child<QDateEdit>(f, "UtDatePicker1")->setDate(QDate(2016, 12, 31));
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2017, 1}));
    // Going back to the income picker recomputes from its new date: 24 March is before day 25, so
    // the month is March.
    child<QDateEdit>(f, "InDatePicker1")->setDate(QDate(2016, 3, 24));
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2016, 3}));
}

// Column breakDay is what the session reads; column control is what the spin box shows. Unreadable
// or absent values fall back to 25. A byte order mark and CRLF line ends still read 20.
// Out-of-range values are kept as read (40, -3), but the control can show only 1 to 31, so it
// clamps them to 31 and 1.
void SettingsTest::startup_readsBreakDayAndWritesControlValueBack_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("breakDay");
    QTest::addColumn<int>("control");
    QTest::newRow("value") << QByteArray("[Slantvis]\nStartdag=20\n") << 20 << 20;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Slantvis]\nStartdag=20\n") << 20 << 20;
    QTest::newRow("windows line ends") << QByteArray("[Slantvis]\r\nStartdag=20\r\n") << 20 << 20;
    QTest::newRow("missing key") << QByteArray("[Slantvis]\n") << 25 << 25;
    QTest::newRow("other section only") << QByteArray("[Annat]\nStartdag=3\n") << 25 << 25;
    QTest::newRow("not an integer") << QByteArray("[Slantvis]\nStartdag=tjugo\n") << 25 << 25;
    QTest::newRow("decimal") << QByteArray("[Slantvis]\nStartdag=12.5\n") << 25 << 25;
    QTest::newRow("above 31") << QByteArray("[Slantvis]\nStartdag=40\n") << 40 << 31;
    QTest::newRow("below 1") << QByteArray("[Slantvis]\nStartdag=-3\n") << -3 << 1;
}

// Start-up reads data.ini and then writes the control's value back to it. The checks compare the
// resulting file with the file the test wrote.
void SettingsTest::startup_readsBreakDayAndWritesControlValueBack() {
    QFETCH(QByteArray, ini);
    QFETCH(int, breakDay);
    QFETCH(int, control);
    TestProgram t;
    addAccount(t);
    writeIni(t, ini);
    // The inode is taken before start-up so a later equal file can be told apart from a replaced
    // one.
    const ino_t inode = inodeOf(iniPath(t));
    t.start();
    QCOMPARE(t.session().breakDay(), breakDay);
    // The control is clamped while the session keeps the raw value, so for "above 31" this gives
    // 31 and the break day stays 40.
    QCOMPARE(child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->value(), control);
    const QByteArray written = readIni(t);
    // A file that already holds what would be written is left alone, not replaced by an equal copy.
    if (written == ini)
        QCOMPARE(inodeOf(iniPath(t)), inode);
    if (control == 1) // the control starts at 1, so showing 1 is no change and nothing is written back
        QCOMPARE(written, ini);
    else // one section holding the one key
        QCOMPARE(store::iniInteger(written, "Slantvis", "Startdag"), std::optional<int>(control));
    // Writing back must never add a second [Slantvis] section, even when the file had none or had
    // another section only.
    QCOMPARE(written.count("[Slantvis]"), 1);
    // None of these files, however malformed, may raise a dialog.
    QVERIFY(t.dialogs.messages.empty());
}

// Without data.ini the break day is 0, the control shows its minimum of 1, and start-up writes
// nothing. The first change of the control creates the file, but this run keeps day 0.
void SettingsTest::missingFile_breakDayZeroUntilFirstChangeCreatesIt() {
    TestProgram t;
    addAccount(t);
    QVERIFY(QFile::remove(iniPath(t)));
    t.start();
    QCOMPARE(t.session().breakDay(), 0);
    QCOMPARE(child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->value(), 1);
    QVERIFY(!QFile::exists(iniPath(t)));
    // From 10 March with break day 0, the next month is April 2026.
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2026, 4})); // every date is on or after day 0
    child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(7);
    // The new file holds only the one section with the one key, with \n line ends.
    QCOMPARE(readIni(t), QByteArray("[Slantvis]\nStartdag=7\n"));
    QCOMPARE(t.session().breakDay(), 0);
    QVERIFY(t.dialogs.messages.empty());
}

// A change rewrites only the Startdag line and keeps the comment, the blank line and the other
// section byte for byte. The session keeps the break day it read at start-up, so 12 March is still
// before day 25 and stays in March.
void SettingsTest::controlChange_writesFileButKeepsThisRunsBreakDay() {
    TestProgram t;
    addAccount(t);
    writeIni(t, "; hushållet\n[Slantvis]\nStartdag=25\n\n[Annat]\nx=1\n");
    t.start();
    child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(10);
    QCOMPARE(readIni(t), QByteArray("; hushållet\n[Slantvis]\nStartdag=10\n\n[Annat]\nx=1\n"));
    QCOMPARE(t.session().breakDay(), 25);
    child<QDateEdit>(t.form1(), "InDatePicker1")->setDate(QDate(2016, 3, 12));
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2016, 3}));
}

// With no data.ini written by the test, the control starts at 25, the break day the program falls
// back to.
void SettingsTest::clearedControl_writesOne() {
    TestProgram t;
    addAccount(t);
    t.start();
    QCOMPARE(child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->value(), 25);
    auto* editor = child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->findChild<QLineEdit*>();
    QVERIFY(editor);
    // An emptied editor is written as 1 at once, before the control has settled its text.
    editor->clear();
    QCOMPARE(store::iniInteger(readIni(t), "Slantvis", "Startdag"), std::optional<int>(1));
    // Leaving the control settles its text; the file then holds what it shows.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(child<QSpinBox>(t.form1(), "DBAdvSpinEdit1"), &focusOut);
    // The test does not fix which value the control shows after focus-out; it only requires that
    // the file matches that value.
    QVERIFY(!child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->text().isEmpty());
    QCOMPARE(store::iniInteger(readIni(t), "Slantvis", "Startdag"),
             std::optional<int>(child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->value()));
}

// A failed write gives exactly one error dialog naming the file in native form. The program goes
// on with the break day it read, and the main window stays open.
void SettingsTest::unwritableFile_showsMessageAndKeepsRunning() {
    TestProgram t;
    addAccount(t);
    t.start();
    // A directory in the file's place cannot be written, not even by root.
    QVERIFY(QFile::remove(iniPath(t)));
    // The directory takes the file's exact name, so any attempt to write data.ini there fails.
    QVERIFY(QDir(t.dbDir()).mkdir(QStringLiteral("data.ini")));
    child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(12);
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    QCOMPARE(t.dialogs.last(), QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(iniPath(t)));
    QCOMPARE(t.session().breakDay(), 25);
    QVERIFY(t.form1().isVisible());
    // The budget month still follows break day 25 after the failed write: 25 March gives April.
    child<QDateEdit>(t.form1(), "InDatePicker1")->setDate(QDate(2016, 3, 25));
    QCOMPARE(t.session().budgetMonth(), (store::BudgetMonth{2016, 4}));
}

namespace {

// Encodes text in one UTF-16 byte order. With mark, WriteBom puts a byte order mark in front;
// without it the bytes carry no mark.
QByteArray utf16(const QString& text, QStringConverter::Encoding encoding, bool mark) {
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

} // namespace

// Writing the new value must keep the file's line-end style and encoding. A missing key is added
// at the end of the section. A missing section is added after a blank line. Every added line uses
// the file's CRLF.
void SettingsTest::change_keepsLineEndsAndEncoding_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("breakDay");     // read at start-up
    QTest::addColumn<QByteArray>("after"); // once the control is set to 7
    QTest::newRow("CRLF") << QByteArray("[Slantvis]\r\nStartdag=20\r\n") << 20
                          << QByteArray("[Slantvis]\r\nStartdag=7\r\n");
    // The last line has no line end. The expected file ends that line with CRLF before the added
    // Startdag line, and ends the new line with CRLF too.
    QTest::newRow("CRLF, key missing") << QByteArray("; hushållet\r\n[Slantvis]\r\nAnnat=1") << 25
                                       << QByteArray("; hushållet\r\n[Slantvis]\r\nAnnat=1\r\nStartdag=7\r\n");
    QTest::newRow("CRLF, no section") << QByteArray("; hushållet\r\n") << 25
                                      << QByteArray("; hushållet\r\n\r\n[Slantvis]\r\nStartdag=7\r\n");
    // %1 is 20 before and 7 after, so before and after differ only in that value and in nothing
    // else, such as a byte order mark.
    const QString text = QStringLiteral("; hushållet\r\n[Slantvis]\r\nStartdag=%1\r\n");
    for (const auto& [name, encoding, mark] :
         {std::tuple{"UTF-16 LE with byte order mark", QStringConverter::Utf16LE, true},
          std::tuple{"UTF-16 BE with byte order mark", QStringConverter::Utf16BE, true},
          std::tuple{"UTF-16 LE without byte order mark", QStringConverter::Utf16LE, false}})
        QTest::newRow(name) << utf16(text.arg(20), encoding, mark) << 20 << utf16(text.arg(7), encoding, mark);
}

// The break day must be read correctly in every encoding before the write, or a wrong reading
// would go unnoticed.
void SettingsTest::change_keepsLineEndsAndEncoding() {
    QFETCH(QByteArray, before);
    QFETCH(int, breakDay);
    QFETCH(QByteArray, after);
    TestProgram t;
    addAccount(t);
    writeIni(t, before);
    t.start();
    QCOMPARE(t.session().breakDay(), breakDay);
    child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->setValue(7);
    QCOMPARE(readIni(t), after);
    QVERIFY(t.dialogs.messages.empty());
}

// QTEST_MAIN runs every private slot of SettingsTest in declaration order, each data-driven slot
// once per row.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
