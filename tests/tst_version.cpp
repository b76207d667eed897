// "Ny version ?" against a server the test runs on 127.0.0.1.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "update/VersionCheck.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace {

// The three texts a version check can end with, compared against the recorded dialogs.
const QString latest = QStringLiteral("Ni har den senaste versionen av Slantvis.");
const QString newer = QStringLiteral("Finns ny version av Slantvis.\rÖppnar sidan där uppdateringen kan hämtas.");
const QString failure = QStringLiteral("Ett fel inträffade, försök igen senare.");

// Answers every request with the same bytes and closes the connection, or stays silent. Records each request.
class LocalServer final : public QObject {
public:
    enum class Mode { Reply, Silent };

    explicit LocalServer(Mode mode, QByteArray reply = {}) : m_mode(mode), m_reply(std::move(reply)) {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every waiting connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                sockets.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }

    QList<QByteArray> requests;
    // QPointer becomes null when a socket is deleted, so a test checks it before using the socket.
    QList<QPointer<QTcpSocket>> sockets;

private:
    // Data is gathered per socket until the blank line that ends the headers, so a request split
    // across reads is recorded once and whole.
    void readFrom(QTcpSocket* socket) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        requests.append(pending);
        pending.clear();
        // A silent server keeps the connection open without answering, so the client has to time
        // out or give up by itself.
        if (m_mode == Mode::Silent)
            return;
        socket->write(m_reply);
        // Closing after the reply is what ends a body that has no Content-Length.
        socket->disconnectFromHost();
    }

    Mode m_mode;
    QByteArray m_reply;
    QTcpServer m_server;
    // The unfinished request of each socket, kept between readyRead calls.
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// Answers when the test says so, and counts the fetches asked for.
class FakeFetcher final : public VersionFetcher {
public:
    // A start while one is running is refused and not counted, so started counts only the fetches
    // actually begun.
    bool start() override {
        if (running)
            return false;
        running = true;
        ++started;
        return true;
    }
    bool isRunning() const override { return running; }
    void answer(const QString& text) {
        // Marked idle before the signal, so a press handled after the answer can start a new
        // fetch.
        running = false;
        emit doneString(text);
    }
    void fail() {
        running = false;
        emit failed();
    }

    bool running = false;
    int started = 0;
};

// A free port: listened on once, then let go.
quint16 closedPort() {
    // The server closes when it goes out of scope at return, so nothing listens on the port and a
    // connection to it is refused. 0 means no port could be had.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    return server.serverPort();
}

// A name look-up that hangs until the test lets it return.
struct HangingLookUp {
    // open is guarded by mutex. entered and returned are atomic because the worker sets them and
    // the test thread reads them.
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};

    void release() {
        std::lock_guard lock(mutex);
        open = true;
        released.notify_all();
    }
};

VersionCheck::Resolver hangingResolver(const std::shared_ptr<HangingLookUp>& lookUp) {
    // The lambda holds the shared_ptr, so the state lives as long as a worker is still blocked in
    // it. It blocks until release() and then answers 127.0.0.1.
    return [lookUp](const QString&) {
        lookUp->entered = true;
        std::unique_lock lock(lookUp->mutex);
        lookUp->released.wait(lock, [&] { return lookUp->open; });
        lookUp->returned = true;
        return QStringList{QStringLiteral("127.0.0.1")};
    };
}

} // namespace

class VersionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fetchedText_decidesMessageAndPage_data();
    void fetchedText_decidesMessageAndPage();
    void refusedConnection_showsErrorAndOpensNothing();
    void silentServer_showsErrorAfterTimeLimit();
    void request_isHttp10GetWithAcceptAndAgent();
    void twoQuickPresses_fetchOnceAndShowOneMessage();
    void quittingDuringFetch_abortsWithoutHangingOrMessage();
    void threadNotStarted_showsErrorAndCheckStaysUsable();
    void hangingLookUp_failsAtTheTimeLimitAndCheckStaysUsable();
    void quittingDuringHangingLookUp_returnsAtOnceAndNeverEntersCurl();
    void prompt_asksTheFetcherPassedInAndAnswersOnItsOutcome();
};

