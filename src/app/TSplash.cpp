/*
 * Shows the start-up splash: an aqua dialog with no buttons in its title bar, with a banknote
 * picture drawn at run time and three labels for the name, the version and the maker. A timer
 * started in the constructor closes the dialog, and so does a click on its bare background.
 * showModal runs a local event loop, and hideEvent ends it, so both ways of closing end the modal
 * wait.
 */
#include "app/TSplash.h"

#include "ledger/Version.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// A bundle of banknotes, drawn rather than shipped.
QPixmap banknotes() {
    // The picture has the size of the Image1 label and is filled with the window's own aqua, so
    // the corners outside the notes blend into the dialog.
    QPixmap picture(209, 145);
    picture.fill(QColor(0x00, 0xFF, 0xFF));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor notes[] = {QColor(0x6F, 0x9E, 0x6B), QColor(0x8C, 0xB8, 0x7A), QColor(0xA7, 0xCF, 0x8E)};
    for (int i = 0; i < 3; ++i) {
        painter.save();
        // Each note is turned about the point (104, 72), close to the picture's middle; the angles
        // are -12, -2 and 8 degrees for i = 0, 1 and 2, and later notes are drawn over earlier
        // ones.
        painter.translate(104, 72);
        painter.rotate(-12 + i * 10);
        // The rectangle is centred on the turned origin, so the note stays centred whatever its
        // angle.
        const QRectF note(-80, -40, 160, 80);
        painter.setPen(QPen(QColor(0x2E, 0x5A, 0x2C), 2));
        painter.setBrush(notes[i]);
        painter.drawRoundedRect(note, 6, 6);
        painter.drawEllipse(QPointF(0, 0), 22, 22);
        painter.setFont(QFont(QStringLiteral("Serif"), 14, QFont::Bold));
        // The value 100 appears twice, at the top left and at the bottom right of each note, inset
        // 8 by 4 pixels from the edge.
        painter.drawText(note.adjusted(8, 4, -8, -4), Qt::AlignTop | Qt::AlignLeft, QStringLiteral("100"));
        painter.drawText(note.adjusted(8, 4, -8, -4), Qt::AlignBottom | Qt::AlignRight, QStringLiteral("100"));
        painter.restore();
    }
    return picture;
}

QLabel* text(QWidget* parent, const QString& name, const QString& value, int pixelSize, QRect geometry) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(name);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setGeometry(geometry);
    // A transparent background lets the aqua of the dialog show behind each text.
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    return label;
}

} // namespace

// A fixed single-line border with the caption in its title bar and no buttons there (no system menu, no close box).
TSplash::TSplash(int milliseconds) : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TSplash"));
    setWindowTitle(QStringLiteral("Grenlunda"));
    setFixedSize(354, 143);
    setStyleSheet(QStringLiteral("TSplash { background: #00FFFF; }"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // The background colour is set both in the style sheet and in the palette used by
    // autoFillBackground.
    palette.setColor(QPalette::Window, QColor(0x00, 0xFF, 0xFF));
    setPalette(palette);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(0, 0, 209, 145);
    image->setScaledContents(true);
    image->setPixmap(banknotes());
    text(this, QStringLiteral("Label1"), QStringLiteral("Slantvis"), 24, QRect(216, 16, 136, 32));
    text(this, QStringLiteral("Label2"), QStringLiteral("Version ") + QLatin1String(ledger::kVersionText), 13,
         QRect(216, 56, 136, 20));
    // The three dots are a placeholder that FormCreate replaces with the maker's text.
    text(this, QStringLiteral("Label4"), QStringLiteral("..."), 16, QRect(216, 96, 136, 24));

    // The timer starts here, and WindowFlow creates the splash before it shows it, so the time
    // spent creating the other windows counts against the interval.
    Timer1 = new QTimer(this);
    Timer1->setInterval(milliseconds);
    connect(Timer1, &QTimer::timeout, this, &TSplash::Timer1Timer);
    Timer1->start();
    FormCreate();
}

void TSplash::showModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    // The timer may already have closed it while it came up.
    if (!isVisible())
        return;
    // m_loop is set only while the loop runs and is cleared afterwards, so a hide that comes later
    // never reaches a loop that has ended.
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
}

void TSplash::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // close() from the timer or from a click hides the dialog, and this call is what ends the wait
    // in showModal.
    if (m_loop)
        m_loop->quit();
}

void TSplash::FormCreate() {
    if (auto* maker = findChild<QLabel*>(QStringLiteral("Label4")))
        maker->setText(QStringLiteral("Grenlunda 2026"));
}

void TSplash::Timer1Timer() {
    close();
}

void TSplash::FormClick() {
    close();
}

void TSplash::mousePressEvent(QMouseEvent* event) {
    // Only the window's own background: clicks on the picture or a text go to those children.
    if (childAt(event->position().toPoint()) == nullptr)
        FormClick();
    QDialog::mousePressEvent(event);
}
