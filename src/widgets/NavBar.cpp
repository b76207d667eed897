/*
 * Builds the navigation bar from a caption label, a stacked widget holding the panels, and a
 * column of tab buttons. addPanel grows the stack, m_buttons and m_captions together, so one index
 * names the same tab in all three. Every change of the current page goes through updateButtons
 * before activeTabChanged is emitted; updateButtons sets the caption and restyles the buttons.
 */
#include "widgets/NavBar.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The active rule matches a dynamic property, which a style sheet does not re-read on its own, so
// updateButtons unpolishes and polishes each button after setting it.
const QString kButtonStyle = QStringLiteral(
    "QPushButton { text-align: left; padding-left: 12px; font-family: Tahoma; font-weight: bold; color: #0B2A66;"
    "  border: none; border-top: 1px solid #002D96;"
    "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #CBE1FC, stop:1 #7DA5E0); }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFDC, stop:1 #F7C05B); }"
    "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E87F08, stop:1 #F7DA7C); }"
    "QPushButton[active=\"true\"] {"
    "  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FBE694, stop:1 #EE9515); }");

} // namespace

NavBar::NavBar(QWidget* parent) : QWidget(parent) {
    // The object name lets the border rule match only the bar itself and not its children.
    setObjectName(QStringLiteral("AdvNavBar1"));
    setStyleSheet(QStringLiteral("#AdvNavBar1 { border: 1px solid #002D96; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("AdvNavBar1Caption"));
    m_caption->setFixedHeight(27);
    m_caption->setStyleSheet(
        QStringLiteral("color: white; font-family: Tahoma; font-size: 15px; font-weight: bold; padding-left: 8px;"
                       "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5987D6, stop:1 #033893);"));
    // A child of the caption label rather than of the layout, so it floats over the strip wherever
    // showNote places it.
    m_note = new QLabel(m_caption);
    m_note->setObjectName(QStringLiteral("StatusNote"));
    m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_note->setStyleSheet(QStringLiteral("color: white; font-family: Tahoma; font-size: 11px; background: transparent;"
                                         " padding-right: 8px;"));
    m_noteTimer = new QTimer(this);
    m_noteTimer->setSingleShot(true);
    m_noteTimer->setInterval(6000);
    connect(m_noteTimer, &QTimer::timeout, m_note, &QLabel::clear);
    m_stack = new QStackedWidget(this);
    // The panel area keeps a fixed height; the button area gets stretch 1 and takes the rest,
    // shared by its expanding buttons.
    m_stack->setFixedHeight(389);
    m_buttonArea = new QWidget(this);
    auto* buttons = new QVBoxLayout(m_buttonArea);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_stack);
    layout->addWidget(m_buttonArea, 1);
    connect(m_stack, &QStackedWidget::currentChanged, this, [this](int index) {
        updateButtons();
        emit activeTabChanged(index);
    });
}

void NavBar::addPanel(QWidget* panel, const QString& caption) {
    panel->setParent(m_stack);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    m_stack->addWidget(panel);
    // Stored unescaped for the caption strip and caption(): "Lön && skatt" becomes "Lön & skatt",
    // which the button text doubles again.
    m_captions.push_back(QString(caption).replace(QLatin1String("&&"), QLatin1String("&")));

    const int index = static_cast<int>(m_buttons.size());
    // A button reads a single "&" as a shortcut mark; the doubled one shows as itself.
    auto* button = new QPushButton(QString(m_captions.back()).replace(u'&', QLatin1String("&&")), m_buttonArea);
    button->setObjectName(QStringLiteral("AdvNavBar1Tab%1").arg(index));
    button->setStyleSheet(kButtonStyle);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Clicking a tab leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, index] { setActiveTabIndex(index); });
    m_buttonArea->layout()->addWidget(button);
    m_buttons.push_back(button);
    // Needed for the first panel: the stack made it current and ran updateButtons before its
    // caption and button existed.
    updateButtons();
}

int NavBar::activeTabIndex() const {
    return m_stack->currentIndex();
}

void NavBar::setActiveTabIndex(int index) {
    if (index >= 0 && index < m_stack->count())
        m_stack->setCurrentIndex(index);
}

void NavBar::showNote(const QString& text) {
    // The note takes the strip's right part and leaves the caption its room.
    m_note->setGeometry(200, 0, std::max(0, m_caption->width() - 200), m_caption->height());
    m_note->setText(m_note->fontMetrics().elidedText(text, Qt::ElideRight, m_note->width() - 8));
    // The tooltip keeps the whole text when it is elided; restarting the timer gives each new note
    // the full six seconds.
    m_note->setToolTip(text);
    m_noteTimer->start();
}

QWidget* NavBar::panel(int index) const {
    return m_stack->widget(index);
}

QString NavBar::caption(int index) const {
    return m_captions.at(static_cast<size_t>(index));
}

void NavBar::updateButtons() {
    const int active = m_stack->currentIndex();
    // active is -1 while the stack is empty, and the captions lag the stack during addPanel, hence
    // the range check.
    if (active >= 0 && active < static_cast<int>(m_captions.size()))
        m_caption->setText(m_captions[static_cast<size_t>(active)]);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setProperty("active", static_cast<int>(i) == active);
        m_buttons[i]->style()->unpolish(m_buttons[i]);
        m_buttons[i]->style()->polish(m_buttons[i]);
    }
}
