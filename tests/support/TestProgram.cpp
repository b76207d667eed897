#include "TestProgram.h"

#include "accounts/TForm6.h"
#include "accounts/TForm7.h"
#include "app/TForm1.h"
#include "budget/TDetail.h"
#include "budget/TForm5.h"
#include "history/UndoWindow.h"
#include "transactions/TForm3.h"
#include "widgets/DataGrid.h"
#include "widgets/StringGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QSet>
#include <QTimer>

bool RecordingDialogs::question(const QString& text) {
    messages.push_back({QStringLiteral("question"), text});
    if (answers.empty())
        return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

QStringList RecordingDialogs::texts() const {
    QStringList all;
    for (const Message& message : messages)
        all << message.text;
    return all;
}

TestProgram::TestProgram(Chart chart, Printouts printouts) : m_db(chart) {
    useSwedishLocale();
    if (printouts == Printouts::DefaultPrinter)
        m_defaultPrinter = std::make_unique<printing::DefaultPrinter>(dialogs);
    m_session = std::make_unique<ledger::Session>(clock);
    m_flow = std::make_unique<WindowFlow>(
        *m_session, dialogs, urlOpener, versionCheck,
        m_defaultPrinter ? static_cast<printing::Printer&>(*m_defaultPrinter) : printer, m_db.dbDir(), 1);
}

TestProgram::~TestProgram() {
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

void whenModalShows(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget* modal = shownModal()) {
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