void VersionTest::initTestCase() {
    // Requests to 127.0.0.1 must not take a detour through a proxy of the machine running the tests.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

void VersionTest::fetchedText_decidesMessageAndPage_data() {
    // Rows give the raw reply, the expected message kind and text, and how many pages open. A body
    // of exactly 203 counts as the latest version, whatever the status line says. A trailing line
    // break, a byte-order mark, a leading space, an older number or an HTML page all count as
    // newer and open one page.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pagesOpened");
    const QByteArray ok = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n";
    const QByteArray notFound = "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n";
    const QString information = QStringLiteral("information");
    const QString error = QStringLiteral("error");
    QTest::newRow("203") << ok + "Content-Length: 3\r\n\r\n203" << information << latest << 0;
    QTest::newRow("203 ended by the close") << ok + "\r\n203" << information << latest << 0;
    QTest::newRow("203 on a not-found page") << notFound + "\r\n203" << information << latest << 0;
    QTest::newRow("203 and a line break") << ok + "\r\n203\r\n" << information << newer << 1;
    QTest::newRow("203 after a byte-order mark") << ok + "\r\n\xEF\xBB\xBF"
                                                         "203"
                                                 << information << newer << 1;
    QTest::newRow("older 202") << ok + "\r\n202" << information << newer << 1;
    QTest::newRow("203 after a space") << ok + "\r\n 203" << information << newer << 1;
    QTest::newRow("not-found page") << notFound + "\r\n<html><body><h1>404 Not Found</h1></body></html>" << information
                                    << newer << 1;
    // 203 followed by 1 << 20 = 1'048'576 line feeds is also read as newer, not as an error.
    QTest::newRow("body far beyond the limit")
        << ok + "\r\n203" + QByteArray(1 << 20, '\n') << information << newer << 1;
    // No body text, a body shorter than its Content-Length, or no reply at all gives the error and
    // opens nothing.
    QTest::newRow("empty body") << ok + "Content-Length: 0\r\n\r\n" << error << failure << 0;
    QTest::newRow("empty not-found page") << notFound + "\r\n" << error << failure << 0;
    QTest::newRow("body cut short of its length") << ok + "Content-Length: 40\r\n\r\n20" << error << failure << 0;
    QTest::newRow("closed without a reply") << QByteArray() << error << failure << 0;
}

void VersionTest::fetchedText_decidesMessageAndPage() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, pagesOpened);
    LocalServer server(LocalServer::Mode::Reply, reply);
    TestProgram t;
    t.start();
    t.versionCheck.setServer(QStringLiteral("127.0.0.1"), server.port());

    child<QPushButton>(t.form1(), "AdvGlowButton14")->click();
    // The answer comes asynchronously, so QTRY_COMPARE keeps the event loop running until the
    // message shows.
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, kind);
    QCOMPARE(t.dialogs.messages[0].text, text);
    QCOMPARE(int(t.urlOpener.opened.size()), pagesOpened);
    if (pagesOpened)
        QCOMPARE(t.urlOpener.opened[0], VersionCheck::updatePage());
    QVERIFY(!t.versionCheck.isRunning());
}

void VersionTest::refusedConnection_showsErrorAndOpensNothing() {
    TestProgram t;
    t.start();
    // Nothing listens on this port any more, so the connection is refused.
    const quint16 port = closedPort();
    QVERIFY(port != 0);
    t.versionCheck.setServer(QStringLiteral("127.0.0.1"), port);

    t.form1().AdvGlowButton14Click();
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    QCOMPARE(t.dialogs.last(), failure);
    QVERIFY(t.urlOpener.opened.empty());
}

void VersionTest::silentServer_showsErrorAfterTimeLimit() {
    LocalServer server(LocalServer::Mode::Silent);
    TestProgram t;
    t.start();
    VersionCheck& check = t.versionCheck;
    check.setServer(QStringLiteral("127.0.0.1"), server.port());
    // The limits are shortened so that the silent server's timeout comes well within
    // QTRY_COMPARE's default five-second wait.
    check.setTimeLimits(std::chrono::milliseconds(200), std::chrono::milliseconds(400));

    t.form1().AdvGlowButton14Click();
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.last(), failure);
    // Exactly one request reached the server, so the check did not try again.
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(t.urlOpener.opened.empty());
}

