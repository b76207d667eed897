// Damaged databases and settings files at start-up, unreadable money boxes and hostile names.
#include "TestProgram.h"
#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "store/Amount.h"
#include "store/Error.h"
#include "store/Settings.h"
#include "transactions/CalculatorMoneyEdit.h"
#include "transactions/DateBox.h"
#include "transactions/TForm3.h"
#include "widgets/MoneyEdit.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>
#include <limits>
#include <sqlite3.h>

namespace {

// Left out of every snapshot, so a lock file that a start-up attempt creates or removes does not
// count as a file touched.
const QString kLockFile = QStringLiteral(".slantvis.lock");
// Marks a refused parse in the data rows; no row expects this value as a real amount.
constexpr qlonglong kNotAnAmount = std::numeric_limits<qlonglong>::min();

QString dbFile(TestProgram& t) {
    return t.dbDir() + QStringLiteral("/slantvis.db");
}

// Every file under the database directory (the lock file aside) with its bytes.
QMap<QString, QByteArray> snapshot(const QString& directory) {
    QMap<QString, QByteArray> files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() == kLockFile)
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(directory).relativeFilePath(path), file.readAll());
    }
    return files;
}

// A fixed seed gives the same damage on every run; bounded(256) yields each byte in 0..255.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

// The database made read-only for this process: immutable where the file system allows it, else by its mode
// (which binds every user but root). False when neither works here.
bool makeReadOnly(const QString& path, bool* immutable) {
    *immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    // Falls back to the owner-read-only mode only when chattr failed.
    if (!*immutable)
        QFile::setPermissions(path, QFile::ReadOwner);
    // The probe checks what the process can actually do, since root can still write through the
    // mode; true only when a read-write open fails.
    QFile probe(path);
    return !probe.open(QIODevice::ReadWrite);
}

// The number of rows the program's own connection has written since it opened.
int rowsWritten(TestProgram& t) {
    // sqlite3_total_changes counts every row inserted, updated or deleted on that connection, so
    // an equal count before and after a press means nothing was written.
    return sqlite3_total_changes(t.session().database.handle());
}

