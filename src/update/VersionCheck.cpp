#include "update/VersionCheck.h"

#include "update/VersionBody.h"

#include <QByteArray>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <curl/curl.h>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <sys/socket.h>
#include <system_error>

// What the worker and the object share. The worker keeps it alive past the object when it is left behind.
struct VersionCheck::Fetch {
    enum class Phase { LookingUp, InCurl, Ending };

    explicit Fetch(quint64 number) : id(number) {}

    const quint64 id; // tells a late outcome of an abandoned fetch from the running one's
    std::mutex mutex;
    std::condition_variable changed;
    bool receiverAlive = true;      // under mutex: the worker may post its outcome to the object
    Phase phase = Phase::LookingUp; // under mutex
    std::atomic<bool> abort{false};
};

struct VersionCheck::Outcome {
    std::optional<QString> text; // nothing: the fetch failed
};

struct VersionCheck::Request {
    std::string url;
    QString host;
    quint16 port = 80;
    std::chrono::milliseconds connectLimit;
    std::chrono::milliseconds totalLimit;
    Resolver resolver;
};

namespace {

// libcurl's global set-up is not thread-safe; it runs once, on the thread that makes the first checker.
bool curlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

size_t receive(char* data, size_t size, size_t count, void* userData) {
    auto* body = static_cast<QByteArray*>(userData);
    const size_t length = size * count;
    const auto keep = static_cast<size_t>(update::bytesToKeep(body->size(), static_cast<qsizetype>(length)));
    body->append(data, static_cast<qsizetype>(keep));
    return keep; // less than offered ends the transfer: the rest cannot change the answer
}

QStringList lookUp(const QString& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0)
        return {};
    QStringList addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[NI_MAXHOST] = {};
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        const QString address = QString::fromLatin1(text);
        if (!addresses.contains(address))
            addresses << address;
    }
    freeaddrinfo(found);
    return addresses;
}

// The fetch through libcurl, to the addresses already looked up; ends within a tenth of a second of `abort`.
std::optional<QString> download(const std::string& url, const QString& host, quint16 port, const QStringList& addresses,
                                std::chrono::milliseconds connectLimit, std::chrono::milliseconds totalLimit,
                                const std::atomic<bool>& abort) {
    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!curl || !multi) {
        curl_easy_cleanup(curl);
        curl_multi_cleanup(multi);
        return std::nullopt;
    }
    curl_slist* headers = nullptr;
    // The Accept line and the no-cache lines keep every proxy and cache on the way from answering.
    for (const char* line : {"Accept: */*", "Cache-Control: no-cache", "Pragma: no-cache"})
        if (curl_slist* more = curl_slist_append(headers, line))
            headers = more;
    QStringList bracketed;
    for (const QString& address : addresses)
        bracketed << (address.contains(u':') ? u'[' + address + u']' : address);
    const QByteArray resolved = QStringLiteral("%1:%2:%3").arg(host).arg(port).arg(bracketed.join(u',')).toUtf8();
    curl_slist* resolve = curl_slist_append(nullptr, resolved.constData());
    QByteArray body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, VersionCheck::agent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A proxy's name libcurl looks up itself is not waited for when the fetch is given up.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectLimit.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(totalLimit.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_multi_add_handle(multi, curl);
    int running = 1;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (running > 0 && !abort) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running > 0)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    curl_slist_free_all(resolve);
    if (abort)
        return std::nullopt;
    return update::bodyText(body, result == CURLE_OK);
}

} // namespace

VersionCheck::VersionCheck(QObject* parent)
    : VersionFetcher(parent), m_host(QStringLiteral(SLANTVIS_UPDATE_HOST)), m_deadline(new QTimer(this)) {
    setObjectName(QStringLiteral("HTTPGetstring"));
    curlReady();
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_fetch)
            return;
        abandon();
        emit failed();
    });
}

VersionCheck::~VersionCheck() {
    if (m_fetch)
        abandon();
}

