#pragma once

#include <QObject>
#include <QString>

// Asks the maker's web server for the newest version number, one request at a time, without blocking. The answer
// arrives on the thread the fetcher lives in: doneString with the body's text when the server sent one (whatever
// the HTTP status), otherwise failed. The program's fetcher is VersionCheck; tests pass their own.
class VersionFetcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a fetch and returns at once; false, and nothing happens, while one is still running.
    virtual bool start() = 0;
    virtual bool isRunning() const = 0;

signals:
    void doneString(const QString& text);
    void failed();
};
