#pragma once

#include "update/VersionFetcher.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class QTimer;

// Fetches the version file from the maker's web server, one fetch at a time, on a worker thread of its own.
// The outcome arrives on the thread this object lives in: doneString with the body text when the server sent at
// least one byte (whatever the HTTP status), otherwise failed. A fetch that has not ended within its total time
// limit fails, and the check can be used again at once.
//
// The worker looks the server's name up itself, before libcurl is used, and hands libcurl the addresses: a name
// look-up cannot be aborted, but libcurl can. So a fetch given up (by the time limit or by destroying this
// object) waits at most a moment for libcurl to return, and a worker still inside a look-up is left behind: it
// never enters libcurl afterwards and never touches this object. No thread is inside libcurl when the program's
// statics are destroyed.
class VersionCheck final : public VersionFetcher {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VersionCheck)
public:
    static constexpr const char* versionPath = "/software/SVversion.txt";
    static constexpr const char* agent = "UtilMind HTTPGet";

    // Numeric addresses of a host name; runs on the worker thread. Empty: the name is not known.
    using Resolver = std::function<QStringList(const QString& host)>;
    // Starts a thread running `work`, throwing std::system_error when it cannot (as std::thread does).
    using ThreadStarter = std::function<std::thread(std::function<void()> work)>;

    explicit VersionCheck(QObject* parent = nullptr);
    ~VersionCheck() override;

    // The server asked, port 80 of the maker's host unless changed.
    void setServer(const QString& host, quint16 port);
    QString url() const;
    // The web page to open when a newer version exists.
    static QUrl updatePage();

    // Limits for making the connection and for the whole fetch, name look-up included; past either it fails.
    void setTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds total);

    // The system's name look-up and std::thread unless replaced (tests replace them).
    void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }
    void setThreadStarter(ThreadStarter starter) { m_startThread = std::move(starter); }

    // When no worker thread can be started the fetch fails at once, with the same outcome as a failed download.
    bool start() override;
    bool isRunning() const override { return m_fetch != nullptr; }

private:
    struct Fetch;
    struct Outcome;
    struct Request;
    static void run(const std::shared_ptr<Fetch>& fetch, const Request& request, VersionCheck* receiver);
    void finish(quint64 id, const Outcome& outcome);
    // Stops waiting for the running fetch: its worker is joined, or left behind in a name look-up.
    void abandon();

    QString m_host;
    quint16 m_port = 80;
    std::chrono::milliseconds m_connectLimit{10000};
    std::chrono::milliseconds m_totalLimit{30000};
    Resolver m_resolver;
    ThreadStarter m_startThread;
    std::shared_ptr<Fetch> m_fetch; // present while a fetch runs
    std::thread m_worker;
    QTimer* m_deadline = nullptr;
};
