/*
 * Builds the program over a temporary database with recording dialogs, URL opener and PDF printer
 * and a fake clock, and drives its start-up. TestProgram and StartedProgram wire a ledger::Session
 * and a WindowFlow to those recorders. While start-up runs, a 5 ms timer looks for modal windows
 * and either closes them or hands them to the test. The other helpers check item models, type text
 * and put amounts in the form the tests compare.
 */
#include "TestProgram.h"

#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "budget/TDetail.h"
#include "budget/TForm5.h"
#include "history/UndoWindow.h"
#include "store/Amount.h"
#include "transactions/TForm3.h"
#include "widgets/DataGrid.h"
#include "widgets/StringGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QSet>
#include <QTimer>
#include <QtTest>

void RecordingDialogs::warning(const QString& text) {
    messages.push_back({QStringLiteral("warning"), text});
    if (showBoxes)
        m_boxes.warning(text);
}

void RecordingDialogs::information(const QString& text) {
    messages.push_back({QStringLiteral("information"), text});
    if (showBoxes)
        m_boxes.information(text);
}

void RecordingDialogs::error(const QString& text) {
    messages.push_back({QStringLiteral("error"), text});
    if (showBoxes)
        m_boxes.error(text);
}

// With showBoxes the box answers and the queue stays untouched. Otherwise each question takes the
// next queued answer, and Yes once none is left, so a queue of {false} gives No, then Yes.
bool RecordingDialogs::question(const QString& text) {
    messages.push_back({QStringLiteral("question"), text});
    if (showBoxes)
        return m_boxes.question(text);
    if (answers.empty())
        return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

QString RecordingDialogs::saveFilePath(const QString&, const QString& proposedName, const QString&) {
    proposedNames << proposedName;
    // An empty path stands for a cancelled dialog.
    if (savePaths.empty())
        return {};
    QString path = savePaths.front();
    savePaths.pop_front();
    return path;
}

QStringList RecordingDialogs::texts() const {
    QStringList all;
    for (const Message& message : messages)
        all << message.text;
    return all;
}

TestProgram::TestProgram(Chart chart, Printouts printouts) : m_db(chart) {
    useTestLocale();
    if (printouts == Printouts::DefaultPrinter)
        m_defaultPrinter = std::make_unique<printing::DefaultPrinter>(dialogs);
    m_session = std::make_unique<ledger::Session>(clock);
    // With DefaultPrinter the flow prints through the system printer and `printer` gets no jobs.
    m_flow = std::make_unique<WindowFlow>(
        *m_session, dialogs, urlOpener, versionCheck,
        m_defaultPrinter ? static_cast<printing::Printer&>(*m_defaultPrinter) : printer, m_db.dbDir(), 1);
}

TestProgram::~TestProgram() {
    // The flow was built on the session, so it is released first.
    m_flow.reset();
    m_session.reset();
}

QWidget* shownModal() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<QDialog*>(widget) && widget->objectName() != QLatin1String("TSplash") &&
            static_cast<QDialog*>(widget)->isModal())
            return widget;
    }
    return nullptr;
}

TForm1& TestProgram::form1() {
    return m_flow->form1();
}

void testModel(QAbstractItemModel* model) {
    // The tester is a child of the model, so it is deleted with the model and checks it for its
    // whole life.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

void TestProgram::start(std::function<void(QWidget*)> onModal) {
    m_flow->createWindows();
    WindowFlow& w = *m_flow;
    for (QWidget* window : std::initializer_list<QWidget*>{&w.form1(), &w.form3(), &w.detail(), &w.form5(), &w.form6(),
                                                           &w.form7(), &w.undoWindow()}) {
        for (DataGrid* grid : window->findChildren<DataGrid*>())
            testModel(grid->model());
        for (StringGrid* grid : window->findChildren<StringGrid*>())
            testModel(grid->model());
    }
    // A modal window stays visible over several ticks while onModal works on it or while it
    // closes; `handled` hands each window on only once.
    QSet<QWidget*> handled;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        QWidget* modal = shownModal();
        if (!modal || handled.contains(modal))
            return;
        handled.insert(modal);
        modalsSeen << modal->objectName();
        if (onModal)
            onModal(modal);
        else
            modal->close();
    });
    watcher.start();
    m_flow->start();
    watcher.stop();
}

StartedProgram::StartedProgram(const QString& dbDir, const QDateTime& now) {
    clock.current = now;
    session = std::make_unique<ledger::Session>(clock);
    // Unlike TestProgram, no locale is set here, and every modal window is closed.
    flow = std::make_unique<WindowFlow>(*session, dialogs, urlOpener, versionCheck, printer, dbDir, 1);
    flow->createWindows();
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [] {
        if (QWidget* modal = shownModal())
            modal->close();
    });
    watcher.start();
    started = flow->start();
}

StartedProgram::~StartedProgram() {
    flow.reset();
    session.reset();
}

void whenModalShows(std::function<void(QWidget*)> action) {
    // Made on the heap because it outlives this call; it deletes itself after its one use.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget* modal = shownModal()) {
            // Stopped before `action` runs, so a modal window opened inside `action` cannot
            // trigger it again.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

void useSwedishLocale() {
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
}

QString typedAmount(const QString& swedish) {
    // In en_US, 1 234,56 becomes 1 234.56; in sv_SE it stays as it is.
    return QString(swedish).replace(QLatin1Char(','), QLocale().decimalPoint());
}

QString plainSpaces(QString text) {
    return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
}

QString shownMoney(qint64 units) {
    return plainSpaces(store::money2(units));
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // ASCII characters go through keyClick. Any other character is sent as press and release
        // events with Qt::Key_unknown and the character as text, as the ö of Lön is.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}
