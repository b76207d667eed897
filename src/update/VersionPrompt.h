#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

class Dialogs;
class VersionFetcher;

// The desktop's open action on a web address; tests pass one that records the address.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const QUrl& url);
};

// "Ny version ?": asks the maker's server for the newest version number and tells the user; when there is a
// newer one, the maker's web page is opened.
class VersionPrompt final : public QObject {
    Q_OBJECT
public:
    // `ownVersion` gives the program's version number, set at start-up; `fetcher` asks the maker's server.
    VersionPrompt(std::function<int()> ownVersion, VersionFetcher& fetcher, Dialogs& dialogs, UrlOpener& urlOpener,
                  QObject* parent = nullptr);

    void AdvGlowButton14Click();
    void HTTPGetstringDoneString(const QString& text);
    void HTTPGetstringError();

private:
    std::function<int()> m_ownVersion;
    VersionFetcher& m_fetcher;
    Dialogs& m_dialogs;
    UrlOpener& m_urlOpener;
};
