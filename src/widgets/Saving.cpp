#include "widgets/Saving.h"

#include "widgets/SaveFileDialog.h"

#include <QCursor>
#include <QGuiApplication>

namespace saving {

namespace {

// Keeps the busy cursor while a file is written, also when the writing throws.
class BusyCursor final {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

QString commandText(Kind kind) {
    return kind == Kind::Csv ? QStringLiteral("Exportera till CSV…") : QStringLiteral("Spara som PDF…");
}

bool saveAs(QWidget* parent, SaveFileDialog& dialog, Kind kind, const QString& proposedName,
            const std::function<void(const QString& path)>& write) {
    const bool csv = kind == Kind::Csv;
    const QString path = dialog.chooseSavePath(parent, csv ? QStringLiteral("Exportera till CSV") : QStringLiteral("Spara som PDF"),
                                               proposedName,
                                               csv ? QStringLiteral("CSV-filer (*.csv)") : QStringLiteral("PDF-filer (*.pdf)"));
    if (path.isEmpty())
        return false;
    const BusyCursor busy;
    write(path);
    return true;
}

} // namespace saving