void pick(QComboBox* box, int index) {
    // setCurrentIndex alone never emits activated, which Qt sends only for a user's choice, so it
    // is emitted by hand to run the slots that react to a pick.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Types `text` into the money box of `window` and presses its button: "income" and "expense" on the main window
// with the first account and category, "recurring" saves a recurring expense, "create" saves an account "Ny",
// "transfer" moves from the first account to the second.
void pressWithAmount(TestProgram& t, const QString& window, const QString& text) {
    TForm1& f = t.form1();
    if (window == QLatin1String("income")) {
        pick(child<QComboBox>(f, "ComboBox13"), 0);
        pick(child<QComboBox>(f, "ComboBox10"), 0);
        child<MoneyEdit>(f, "InAdvMoneyEdit1")->setText(text);
        child<QPushButton>(f, "AdvGlowButton4")->click();
    } else if (window == QLatin1String("expense")) {
        pick(child<QComboBox>(f, "ComboBox14"), 0);
        pick(child<QComboBox>(f, "ComboBox8"), 0);
        child<MoneyEdit>(f, "UtAdvMoneyEdit1")->setText(text);
        child<QPushButton>(f, "AdvGlowButton8")->click();
    } else if (window == QLatin1String("recurring")) {
        // The recurring window also needs a name, both combo picks and a date before it will save.
        TForm3& form = t.flow().form3();
        child<QLineEdit>(form, "AdvEdit1")->setText(QStringLiteral("Hyra"));
        pick(child<QComboBox>(form, "ComboBox2"), 0);
        pick(child<QComboBox>(form, "ComboBox3"), 0);
        child<DateBox>(form, "PDatePicker1")->setDate(QDate(2026, 4, 1));
        child<CalculatorMoneyEdit>(form, "DBMoneyEdit1")->setText(text);
        child<QPushButton>(form, "AdvGlowButton12")->click();
    } else if (window == QLatin1String("create")) {
        TForm6* form = &t.flow().form6();
        // Set before the button call, because the form is shown modally and the call returns only
        // once it closes.
        whenModalShows([=](QWidget*) {
            child<QLineEdit>(*form, "Edit2")->setText(QStringLiteral("Ny"));
            child<QComboBox>(*form, "ComboBox3")->setEditText(QStringLiteral("Sparkonto"));
            child<MoneyEdit>(*form, "DBAdvMoneyEdit1")->setText(text);
            child<QPushButton>(*form, "AdvGlowButton5")->click();
            // A refused amount leaves the form open; AdvGlowButton1 is pressed then as well, so
            // the modal window closes and the call below returns.
            if (form->isVisible())
                child<QPushButton>(*form, "AdvGlowButton1")->click();
        });
        f.AdvGlowButton1Click();
    } else {
        TForm7* form = &t.flow().form7();
        whenModalShows([=](QWidget*) {
            pick(child<QComboBox>(*form, "ComboBox6"), 0);
            // Index 1 is the second account, the transfer's receiver.
            pick(child<QComboBox>(*form, "ComboBox12"), 1);
            child<MoneyEdit>(*form, "DBAdvMoneyEdit1")->setText(text);
            child<QPushButton>(*form, "AdvGlowButton7")->click();
            if (form->isVisible())
                child<QPushButton>(*form, "AdvGlowButton1")->click();
        });
        f.AdvGlowButton7Click();
    }
}

// The amount the press stored: the new row's sum, the new account's balance, or what the second account received.
QVariant storedAmount(TestProgram& t, const QString& window) {
    if (window == QLatin1String("income"))
        return t.scalar(QStringLiteral("SELECT InSumma FROM Inkomst"));
    if (window == QLatin1String("expense"))
        return t.scalar(QStringLiteral("SELECT UtSumma FROM Utgift"));
    if (window == QLatin1String("recurring"))
        return t.scalar(QStringLiteral("SELECT PeriodSumma FROM Period"));
    if (window == QLatin1String("create"))
        return t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Knamn = 'Ny'"));
    // Account 2 is seeded with 0, so after a transfer its Ksumma equals the amount moved.
    return t.scalar(QStringLiteral("SELECT Ksumma FROM Konto2 WHERE Konto = 2"));
}

} // namespace

// Each slot starts its own TestProgram, so no row, file or dialog carries over from one case to
// the next.
class BadInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestLocale(); }
    void damagedDatabase_stopsStartWithOneMessageAndTouchesNoFile_data();
    void damagedDatabase_stopsStartWithOneMessageAndTouchesNoFile();
    void unreadableSettings_startWithBreakDay25AndKeepEveryByte_data();
    void unreadableSettings_startWithBreakDay25AndKeepEveryByte();
    void oversizedSettings_refusesWriteAndKeepsFile();
    void moneyBox_readsExactlyOrRefusesWithoutWriting_data();
    void moneyBox_readsExactlyOrRefusesWithoutWriting();
    void moneyText_groupSeparatorsOnlyBetweenThousands_data();
    void moneyText_groupSeparatorsOnlyBetweenThousands();
    void moneyBox_decimalCommaInEnglishLocale_refusedInEveryWindow_data();
    void moneyBox_decimalCommaInEnglishLocale_refusedInEveryWindow();
    void hostileText_isStoredAndReadBackExactly_data();
    void hostileText_isStoredAndReadBackExactly();
};

