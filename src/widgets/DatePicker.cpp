/*
 * Sets up a date edit with a popup calendar and the store's date format; on Enter or when focus
 * leaves, typed text the edit rejects is parsed by store::parseDateText against m_today or the
 * system date.
 */
#include "widgets/DatePicker.h"

#include "store/DateText.h"
#include "widgets/Look.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(store::dateFormat(locale()));
    look::markPickedDay(calendarWidget());
}

void DatePicker::readTypedDate() {
    QString typed = lineEdit()->text();
    int position = lineEdit()->cursorPosition();
    // Text the edit accepts is left to QDateEdit; text that does not parse either leaves the date
    // unchanged.
    if (validate(typed, position) == QValidator::Acceptable)
        return;
    const QDate date = store::parseDateText(typed, m_today ? m_today() : QDate::currentDate(), locale());
    if (date.isValid())
        setDate(date);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        readTypedDate();
    QDateEdit::keyPressEvent(event);
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    readTypedDate();
    QDateEdit::focusOutEvent(event);
}