void VersionCheck::setServer(const QString& host, quint16 port) {
    m_host = host;
    m_port = port;
}

QString VersionCheck::url() const {
    return QStringLiteral("http://%1:%2%3").arg(m_host).arg(m_port).arg(QLatin1String(versionPath));
}

QUrl VersionCheck::updatePage() {
    return QUrl::fromUserInput(QStringLiteral(SLANTVIS_UPDATE_PAGE));
}

void VersionCheck::setTimeLimits(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    m_connectLimit = connect;
    m_totalLimit = total;
}

bool VersionCheck::start() {
    if (m_fetch)
        return false;
    static std::atomic<quint64> fetches{0};
    auto fetch = std::make_shared<Fetch>(++fetches);
    Request request{url().toStdString(), m_host,       m_port,
                    m_connectLimit,      m_totalLimit, m_resolver ? m_resolver : Resolver(lookUp)};
    std::function<void()> work = [fetch, request = std::move(request), this] { run(fetch, request, this); };
    try {
        m_worker = m_startThread ? m_startThread(std::move(work)) : std::thread(std::move(work));
    } catch (const std::system_error&) {
        // Told like any failed fetch, after the press has been handled; the next press tries again.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(); }, Qt::QueuedConnection);
        return true;
    }
    m_fetch = std::move(fetch);
    // A little past libcurl's own limit, which normally ends a fetch first; this one also bounds the look-up.
    m_deadline->start(m_totalLimit + std::chrono::milliseconds(500));
    return true;
}

void VersionCheck::run(const std::shared_ptr<Fetch>& fetch, const Request& request, VersionCheck* receiver) {
    // The look-up may take long and cannot be aborted; libcurl is only entered after it, and only when the
    // fetch has not been given up meanwhile.
    const QStringList addresses = request.resolver(request.host);
    Outcome outcome;
    bool transfer = false;
    {
        std::lock_guard lock(fetch->mutex);
        transfer = !fetch->abort && !addresses.isEmpty() && curlReady();
        fetch->phase = transfer ? Fetch::Phase::InCurl : Fetch::Phase::Ending;
        fetch->changed.notify_all();
    }
    if (transfer) {
        outcome.text = download(request.url, request.host, request.port, addresses, request.connectLimit,
                                request.totalLimit, fetch->abort);
        std::lock_guard lock(fetch->mutex);
        fetch->phase = Fetch::Phase::Ending;
        fetch->changed.notify_all();
    }
    std::lock_guard lock(fetch->mutex);
    if (fetch->receiverAlive) {
        const quint64 id = fetch->id;
        QMetaObject::invokeMethod(
            receiver, [receiver, id, outcome] { receiver->finish(id, outcome); }, Qt::QueuedConnection);
    }
}

void VersionCheck::finish(quint64 id, const Outcome& outcome) {
    if (!m_fetch || m_fetch->id != id)
        return; // a fetch given up already
    m_deadline->stop();
    if (m_worker.joinable())
        m_worker.join(); // it has posted this call as its last act
    m_fetch.reset();
    if (outcome.text)
        emit doneString(*outcome.text);
    else
        emit failed();
}

void VersionCheck::abandon() {
    m_deadline->stop();
    const std::shared_ptr<Fetch> fetch = std::move(m_fetch);
    bool lookingUp = false;
    {
        std::unique_lock lock(fetch->mutex);
        fetch->receiverAlive = false;
        fetch->abort = true;
        // Inside libcurl the abort is seen within a tenth of a second.
        fetch->changed.wait(lock, [&] { return fetch->phase != Fetch::Phase::InCurl; });
        lookingUp = fetch->phase == Fetch::Phase::LookingUp;
    }
    if (!m_worker.joinable())
        return;
    if (lookingUp)
        m_worker.detach(); // it will see the abort when the look-up returns, and end without libcurl
    else
        m_worker.join();
}