// Each row names a damage, a word the single error message must contain, and whether a same-day
// copy already exists in Backup.
void BadInputTest::damagedDatabase_stopsStartWithOneMessageAndTouchesNoFile_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");   // what the message says is wrong
    QTest::addColumn<bool>("copiedToday"); // a later start of the day reads less of the file for damage
    QTest::newRow("Db missing") << QStringLiteral("no directory") << QStringLiteral("finns inte") << false;
    QTest::newRow("database file missing") << QStringLiteral("no file") << QStringLiteral("saknas") << false;
    QTest::newRow("Konto2 dropped") << QStringLiteral("drop Konto2") << QStringLiteral("Tabellen Konto2 finns inte")
                                    << false;
    QTest::newRow("Period dropped") << QStringLiteral("drop Period") << QStringLiteral("Tabellen Period finns inte")
                                    << false;
    QTest::newRow("random bytes over all") << QStringLiteral("random all") << QStringLiteral("skadad") << false;
    QTest::newRow("random bytes over one page") << QStringLiteral("random page") << QStringLiteral("skadad") << false;
    QTest::newRow("truncated to half") << QStringLiteral("half") << QStringLiteral("skadad") << false;
    QTest::newRow("truncated to 0 bytes") << QStringLiteral("empty") << QStringLiteral("tom") << false;
    QTest::newRow("read-only") << QStringLiteral("read-only") << QStringLiteral("skrivskyddad") << false;
    QTest::newRow("random bytes over all, copied today")
        << QStringLiteral("random all") << QStringLiteral("skadad") << true;
    QTest::newRow("truncated to half, copied today") << QStringLiteral("half") << QStringLiteral("skadad") << true;
    QTest::newRow("Konto2 page damaged, copied today")
        << QStringLiteral("Konto2 page") << QStringLiteral("skadad") << true;
}

void BadInputTest::damagedDatabase_stopsStartWithOneMessageAndTouchesNoFile() {
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    QFETCH(bool, copiedToday);
    TestProgram t;
    // One account gives the file real table content, so a healthy copy can be saved before it is
    // damaged.
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 5000000, 'D')"));
    const QString path = dbFile(t);
    const QByteArray healthy = readAll(path);
    // rootpage is numbered from 1, so with 4096-byte pages root page 3 starts at byte (3 - 1) *
    // 4096 = 8192.
    const qint64 kontoPage =
        t.scalar(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'Konto2'")).toLongLong();
    if (copiedToday) {
        QVERIFY(QDir(t.dbDir()).mkdir(QStringLiteral("Backup")));
        // The copy is named with today's ISO date from the test clock, as a daily copy already
        // made would be.
        writeAll(QStringLiteral("%1/Backup/slantvis-%2.db").arg(t.dbDir(), t.clock.now().date().toString(Qt::ISODate)),
                 healthy);
    }
    // At least four pages, so the page overwritten at byte 8192 and the Konto2 root page lie
    // inside the file.
    QVERIFY(healthy.size() >= 4 * 4096);
    bool immutable = false;
    // Restores write access and clears the immutable flag when the test returns, even after a
    // failed check or QSKIP, so the temporary directory can be removed.
    const auto undo = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    });
    if (damage == QLatin1String("no directory")) {
        QVERIFY(QDir(t.dbDir()).removeRecursively());
    } else if (damage == QLatin1String("no file")) {
        QVERIFY(QFile::remove(path));
    } else if (damage.startsWith(QLatin1String("drop "))) {
        // mid(5) drops "drop " and leaves the table name.
        t.sql(QStringLiteral("DROP TABLE %1").arg(damage.mid(5)));
    } else if (damage == QLatin1String("random all")) {
        writeAll(path, randomBytes(healthy.size(), 1));
    } else if (damage == QLatin1String("random page")) {
        // Overwrites the third page, bytes 8192 to 12287, and keeps the file header on the first
        // page intact.
        writeAll(path, QByteArray(healthy).replace(2 * 4096, 4096, randomBytes(4096, 2)));
    } else if (damage == QLatin1String("Konto2 page")) {
        writeAll(path, QByteArray(healthy).replace((kontoPage - 1) * 4096, 4096, randomBytes(4096, 3)));
    } else if (damage == QLatin1String("half")) {
        // Keeps the first half of the bytes, so the header still claims pages that are gone.
        writeAll(path, healthy.left(healthy.size() / 2));
    } else if (damage == QLatin1String("empty")) {
        writeAll(path, {});
    } else if (damage == QLatin1String("read-only") && !makeReadOnly(path, &immutable)) {
        QSKIP("No way to make a file read-only for this user here.");
    }
    // Taken after the damage and before start, so an equal snapshot afterwards shows start wrote,
    // removed or added no file other than the lock file.
    const QMap<QString, QByteArray> before = snapshot(t.dbDir());

    t.start();

    // Exactly one message, an error naming the folder in native separators and the reason; the
    // flow is not started, the main window stays hidden and the connection stays closed.
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    QVERIFY2(t.dialogs.last().contains(QDir::toNativeSeparators(t.dbDir())), qPrintable(t.dialogs.last()));
    QVERIFY2(t.dialogs.last().contains(reason), qPrintable(t.dialogs.last()));
    QVERIFY(!t.flow().started());
    QVERIFY(!t.form1().isVisible());
    QVERIFY(!t.session().database.isOpen());
    QCOMPARE(snapshot(t.dbDir()), before);
    // A missing directory must not be created by the failed start.
    QCOMPARE(QDir(t.dbDir()).exists(), damage != QLatin1String("no directory"));
}

