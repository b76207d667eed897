/*
 * Turns the button press into a fetch and the fetch's outcome into a message. The constructor
 * wires the fetcher's doneString and failed signals through connectGuarded, and the button only
 * starts the fetcher. The answer is compared with the program's own version number, read when the
 * answer arrives. A match reports that the user has the newest version; anything else says so and
 * opens the update page through the UrlOpener.
 */
#include "update/VersionPrompt.h"

#include "update/VersionCheck.h"
#include "widgets/Guarded.h"

#include <QDesktopServices>

void UrlOpener::open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

VersionPrompt::VersionPrompt(std::function<int()> ownVersion, VersionFetcher& fetcher, Dialogs& dialogs,
                             UrlOpener& urlOpener, QObject* parent)
    : QObject(parent), m_ownVersion(std::move(ownVersion)), m_fetcher(fetcher), m_dialogs(dialogs),
      m_urlOpener(urlOpener) {
    connectGuarded(&m_fetcher, &VersionFetcher::doneString, this, m_dialogs,
                   [this](const QString& text) { HTTPGetstringDoneString(text); });
    connectGuarded(&m_fetcher, &VersionFetcher::failed, this, m_dialogs, [this] { HTTPGetstringError(); });
}

void VersionPrompt::AdvGlowButton14Click() {
    m_fetcher.start(); // a press while a fetch runs does nothing
}

void VersionPrompt::HTTPGetstringDoneString(const QString& text) {
    // The whole text, untrimmed: anything but our own number counts as a newer version.
    if (text == QString::number(m_ownVersion())) {
        m_dialogs.information(QStringLiteral("Ni har den senaste versionen av Slantvis."));
        return;
    }
    m_dialogs.information(QStringLiteral("Finns ny version av Slantvis.") + QChar(u'\r') +
                          QStringLiteral("Öppnar sidan där uppdateringen kan hämtas."));
    // The page is opened after the message call returns, and only in the not-equal case.
    m_urlOpener.open(VersionCheck::updatePage());
}

void VersionPrompt::HTTPGetstringError() {
    m_dialogs.error(QStringLiteral("Ett fel inträffade, försök igen senare."));
}
