#include "widgets/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTranslator>
#include <algorithm>

namespace {

constexpr qsizetype kLongestLine = 300;
constexpr qsizetype kMostLines = 20;

// `line` shortened in its middle to about kLongestLine characters, never splitting a surrogate pair.
QString shortened(const QString& line) {
    qsizetype head = kLongestLine * 2 / 3;
    qsizetype tail = kLongestLine / 3;
    if (line.at(head - 1).isHighSurrogate())
        --head;
    if (line.at(line.size() - tail).isLowSurrogate())
        --tail;
    return line.left(head) + QChar(0x2026) + line.right(tail);
}

QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), QString(), buttons, QApplication::activeWindow());
    // A box grows to half the screen (at most 500 pixels) before it wraps its text, and cannot wrap a plain text
    // where the text allows no line break: a run wider than what its label then gets is shortened.
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int widest = std::min(screen ? screen->availableGeometry().width() / 2 : 500, 500) - 120;
    box.setText(shownMessageText(text, box.fontMetrics(), widest));
    box.setObjectName(QStringLiteral("MessageBox"));
    // Messages quote what the user typed (names of accounts, categories, recurring expenses): never markup.
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The texts of the standard buttons in Swedish. Qt draws them from the context QPlatformTheme, which the Swedish
// catalogue Debian ships with Qt 6 (qt_sv.qm) does not cover.
class StandardButtonTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override {
        static const QHash<QByteArray, QString> texts{
            {"OK", QStringLiteral("OK")},
            {"Save", QStringLiteral("Spara")},
            {"Save All", QStringLiteral("Spara alla")},
            {"Open", QStringLiteral("Öppna")},
            {"&Yes", QStringLiteral("&Ja")},
            {"Yes to &All", QStringLiteral("Ja till &alla")},
            {"&No", QStringLiteral("&Nej")},
            {"N&o to All", QStringLiteral("N&ej till alla")},
            {"Abort", QStringLiteral("Avbryt")},
            {"Retry", QStringLiteral("Försök igen")},
            {"Ignore", QStringLiteral("Ignorera")},
            {"Close", QStringLiteral("Stäng")},
            {"Cancel", QStringLiteral("Avbryt")},
            {"Discard", QStringLiteral("Förkasta")},
            {"Help", QStringLiteral("Hjälp")},
            {"Apply", QStringLiteral("Verkställ")},
            {"Reset", QStringLiteral("Återställ")},
            {"Restore Defaults", QStringLiteral("Återställ standardvärden")},
            {"Don't Save", QStringLiteral("Spara inte")},
            {"Close without Saving", QStringLiteral("Stäng utan att spara")},
        };
        if (qstrcmp(context, "QPlatformTheme") != 0)
            return {};
        return texts.value(QByteArray(sourceText));
    }
};

} // namespace

QString shownMessageText(const QString& text, const QFontMetrics& metrics, int widest) {
    QString joined = text;
    joined.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    joined.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = joined.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.size() > kLongestLine)
            line = shortened(line);
        // The runs between the places a line may break (spaces, after a slash, between wide characters).
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
        QString fitted;
        qsizetype start = 0;
        while (breaks.toNextBoundary() != -1) {
            const QString run = line.mid(start, breaks.position() - start);
            fitted += metrics.horizontalAdvance(run) > widest ? metrics.elidedText(run, Qt::ElideMiddle, widest) : run;
            start = breaks.position();
        }
        line = fitted;
    }
    if (lines.size() > kMostLines)
        lines = lines.mid(0, kMostLines - 5) + QStringList{QString(QChar(0x2026))} + lines.mid(lines.size() - 4);
    return lines.join(QLatin1Char('\n'));
}

void useSwedishQtTexts(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    auto* catalogue = new QTranslator(&app);
    if (catalogue->load(swedish, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
        catalogue->load(swedish, QStringLiteral("qt"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(catalogue);
    // Searched before the catalogue, which may one day carry these texts itself.
    QCoreApplication::installTranslator(new StandardButtonTexts(&app));
}

void MessageBoxDialogs::warning(const QString& text) {
    show(QMessageBox::Warning, text, QMessageBox::Ok);
}

bool MessageBoxDialogs::question(const QString& text) {
    return show(QMessageBox::Information, text, QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
}

void MessageBoxDialogs::information(const QString& text) {
    show(QMessageBox::Information, text, QMessageBox::Ok);
}

void MessageBoxDialogs::error(const QString& text) {
    show(QMessageBox::Critical, text, QMessageBox::Ok);
}

QString MessageBoxDialogs::saveFilePath(const QString& caption, const QString& proposedName, const QString& filter) {
    if (m_saveFolder.isEmpty() || !QFileInfo(m_saveFolder).isDir())
        m_saveFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (m_saveFolder.isEmpty() || !QFileInfo(m_saveFolder).isDir())
        m_saveFolder = QDir::homePath();
    QFileDialog dialog(QApplication::activeWindow(), caption, m_saveFolder, filter);
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QFileInfo(proposedName).suffix());
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString path = dialog.selectedFiles().constFirst();
    m_saveFolder = QFileInfo(path).absolutePath();
    return path;
}