// Each row gives the file's bytes, the break day the program must use, and the exact bytes after
// start-up writes the value back.
void BadInputTest::unreadableSettings_startWithBreakDay25AndKeepEveryByte_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("breakDay");
    QTest::addColumn<QByteArray>("written"); // the file after start-up wrote the control's value back
    // mid(1) serves a file ending in one newline, mid(2) an empty file; "junk text" becomes its
    // own line, one blank line, then the section and Startdag=25.
    const QByteArray appended = "\n\n[Slantvis]\nStartdag=25\n";
    // Built with an explicit length, because the embedded NUL bytes would end a plain C string
    // early.
    const QByteArray binary("\x00\xff\xfe=\x01\r\n\x80[\x90\x00Startdag=3", 22);
    // The key comes first, before 200 KiB of 'x' with no line break, so it is read as 7 and the
    // write-back adds only a final newline.
    const QByteArray junk = QByteArray("[Slantvis]\nStartdag=7\n") + QByteArray(200 * 1024, 'x');
    QTest::newRow("junk text") << QByteArray("ingen ordning här\n") << 25
                               << QByteArray("ingen ordning här\n") + appended.mid(1);
    // Its first line ends in CRLF, so the lines added do too.
    QTest::newRow("binary bytes") << binary << 25 << binary + QByteArray(appended).replace("\n", "\r\n");
    QTest::newRow("empty file") << QByteArray() << 25 << appended.mid(2);
    // A number out of range and a word both fall back to 25, and the key is rewritten in place.
    QTest::newRow("huge number") << QByteArray("[Slantvis]\nStartdag=99999999999\n") << 25
                                 << QByteArray("[Slantvis]\nStartdag=25\n");
    QTest::newRow("not a number") << QByteArray("[Slantvis]\nStartdag=tjugo\n") << 25
                                  << QByteArray("[Slantvis]\nStartdag=25\n");
    // A key outside the section is not read; the original line is kept and a new section with 25
    // is added after it.
    QTest::newRow("no section") << QByteArray("Startdag=10\n") << 25 << QByteArray("Startdag=10") + appended;
    // The missing key is added at the end of the section that already exists.
    QTest::newRow("section without key") << QByteArray("[Slantvis]\nAnnat=3\n") << 25
                                         << QByteArray("[Slantvis]\nAnnat=3\nStartdag=25\n");
    QTest::newRow("long file, key first") << junk << 7 << junk + '\n';
}

