/*
 * Adds a calendar pop-up to a line edit and converts between the box's text and a QDate. The user
 * opens the calendar from a trailing action button or with F4 or Alt+Down. parse reads the text,
 * and setDate writes the locale's short form. Leaving the box rewrites a readable typed date in
 * that form.
 */
#include "transactions/DateBox.h"

#include "store/DateText.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    setToolTip(QStringLiteral("Skriv ett datum som %1 eller välj det i kalendern")
                   .arg(QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat)));
    QAction* open =
        addAction(QIcon::fromTheme(QStringLiteral("x-office-calendar"), style()->standardIcon(QStyle::SP_ArrowDown)),
                  QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Välj datum i kalendern"));
    connect(open, &QAction::triggered, this, &DateBox::showCalendar);

    m_calendar = new QCalendarWidget(this);
    // As a Qt::Popup, the calendar is a separate top-level window that closes when the user clicks
    // outside it.
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->setGridVisible(true);
    const auto pick = [this](QDate picked) {
        setDate(picked);
        m_calendar->hide();
        setFocus();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, pick);
    connect(m_calendar, &QCalendarWidget::activated, this, pick);
    // A typed date is shown in the short form once the box is left.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        const QDate typed = date();
        if (typed.isValid())
            setDate(typed);
    });
}

QDate DateBox::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QDate date = store::parseShortDate(trimmed);
    // Text the short-date reader rejects is tried as ISO yyyy-MM-dd; if both fail, the date is
    // invalid.
    return date.isValid() ? date : QDate::fromString(trimmed, Qt::ISODate);
}

QDate DateBox::date() const {
    return parse(text());
}

void DateBox::setDate(QDate date) {
    const QString shown = date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
    // setText clears the undo history and the selection, so it is skipped when the text already
    // matches.
    if (shown != text())
        setText(shown);
}

void DateBox::showCalendar() {
    const QDate current = date();
    // When the box holds no date, the calendar opens on the injected today, or on the system date
    // if none was set.
    m_calendar->setSelectedDate(current.isValid() ? current : (m_today ? m_today() : QDate::currentDate()));
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(rect().bottomLeft()));
    m_calendar->show();
    m_calendar->setFocus();
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
