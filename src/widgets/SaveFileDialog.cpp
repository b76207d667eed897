/*
 * Shows the Qt save dialog and remembers the folder of each saved path for the next call. When no
 * remembered folder exists, it falls back to the documents folder and then to the home folder.
 */
#include "widgets/SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QString DesktopSaveFileDialog::chooseSavePath(QWidget* parent, const QString& caption, const QString& proposedName,
                                              const QString& filter) {
    // A remembered folder that has since been removed also falls back.
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        m_folder = QDir::homePath();
    QFileDialog dialog(parent, caption, QDir(m_folder).filePath(proposedName), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // For example, "Rapport 2026.pdf" gives "pdf", so a typed name "Maj" becomes "Maj.pdf".
    dialog.setDefaultSuffix(QFileInfo(proposedName).suffix());
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    // The folder is remembered only after a save is accepted; a cancel keeps the earlier folder.
    m_folder = QFileInfo(path).absolutePath();
    return path;
}