void BadInputTest::unreadableSettings_startWithBreakDay25AndKeepEveryByte() {
    QFETCH(QByteArray, text);
    QFETCH(int, breakDay);
    QFETCH(QByteArray, written);
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
    // The settings file lives in the database directory.
    const QString ini = t.dbDir() + QStringLiteral("/data.ini");
    writeAll(ini, text);

    t.start();

    QVERIFY(t.flow().started());
    // Unreadable settings are not reported; start-up goes on with the fallback.
    QVERIFY(t.dialogs.messages.empty());
    QCOMPARE(t.session().breakDay(), breakDay);
    // The spin box must show the same day the session uses.
    QCOMPARE(child<QSpinBox>(t.form1(), "DBAdvSpinEdit1")->value(), breakDay);
    QCOMPARE(readAll(ini), written);
}

// Unlike the 200 KiB file above, a 2 MiB file is still read, giving 7, but any write throws
// store::Error and leaves every byte as it was.
void BadInputTest::oversizedSettings_refusesWriteAndKeepsFile() {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("data.ini"));
    const QByteArray text = QByteArray("[Slantvis]\nStartdag=7\n") + QByteArray(2 * 1024 * 1024, 'x');
    writeAll(ini, text);
    const store::Settings settings(ini);
    QCOMPARE(settings.readBreakDay(), 7);
    QVERIFY_THROWS_EXCEPTION(store::Error, settings.writeBreakDay(9));
    QCOMPARE(readAll(ini), text);
}

// In stored, -1 means refused; message is part of the one message shown, empty for none.
void BadInputTest::moneyBox_readsExactlyOrRefusesWithoutWriting_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("stored"); // -1: refused
    QTest::addColumn<QString>("message");  // part of the one message shown, empty for none
    // One wording in every window that takes money.
    const QString tooLarge = QStringLiteral("Summan är för stor. Den högsta summa som kan anges är %1.")
                                 .arg(store::money2(MoneyEdit::kMaximum));
    for (const QString& window : {QStringLiteral("income"), QStringLiteral("expense"), QStringLiteral("recurring"),
                                  QStringLiteral("create"), QStringLiteral("transfer")}) {
        const QByteArray w = window.toUtf8();
        const QString noAmount = window == QLatin1String("income")      ? QStringLiteral("Inget summa angiven")
                                 : window == QLatin1String("expense")   ? QStringLiteral("Ingen summa")
                                 : window == QLatin1String("recurring") ? QStringLiteral("Ingen summa inskriven!")
                                 : window == QLatin1String("create")
                                     ? QStringLiteral("Ingående summa är inte ett belopp. Skriv till exempel %1.")
                                           .arg(store::fixed2(15'000'000))
                                     : QStringLiteral("Ingen summa vald");
        // Each window gets the same seven inputs; only the wording for a missing amount differs.
        QTest::addRow("%s: letters", w.constData()) << window << QStringLiteral("abc") << -1LL << noAmount;
        QTest::addRow("%s: digits then letters", w.constData())
            << window << QStringLiteral("12abc") << -1LL << noAmount;
        QTest::addRow("%s: two separators", w.constData()) << window << QStringLiteral("1,2,3") << -1LL << noAmount;
        QTest::addRow("%s: above the box maximum", w.constData())
            << window << QStringLiteral("99999999999") << -1LL << tooLarge;
        QTest::addRow("%s: beyond any amount", w.constData())
            << window << QStringLiteral("99999999999999999999999999,99") << -1LL << tooLarge;
        // Amounts keep four decimals: 1,123456789 is 1.1235 after rounding up, stored as 11235.
        QTest::addRow("%s: many decimals", w.constData())
            << window << QStringLiteral("1,123456789") << 11235LL << QString();
        // An exact half at the fifth decimal is not rounded up: 2,00005 stores 20000, not 20001.
        QTest::addRow("%s: many decimals, a half", w.constData())
            << window << QStringLiteral("2,00005000000") << 20000LL << QString();
    }
}

