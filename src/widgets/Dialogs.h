#pragma once

#include <QString>

class QCoreApplication;
class QFontMetrics;

// Messages to the user: one small service every window uses, so that tests can record the texts and answer the
// questions.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void warning(const QString& text) = 0;     // warning icon, OK
    virtual bool question(const QString& text) = 0;    // information icon, Yes / Cancel; true on Yes
    virtual void information(const QString& text) = 0; // information icon, OK
    virtual void error(const QString& text) = 0;       // error icon, OK
    // Where to save a file the program writes (an export, a PDF): the desktop's save dialog proposing
    // `proposedName` ("Rapport 2026.pdf"), which asks before it replaces a file. `filter` is a Qt name filter
    // ("PDF-filer (*.pdf)"). Empty when the user cancelled.
    virtual QString saveFilePath(const QString& caption, const QString& proposedName, const QString& filter) = 0;
};

// Shows each message in a QMessageBox over the active window.
class MessageBoxDialogs final : public Dialogs {
public:
    void warning(const QString& text) override;
    bool question(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;
    // Starts in the documents folder, then in the folder saved to last; a name typed without the proposed
    // name's extension gets it.
    QString saveFilePath(const QString& caption, const QString& proposedName, const QString& filter) override;

private:
    QString m_saveFolder;
};

// A message as its box shows it: a lone carriage return (how some messages join their two lines) breaks the
// line, and a text of too many lines, a line of too many characters or a run without a place to break that is
// wider than `widest` pixels (measured with `metrics`) is shortened in its middle with "…". Only the box shows it
// so; the text itself is unchanged.
QString shownMessageText(const QString& text, const QFontMetrics& metrics, int widest);

// Qt's own texts (the buttons of message boxes and other dialogs) in Swedish, whatever the system's language:
// Qt's Swedish catalogue (Debian qt6-translations-l10n) where installed, and the standard buttons' texts.
void useSwedishQtTexts(QCoreApplication& app);
