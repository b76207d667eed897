#pragma once

#include <QString>

class QWidget;

// Where the user saves a file the program writes (an export, a PDF). The program asks with the desktop's save
// dialog; tests answer with a path of their own and see what was proposed.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // Asks for the path to save to, proposing the file name `proposedName` ("Rapport 2026.pdf") in the folder
    // saved to last. `filter` is a Qt name filter ("PDF-filer (*.pdf)"). Empty when the user cancelled.
    virtual QString chooseSavePath(QWidget* parent, const QString& caption, const QString& proposedName,
                                   const QString& filter) = 0;
};

// The desktop's save dialog, which asks before it replaces a file. It starts in the documents folder and then
// in the folder saved to last; a name typed without the proposed name's extension gets it.
class DesktopSaveFileDialog final : public SaveFileDialog {
public:
    QString chooseSavePath(QWidget* parent, const QString& caption, const QString& proposedName,
                           const QString& filter) override;

private:
    QString m_folder;
};