void BadInputTest::moneyBox_readsExactlyOrRefusesWithoutWriting() {
    QFETCH(QString, window);
    QFETCH(QString, text);
    QFETCH(qlonglong, stored);
    QFETCH(QString, message);
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES"
                         " (1, 'Lön', 'Lönekonto', 10000000, 'D'), (2, 'Spar', 'Sparkonto', 0, 'D')"));
    t.start();
    // Counted after start, so rows written during start-up are not counted as the press's.
    const int writtenBefore = rowsWritten(t);

    pressWithAmount(t, window, typedAmount(text));

    // A refused press must leave the row count of the program's connection unchanged.
    if (stored < 0) {
        QCOMPARE(rowsWritten(t), writtenBefore);
    } else {
        QCOMPARE(storedAmount(t, window).toLongLong(), stored);
    }
    const QStringList shown = t.dialogs.texts();
    // With no message expected, a transfer may still show its success message and nothing else.
    if (message.isEmpty()) {
        QVERIFY2(shown.isEmpty() ||
                     (window == QLatin1String("transfer") && shown == QStringList{QStringLiteral("Överföring utförd")}),
                 qPrintable(shown.join(u'|')));
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].contains(message), qPrintable(shown[0]));
        // The too-large wording must match the whole message, not only part of it.
        if (message.startsWith(QLatin1String("Summan")))
            QCOMPARE(shown[0], message);
    }
}

// Units are ten-thousandths: "12,34" in Swedish gives 123400 and "1,234.56" in English gives
// 12345600.
void BadInputTest::moneyText_groupSeparatorsOnlyBetweenThousands_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("units"); // kNotAnAmount: refused
    const QLocale sv(QLocale::Swedish, QLocale::Sweden);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale c = QLocale::c();
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("en_US: decimal comma") << en << QStringLiteral("12,34") << kNotAnAmount;
    // A comma after four digits cannot be a group separator, so it is refused rather than read as
    // a decimal comma.
    QTest::newRow("en_US: comma after four digits") << en << QStringLiteral("1234,56") << kNotAnAmount;
    QTest::newRow("en_US: grouped thousands") << en << QStringLiteral("1,234.56") << 12345600LL;
    QTest::newRow("en_US: two groups") << en << QStringLiteral("1,234,567") << 12345670000LL;
    // Group separators must stand between groups of exactly three digits, so "1,23,456", a
    // separator at either end, or two in a row are refused.
    QTest::newRow("en_US: group of two") << en << QStringLiteral("1,23,456") << kNotAnAmount;
    QTest::newRow("en_US: separator at the end") << en << QStringLiteral("1,234,") << kNotAnAmount;
    QTest::newRow("en_US: separator first") << en << QStringLiteral(",123") << kNotAnAmount;
    QTest::newRow("en_US: two separators together") << en << QStringLiteral("1,,234") << kNotAnAmount;
    QTest::newRow("en_US: separator among decimals") << en << QStringLiteral("1.234,5") << kNotAnAmount;
    QTest::newRow("en_US: negative grouped") << en << QStringLiteral("-1,000") << -10000000LL;
    QTest::newRow("en_US: plain") << en << QStringLiteral("1234.5") << 12345000LL;
    QTest::newRow("C: decimal comma") << c << QStringLiteral("12,34") << kNotAnAmount;
    QTest::newRow("C: grouped thousands") << c << QStringLiteral("12,345.5") << 123455000LL;
    QTest::newRow("de_DE: decimal point") << de << QStringLiteral("12.34") << kNotAnAmount;
    QTest::newRow("de_DE: grouped thousands") << de << QStringLiteral("1.234,56") << 12345600LL;
    QTest::newRow("sv_SE: decimal comma") << sv << QStringLiteral("12,34") << 123400LL;
    QTest::newRow("sv_SE: no-break space groups")
        << sv << QStringLiteral("1") + nbsp + QStringLiteral("234,56") << 12345600LL;
    // Swedish text accepts a plain space as well as the no-break space, but "12 34" breaks the
    // three-digit rule.
    QTest::newRow("sv_SE: plain space groups") << sv << QStringLiteral("12 345 678") << 123456780000LL;
    QTest::newRow("sv_SE: space inside a group") << sv << QStringLiteral("12 34") << kNotAnAmount;
    QTest::newRow("sv_SE: space among decimals") << sv << QStringLiteral("1,2 3") << kNotAnAmount;
    // Spaces around the number are ignored, and a minus may be followed by a space: "- 5" gives
    // -50000.
    QTest::newRow("sv_SE: spaces around") << sv << QStringLiteral("  1 234,50 ") << 12345000LL;
    QTest::newRow("sv_SE: minus then space") << sv << QStringLiteral("- 5") << -50000LL;
}