void VersionTest::request_isHttp10GetWithAcceptAndAgent() {
    LocalServer server(LocalServer::Mode::Reply, "HTTP/1.0 200 OK\r\n\r\n203");
    TestProgram t;
    t.start();
    t.versionCheck.setServer(QStringLiteral("127.0.0.1"), server.port());

    t.form1().AdvGlowButton14Click();
    QTRY_COMPARE(server.requests.size(), 1);
    // Splitting on '\n' leaves the '\r' at the end of each line, hence the "\r" in the expected
    // strings.
    const QList<QByteArray> lines = server.requests[0].split('\n');
    QCOMPARE(lines[0], QByteArray("GET /software/SVversion.txt HTTP/1.0\r"));
    QVERIFY(lines.contains("Accept: */*\r"));
    QVERIFY(lines.contains("User-Agent: UtilMind HTTPGet\r"));
    QVERIFY(lines.contains("Pragma: no-cache\r"));
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(1));
}

void VersionTest::twoQuickPresses_fetchOnceAndShowOneMessage() {
    LocalServer server(LocalServer::Mode::Reply, "HTTP/1.0 200 OK\r\n\r\n202");
    TestProgram t;
    t.start();
    t.versionCheck.setServer(QStringLiteral("127.0.0.1"), server.port());

    child<QPushButton>(t.form1(), "AdvGlowButton14")->click();
    // This second press comes while the first fetch is still running.
    child<QPushButton>(t.form1(), "AdvGlowButton14")->click();
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(1));
    // Idle again with one request served: no second answer can follow.
    QVERIFY(!t.versionCheck.isRunning());
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(t.urlOpener.opened.size(), size_t(1));

    // Nothing is kept: the next press asks the server again.
    child<QPushButton>(t.form1(), "AdvGlowButton14")->click();
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(2));
    QCOMPARE(server.requests.size(), 2);
}

void VersionTest::quittingDuringFetch_abortsWithoutHangingOrMessage() {
    LocalServer server(LocalServer::Mode::Silent);
    // Held in a unique_ptr so the program can be destroyed while the fetch still waits on the
    // silent server.
    auto t = std::make_unique<TestProgram>();
    t->start();
    t->versionCheck.setServer(QStringLiteral("127.0.0.1"), server.port());
    t->form1().AdvGlowButton14Click();
    QTRY_COMPARE(server.requests.size(), 1);
    // No message may appear before quitting.
    QVERIFY(t->dialogs.messages.empty());

    t.reset();
    // The worker gave up its connection instead of being left waiting on the server.
    QTRY_VERIFY(server.sockets[0] && server.sockets[0]->state() == QAbstractSocket::UnconnectedState);
}

// A worker thread that cannot be started gives the error message, and the next press checks again.
void VersionTest::threadNotStarted_showsErrorAndCheckStaysUsable() {
    LocalServer server(LocalServer::Mode::Reply, "HTTP/1.0 200 OK\r\n\r\n203");
    TestProgram t;
    t.start();
    VersionCheck& check = t.versionCheck;
    check.setServer(QStringLiteral("127.0.0.1"), server.port());
    // Every thread start fails with system_error, as it would when the system cannot create a
    // thread.
    check.setThreadStarter([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });

    child<QPushButton>(t.form1(), "AdvGlowButton14")->click();
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("error"));
    QCOMPARE(t.dialogs.last(), failure);
    QVERIFY(!check.isRunning());
    QVERIFY(t.urlOpener.opened.empty());

    // With the starter emptied, the next press reaches the server.
    check.setThreadStarter({});
    child<QPushButton>(t.form1(), "AdvGlowButton14")->click();
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(2));
    QCOMPARE(t.dialogs.last(), latest);
    // One request in all, so the failed press never reached the server.
    QCOMPARE(server.requests.size(), 1);
}

