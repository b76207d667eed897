// The message boxes as the user sees them: Swedish buttons, names as plain text, lines and lengths that fit.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "transactions/TForm3.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QtTest>

namespace {

// What one message box showed.
struct Shown {
    QString text;
    // Defaults to AutoText, so a box that was never read cannot pass a comparison with
    // Qt::PlainText.
    Qt::TextFormat format = Qt::AutoText;
    // Captions with the '&' mnemonic markers removed, in the box's own order; tests sort before
    // comparing.
    QStringList buttons;
    QSize size;
    // Stays true only if every button's rectangle, mapped into the box's coordinates, lies inside
    // the box's rect.
    bool buttonsInside = false;
    bool wordsFit = false; // every run of the text without a place to break fits its label, so nothing is cut off
};

// Arranges for the next message box to be read and then closed with Cancel (a question) or OK.
void readNextBox(Shown* shown) {
    // Each test arms this before the action that opens the box, because the modal box blocks until
    // one of its buttons is clicked.
    whenModalShows([shown](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // QVERIFY returns from the lambda, not from the test function, so a failure here skips the
        // remaining reads and the click.
        QVERIFY(box);
        shown->text = box->text();
        shown->format = box->textFormat();
        shown->size = box->size();
        shown->buttonsInside = true;
        // The width check measures each unbreakable run against this label, not against the whole
        // box.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        shown->wordsFit = true;
        // Line boundaries mark where the label may wrap; the text between two of them cannot be
        // wrapped, so each such run must fit. A name of 32,767 A's with no break is one run, so it
        // fits only if the box shortened it.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, box->text());
        qsizetype start = 0;
        while (breaks.toNextBoundary() != -1) {
            // trimmed() drops the space or newline that ends a run, so the gap itself is not
            // counted toward the width.
            const QString run = box->text().mid(start, breaks.position() - start).trimmed();
            // Once one run is too wide the && keeps the result false for the rest.
            shown->wordsFit = shown->wordsFit && label->fontMetrics().horizontalAdvance(run) <= label->width();
            start = breaks.position();
        }
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* button : buttons) {
            shown->buttons << button->text().remove(QLatin1Char('&'));
            // mapTo turns the button's top-left into box coordinates so it can be tested against
            // box->rect().
            const QRect place(button->mapTo(box, QPoint(0, 0)), button->size());
            shown->buttonsInside = shown->buttonsInside && box->rect().contains(place);
        }
        // Question boxes carry Cancel and are answered no; the other kinds only have OK.
        QAbstractButton* cancel = box->button(QMessageBox::Cancel);
        (cancel ? cancel : box->button(QMessageBox::Ok))->click();
    });
}

// Doubles every single quote in the name so it stays one SQL string literal.
void addAccount(TestProgram& t, const QString& name) {
    t.sql(QStringLiteral("INSERT INTO Konto2 (Knamn, Ktyp, Ksumma, Kdebit) VALUES ('%1', 'Lönekonto', 0, 'D')")
              .arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''"))));
}

} // namespace

class MessagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Both are needed before any box is built, so standard buttons read "Ja", "Avbryt" and
        // "OK".
        useSwedishLocale();
        useSwedishQtTexts(*qApp);
    }
    void buttons_areSwedish_data();
    void buttons_areSwedish();
    void typedNames_shownAsPlainText_data();
    void typedNames_shownAsPlainText();
    void newVersionMessage_showsTwoLinesAndRecordsOneCarriageReturn();
    void veryLongName_questionFitsOnScreenAndNameIsKept_data();
    void veryLongName_questionFitsOnScreenAndNameIsKept();
};

void MessagesTest::buttons_areSwedish_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("warning") << QStringLiteral("warning") << QStringList{QStringLiteral("OK")};
    QTest::newRow("question") << QStringLiteral("question")
                              << QStringList{QStringLiteral("Ja"), QStringLiteral("Avbryt")};
    QTest::newRow("information") << QStringLiteral("information") << QStringList{QStringLiteral("OK")};
    QTest::newRow("error") << QStringLiteral("error") << QStringList{QStringLiteral("OK")};
}

void MessagesTest::buttons_areSwedish() {
    QFETCH(QString, kind);
    QFETCH(QStringList, buttons);
    MessageBoxDialogs dialogs;
    Shown shown;
    readNextBox(&shown);
    if (kind == QLatin1String("warning"))
        dialogs.warning(QStringLiteral("Inget konto valt"));
    else if (kind == QLatin1String("question"))
        QVERIFY(!dialogs.question(QStringLiteral("Radera följande : Lön? ")));
    else if (kind == QLatin1String("information"))
        dialogs.information(QStringLiteral("Överföring utförd"));
    else
        dialogs.error(QStringLiteral("Ett fel inträffade, försök igen senare."));
    // The order of buttons follows the platform's layout, so both lists are sorted and compared as
    // sets.
    shown.buttons.sort();
    buttons.sort();
    QCOMPARE(shown.buttons, buttons);
}