void BadInputTest::moneyText_groupSeparatorsOnlyBetweenThousands() {
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(qlonglong, units);
    // The parser receives the locale directly, so no window or default locale is involved.
    const store::ParsedAmount parsed = store::parseAmount(text, locale);
    if (units == kNotAnAmount) {
        QCOMPARE(parsed.status, store::ParseStatus::Invalid);
    } else {
        QCOMPARE(parsed.status, store::ParseStatus::Ok);
        QCOMPARE(qlonglong(parsed.amount), units);
    }
}

// The same rule checked through four of the windows, with English as the default locale.
void BadInputTest::moneyBox_decimalCommaInEnglishLocale_refusedInEveryWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("stored"); // -1: refused with the window's warning
    for (const QString& window :
         {QStringLiteral("income"), QStringLiteral("expense"), QStringLiteral("create"), QStringLiteral("transfer")}) {
        const QByteArray w = window.toUtf8();
        QTest::addRow("%s: 12,34", w.constData()) << window << QStringLiteral("12,34") << -1LL;
        QTest::addRow("%s: 1234,56", w.constData()) << window << QStringLiteral("1234,56") << -1LL;
        // 1234.50 times 10000 is 12345000 units.
        QTest::addRow("%s: 1,234.50", w.constData()) << window << QStringLiteral("1,234.50") << 12345000LL;
    }
}

void BadInputTest::moneyBox_decimalCommaInEnglishLocale_refusedInEveryWindow() {
    QFETCH(QString, window);
    QFETCH(QString, text);
    QFETCH(qlonglong, stored);
    TestProgram t;
    // Account 1 holds 100000000 units, 10000 shown, enough to pay or move 1234.50.
    t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES"
                         " (1, 'Lön', 'Lönekonto', 100000000, 'D'), (2, 'Spar', 'Sparkonto', 0, 'D')"));
    // Set before start so the windows read amounts in English; the guard puts the Swedish locale
    // back when the test returns, pass or fail.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto swedish = qScopeGuard([] { useSwedishLocale(); });
    t.start();
    const int writtenBefore = rowsWritten(t);

    // The text is typed as it stands, without typedAmount.
    pressWithAmount(t, window, text);

    // A refusal writes no row and shows exactly one warning.
    if (stored < 0) {
        QCOMPARE(rowsWritten(t), writtenBefore);
        QCOMPARE(t.dialogs.messages.size(), size_t(1));
        QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("warning"));
    } else {
        QCOMPARE(storedAmount(t, window).toLongLong(), stored);
    }
}

