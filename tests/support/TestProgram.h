#pragma once

#include "LedgerFixture.h"
#include "PdfPrinter.h"
#include "app/WindowFlow.h"
#include "update/VersionCheck.h"
#include "update/VersionPrompt.h"
#include "widgets/Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class TForm1;

// Records every message and answers questions from a queue (Yes when the queue is empty). With `showBoxes` it
// also shows each message in the program's own message box, and a question takes the box's answer.
class RecordingDialogs final : public Dialogs {
public:
    struct Message {
        QString kind; // "warning", "question", "information", "error"
        QString text;
    };

    void warning(const QString& text) override;
    bool question(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;
    // Records the proposed name and answers with the next of `savePaths` (cancelled when there is none).
    QString saveFilePath(const QString& caption, const QString& proposedName, const QString& filter) override;

    QStringList texts() const;
    QString last() const { return messages.empty() ? QString() : messages.back().text; }
    void clear() { messages.clear(); }

    std::vector<Message> messages;
    std::deque<bool> answers;
    std::deque<QString> savePaths;
    QStringList proposedNames;
    bool showBoxes = false;

private:
    MessageBoxDialogs m_boxes;
};

class RecordingUrlOpener final : public UrlOpener {
public:
    void open(const QUrl& url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

// The program over a temporary Db/ made from data/ (with the shipped chart and data.ini), or with empty tables.
// Printouts are kept in `printer`, or go to the system's default printer. The version check asks the server
// `versionCheck` is set to.
class TestProgram {
public:
    using Chart = TempDatabase::Chart;
    enum class Printouts { InMemory, DefaultPrinter };
    explicit TestProgram(Chart chart = Chart::Shipped, Printouts printouts = Printouts::InMemory);
    ~TestProgram();

    QString dbDir() const { return m_db.dbDir(); }

    // Runs SQL straight on the database file (before or after start-up).
    void sql(const QString& statement) { m_db.sql(statement); }
    // The first column of the first row of a query, or an invalid value.
    QVariant scalar(const QString& query) { return m_db.scalar(query); }

    // Creates the windows and runs the start-up, then shows the main window. Any modal window that comes up
    // meanwhile (the create-account window with no accounts) is handed to `onModal`, default: closed. Every grid's
    // model is checked by QAbstractItemModelTester at each change it reports, from its creation on.
    void start(std::function<void(QWidget*)> onModal = {});

    ledger::Session& session() { return *m_session; }
    WindowFlow& flow() { return *m_flow; }
    TForm1& form1();

    RecordingDialogs dialogs;
    FakeClock clock;
    RecordingUrlOpener urlOpener;
    VersionCheck versionCheck;
    PdfPrinter printer;
    QStringList modalsSeen; // objectNames of modal windows that came up during start()

private:
    TempDatabase m_db;
    std::unique_ptr<printing::DefaultPrinter> m_defaultPrinter;
    std::unique_ptr<ledger::Session> m_session;
    std::unique_ptr<WindowFlow> m_flow;
};

// Another program started on `dbDir` the way main starts one (windows, start-up, main window), at `now`.
struct StartedProgram {
    explicit StartedProgram(const QString& dbDir, const QDateTime& now = QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    ~StartedProgram();

    RecordingDialogs dialogs;
    FakeClock clock;
    RecordingUrlOpener urlOpener;
    VersionCheck versionCheck;
    PdfPrinter printer;
    std::unique_ptr<ledger::Session> session;
    std::unique_ptr<WindowFlow> flow;
    bool started = false;
};

// The child of `root` named `name`; ends the test run when there is none, naming what was looked for.
template <typename T> T* child(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(root.objectName()), T::staticMetaObject.className(), name);
    return found;
}

// Checks `model` at each change it reports for as long as it lives; a broken contract fails the running test.
void testModel(QAbstractItemModel* model);

// The modal window on the screen (message boxes included), splash excepted.
QWidget* shownModal();

// Calls `action` with the next modal window to come up (polling from the event loop), once.
void whenModalShows(std::function<void(QWidget*)> action);

// Types `text` into `widget` key by key, as QTest::keyClicks does, also with letters beyond ASCII ("Lön").
void typeText(QWidget* widget, const QString& text);

// Sets the Swedish locale as the default, for a test that is about the Swedish texts themselves. Other tests use
// useTestLocale() (LedgerFixture.h): SLANTVIS_TEST_LOCALE, Swedish when unset.
void useSwedishLocale();

// An amount written the Swedish way in a test ("1 234,56") as a user types it in the default locale: the decimal
// comma becomes the locale's decimal separator; blanks, which every money box ignores, stay.
QString typedAmount(const QString& swedish);

// A text shown to the user with its no-break spaces (U+00A0, U+202F) made plain, as tests compare it.
QString plainSpaces(QString text);

// An amount of `units` (1/10000) in the money format "%.2m" of the default locale, spaces made plain.
QString shownMoney(qint64 units);