// Names with markup must show their tags as typed; the path row checks a long name is shown whole,
// not shortened.
void MessagesTest::typedNames_shownAsPlainText_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("name");
    QTest::newRow("account, bold") << QStringLiteral("account") << QStringLiteral("<b>Hyra</b>");
    QTest::newRow("account, image") << QStringLiteral("account") << QStringLiteral("<img src=x>Lön &amp; bonus");
    QTest::newRow("account, a path: shown whole")
        << QStringLiteral("account") << QStringLiteral("/home/anna/Dokument/Ekonomi/Slantvis/Db/slantvis-gammal.db");
    QTest::newRow("recurring, bold") << QStringLiteral("recurring") << QStringLiteral("<b>Hyra</b>");
    QTest::newRow("recurring, link") << QStringLiteral("recurring") << QStringLiteral("<a href=\"x\">Gym</a>");
}

void MessagesTest::typedNames_shownAsPlainText() {
    QFETCH(QString, where);
    QFETCH(QString, name);
    TestProgram t;
    // In the recurring rows the account gets an ordinary name and the markup goes into the
    // recurring entry instead.
    addAccount(t, where == QLatin1String("account") ? name : QStringLiteral("Lön"));
    if (where == QLatin1String("recurring"))
        t.sql(QStringLiteral("INSERT INTO Period (PeriodNamn, PeriodKP, PeriodSumma, PeriodIntervall, PeriodKonto, "
                             "PeriodNext) VALUES ('%1', '3100', 10000, 1, '1', '2030-01-01')")
                  .arg(QString(name).replace(QLatin1Char('\''), QLatin1String("''"))));
    t.start();
    // Set after start() and just before the right click, so the delete question is the box
    // readNextBox catches.
    t.dialogs.showBoxes = true;
    Shown shown;
    readNextBox(&shown);
    if (where == QLatin1String("account")) {
        t.session().konto.first();
        // Right-clicking the selected row asks whether to delete it, with the name in the
        // question.
        t.form1().KontoGridRightClickCell(1, 1);
    } else {
        t.session().period.first();
        t.flow().form3().DBAdvGrid1RightClickCell(1, 1);
    }
    QCOMPARE(shown.format, Qt::PlainText);
    QVERIFY2(shown.text.contains(name), qPrintable(shown.text));
    // Exactly one message is recorded, and the box shows the same text as that record.
    QCOMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(shown.text, t.dialogs.last());
}

void MessagesTest::newVersionMessage_showsTwoLinesAndRecordsOneCarriageReturn() {
    TestProgram t;
    addAccount(t, QStringLiteral("Lön"));
    t.start();
    t.dialogs.showBoxes = true;
    Shown shown;
    readNextBox(&shown);
    t.form1().HTTPGetstringDoneString(QStringLiteral("204"));
    // The recorded message separates its two lines with \r while the box shows \n; both forms are
    // pinned here.
    QCOMPARE(t.dialogs.last(),
             QStringLiteral("Finns ny version av Slantvis.\rÖppnar sidan där uppdateringen kan hämtas."));
    QCOMPARE(shown.text, QStringLiteral("Finns ny version av Slantvis.\nÖppnar sidan där uppdateringen kan hämtas."));
    QCOMPARE(shown.format, Qt::PlainText);
}

void MessagesTest::veryLongName_questionFitsOnScreenAndNameIsKept_data() {
    QTest::addColumn<QString>("name");
    // Four shapes of long names: no break at all, many short words, many lines, and characters
    // outside the BMP that take two UTF-16 units each.
    QTest::newRow("32,767 letters") << QString(32767, QLatin1Char('A'));
    QTest::newRow("32,767 characters in words") << QStringLiteral("Hyra ").repeated(6553).left(32767);
    QTest::newRow("600 lines") << QStringLiteral("rad\n").repeated(600);
    QTest::newRow("wide characters") << QString::fromUcs4(U"\U0001F4B0").repeated(5000);
}

void MessagesTest::veryLongName_questionFitsOnScreenAndNameIsKept() {
    QFETCH(QString, name);
    TestProgram t;
    addAccount(t, name);
    t.start();
    t.dialogs.showBoxes = true;
    Shown shown;
    readNextBox(&shown);
    t.session().konto.first();
    t.form1().KontoGridRightClickCell(1, 1);

    // The recorded question keeps the full name, while the box text is shortened with an ellipsis
    // but keeps its start and its end.
    QCOMPARE(t.dialogs.last(), QStringLiteral("Radera följande : ") + name + QStringLiteral("? "));
    QVERIFY2(shown.text.startsWith(QStringLiteral("Radera följande : ")), qPrintable(shown.text.left(40)));
    QVERIFY2(shown.text.endsWith(QStringLiteral("? ")), qPrintable(shown.text.right(40)));
    QVERIFY(shown.text.contains(QChar(0x2026)));
    // Shortening the surrogate-pair row must not split a pair, or the text would no longer be
    // valid UTF-16.
    QVERIFY(shown.text.isValidUtf16());
    // Fixed pixel bounds first, then the available area of the primary screen below.
    QVERIFY2(shown.size.height() <= 600, qPrintable(QString::number(shown.size.height())));
    QVERIFY2(shown.size.width() <= 1000, qPrintable(QString::number(shown.size.width())));
    QVERIFY(shown.buttonsInside);
    QVERIFY(shown.wordsFit);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(shown.size.width() <= screen.width() && shown.size.height() <= screen.height());
    // The box was answered with Cancel, so the one account remains with its name unchanged.
    QCOMPARE(t.session().konto.recordCount(), std::int64_t(1)); // Cancel: nothing deleted
    QCOMPARE(t.scalar(QStringLiteral("SELECT Knamn FROM Konto2")).toString(), name);
}

QTEST_MAIN(MessagesTest)
#include "tst_messages.moc"