// A look-up that does not return fails the check at its time limit; the next press checks again, and the
// abandoned worker, once its look-up returns, asks no server.
void VersionTest::hangingLookUp_failsAtTheTimeLimitAndCheckStaysUsable() {
    LocalServer server(LocalServer::Mode::Reply, "HTTP/1.0 200 OK\r\n\r\n203");
    TestProgram t;
    t.start();
    VersionCheck& check = t.versionCheck;
    // A name rather than an address is given, so the resolver set below is asked.
    check.setServer(QStringLiteral("version.test"), server.port());
    check.setTimeLimits(std::chrono::milliseconds(200), std::chrono::milliseconds(400));
    const auto lookUp = std::make_shared<HangingLookUp>();
    check.setResolver(hangingResolver(lookUp));

    child<QPushButton>(t.form1(), "AdvGlowButton14")->click();
    // Waits until the worker is blocked in the look-up before waiting for the time limit.
    QTRY_VERIFY(lookUp->entered);
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(1));
    QCOMPARE(t.dialogs.last(), failure);
    QVERIFY(!check.isRunning());

    // This resolver answers at once for the second press, while the first worker stays blocked in
    // the old one.
    check.setResolver([](const QString&) { return QStringList{QStringLiteral("127.0.0.1")}; });
    child<QPushButton>(t.form1(), "AdvGlowButton14")->click();
    QTRY_COMPARE(t.dialogs.messages.size(), size_t(2));
    QCOMPARE(t.dialogs.last(), latest);
    // Lets the abandoned look-up return, then gives its worker 300 ms in which it would reach the
    // server if it were going to.
    lookUp->release();
    QTRY_VERIFY(lookUp->returned);
    QTest::qWait(300);
    // Still one request and two messages, so the late worker neither asked the server nor showed a
    // message.
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(t.dialogs.messages.size(), size_t(2));
}

// Quitting while the look-up hangs neither waits for it nor leaves a worker that later enters libcurl.
void VersionTest::quittingDuringHangingLookUp_returnsAtOnceAndNeverEntersCurl() {
    LocalServer server(LocalServer::Mode::Reply, "HTTP/1.0 200 OK\r\n\r\n203");
    const auto lookUp = std::make_shared<HangingLookUp>();
    auto t = std::make_unique<TestProgram>();
    t->start();
    VersionCheck& check = t->versionCheck;
    check.setServer(QStringLiteral("version.test"), server.port());
    check.setResolver(hangingResolver(lookUp));
    t->form1().AdvGlowButton14Click();
    QTRY_VERIFY(lookUp->entered);

    // Destroying the program must not wait for the blocked look-up and has to finish in under a
    // second.
    QElapsedTimer quitting;
    quitting.start();
    t.reset();
    QVERIFY2(quitting.elapsed() < 1000, qPrintable(QString::number(quitting.elapsed())));

    // The look-up returns only after the program is gone, and no request may reach the server
    // after that.
    lookUp->release();
    QTRY_VERIFY(lookUp->returned);
    QTest::qWait(300);
    QVERIFY(server.requests.isEmpty());
}

// The window's prompt fetches through what it is given: one fetch per press while none runs, and the outcome
// decides the message.
void VersionTest::prompt_asksTheFetcherPassedInAndAnswersOnItsOutcome() {
    FakeFetcher fetcher;
    RecordingDialogs dialogs;
    RecordingUrlOpener opener;
    // The lambda gives 203, so an answer of 203 counts as the latest version. The fetcher, dialogs
    // and url opener are passed in, so no network is used.
    VersionPrompt prompt([] { return 203; }, fetcher, dialogs, opener);
    prompt.AdvGlowButton14Click();
    // A press while the fetch runs starts nothing.
    prompt.AdvGlowButton14Click();
    QCOMPARE(fetcher.started, 1);
    fetcher.answer(QStringLiteral("203"));
    QCOMPARE(dialogs.texts(), QStringList{latest});
    prompt.AdvGlowButton14Click();
    // 204 is above 203, so the newer message shows and one page opens.
    fetcher.answer(QStringLiteral("204"));
    QCOMPARE(dialogs.last(), newer);
    QCOMPARE(opener.opened.size(), size_t(1));
    prompt.AdvGlowButton14Click();
    fetcher.fail();
    QCOMPARE(dialogs.last(), failure);
    // Three fetches for four presses, because the second press came during the first fetch.
    QCOMPARE(fetcher.started, 3);
}

QTEST_MAIN(VersionTest)
#include "tst_version.moc"