// Quotes, SQL fragments and format placeholders must come back unchanged from every column they
// are stored in.
void BadInputTest::hostileText_isStoredAndReadBackExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes") << QStringLiteral("O'Brien \"Sparkonto\" `x`");
    QTest::newRow("semicolons") << QStringLiteral("a;b;;c;");
    QTest::newRow("drop table") << QStringLiteral("'; DROP TABLE Konto2; --");
    QTest::newRow("statement in parentheses") << QStringLiteral("x'); DELETE FROM Kontoplan; SELECT ('");
    QTest::newRow("percent and backslash") << QStringLiteral("100 % \\n %1 %s");
    // The six-character piece repeated 16666 times gives 99996 characters, more than a QLineEdit's
    // default limit of 32767.
    QTest::newRow("100 000 characters") << QStringLiteral("åäö'; ").repeated(100'000 / 6);
}

void BadInputTest::hostileText_isStoredAndReadBackExactly() {
    QFETCH(QString, text);
    TestProgram t;
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('Lön', 'Lönekonto', 0, 'D')"));
    t.start();
    ledger::Session& p = t.session();
    // Counted after start, so the one Kontoplan row appended below is checked against it.
    const qlonglong chartRows = t.scalar(QStringLiteral("SELECT COUNT(*) FROM Kontoplan")).toLongLong();

    TForm6* form = &t.flow().form6();
    whenModalShows([=](QWidget*) {
        // Limits are raised on both edits and the combo's line edit, so the long text is not cut
        // before it is saved.
        child<QLineEdit>(*form, "Edit2")->setMaxLength(200'000);
        child<QLineEdit>(*form, "Edit1")->setMaxLength(200'000);
        child<QLineEdit>(*form, "Edit2")->setText(text);
        child<QLineEdit>(*form, "Edit1")->setText(text);
        child<QComboBox>(*form, "ComboBox3")->lineEdit()->setMaxLength(200'000);
        child<QComboBox>(*form, "ComboBox3")->setEditText(text);
        child<QPushButton>(*form, "AdvGlowButton5")->click();
        if (form->isVisible())
            child<QPushButton>(*form, "AdvGlowButton1")->click();
    });
    t.form1().AdvGlowButton1Click();

    // The chart row and the recurring row are written through the session's own tables, not
    // through windows.
    p.kontoplan.append();
    p.kontoplan.setText(u"KPnummer", QStringLiteral("3999"));
    p.kontoplan.setText(u"KPnamn", text);
    p.kontoplan.setText(u"KPtyp", QStringLiteral("In"));
    p.kontoplan.post();
    p.period.append();
    p.period.setText(u"PeriodNamn", text);
    p.period.setText(u"PeriodKP", QStringLiteral("2100"));
    p.period.post();
    // Refills the main window's combos from the chart, so the new name must show there.
    t.form1().FyllKontoplan();

    QVERIFY2(t.dialogs.messages.empty(), qPrintable(t.dialogs.texts().join(u'|')));
    // The new account follows the seeded one, so it is the second item.
    QCOMPARE(child<QComboBox>(t.form1(), "ComboBox13")->itemText(1), text);
    QVERIFY(child<QComboBox>(t.form1(), "ComboBox10")->findText(text, Qt::MatchExactly) >= 0);
    // Name, number and type all took the same text, so each must read back equal to it.
    for (const char* query : {"SELECT Knamn FROM Konto2 WHERE Konto = 2", "SELECT Knummer FROM Konto2 WHERE Konto = 2",
                              "SELECT Ktyp FROM Konto2 WHERE Konto = 2",
                              "SELECT KPnamn FROM Kontoplan WHERE KPnummer = '3999'", "SELECT PeriodNamn FROM Period"})
        QCOMPARE(t.scalar(QString::fromLatin1(query)).toString(), text);
    // All five tables still exist, so the DROP TABLE text was stored as data and did not run.
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN"
                                     " ('Konto2', 'Inkomst', 'Utgift', 'Kontoplan', 'Period')"))
                 .toLongLong(),
             5LL);
    // Exactly one row more, so the DELETE in the chart name removed nothing.
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Kontoplan")).toLongLong(), chartRows + 1);
}

QTEST_MAIN(BadInputTest)
#include "tst_badinput.moc"
