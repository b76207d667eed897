/*
 * A fixed-size modal window, centred on the primary screen, stands in for the main window while it
 * is open. Every close goes through done, which runs FormClose while the window is still visible,
 * and by default FormClose shows the main window again.
 */
#include "widgets/SecondaryWindow.h"

#include "widgets/Guarded.h"

#include <QGuiApplication>
#include <QScreen>

SecondaryWindow::SecondaryWindow(QWidget& mainWindow, Dialogs& dialogs, const QString& className,
                                 const QString& caption, QSize outerSize)
    : QDialog(nullptr), m_mainWindow(mainWindow), m_dialogs(dialogs) {
    setObjectName(className);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The outer size of the design, less a title bar of about 30 pixels and borders.
    setFixedSize(outerSize.width() - 8, outerSize.height() - 30);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SecondaryWindow::showModalFromMain() {
    // A second call while the window is open returns at once, so exec is never nested.
    if (isVisible())
        return;
    m_mainWindow.hide();
    exec();
}

void SecondaryWindow::FormClose() {
    m_mainWindow.show();
}

void SecondaryWindow::done(int result) {
    // The visibility check means FormClose runs once per close; a later done on the hidden window
    // skips it.
    if (isVisible())
        guarded(m_dialogs, [this] { FormClose(); });
    QDialog::done(result);
}
