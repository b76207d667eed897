/*
 * saveAs asks Dialogs for a path, using a caption and file filter that match the kind, and then
 * runs the caller's writer while an RAII guard holds a busy cursor. commandText and monthName
 * supply fixed texts.
 */
#include "widgets/Saving.h"

#include "widgets/Dialogs.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStringList>

namespace saving {

namespace {

// Keeps the busy cursor while a file is written, also when the writing throws.
class BusyCursor final {
public:
    // The override cursors form a stack: each guard pushes one cursor and pops one, so nested
    // guards restore correctly.
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is not allowed, because a copy would pop the cursor a second time.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

QString commandText(Kind kind) {
    return kind == Kind::Csv ? QStringLiteral("Exportera till CSV…") : QStringLiteral("Spara som PDF…");
}

QString monthName(int month) {
    static const QStringList names{QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Mars"),
                                   QStringLiteral("April"),   QStringLiteral("Maj"),      QStringLiteral("Juni"),
                                   QStringLiteral("Juli"),    QStringLiteral("Augusti"),  QStringLiteral("September"),
                                   QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("December")};
    // value() returns an empty string out of range, so both 0 and 13 give "".
    return names.value(month - 1);
}

bool saveAs(Dialogs& dialogs, Kind kind, const QString& proposedName,
            const std::function<void(const QString& path)>& write) {
    const bool csv = kind == Kind::Csv;
    const QString path =
        dialogs.saveFilePath(csv ? QStringLiteral("Exportera till CSV") : QStringLiteral("Spara som PDF"), proposedName,
                             csv ? QStringLiteral("CSV-filer (*.csv)") : QStringLiteral("PDF-filer (*.pdf)"));
    // On cancel the writer is not run and no cursor is set.
    if (path.isEmpty())
        return false;
    // The cursor appears only after the dialog has closed. It is popped when saveAs returns, and
    // also when write throws, in which case the exception goes on to the caller.
    const BusyCursor busy;
    write(path);
    return true;
}

} // namespace saving
