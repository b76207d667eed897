#pragma once

#include <QDate>
#include <QLineEdit>
#include <functional>

class QCalendarWidget;

// A date box that starts empty: its date is what the user picked from the drop-down calendar or typed in the
// program's date form (a two-digit year read into the century nearest today). Alt+Down or F4 opens the
// calendar, as on a drop-down list; the calendar marks the picked day teal.
class DateBox final : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // The date the text names; invalid while the text is empty or names no date.
    QDate date() const;
    void setDate(QDate date);

    // The day the calendar opens on while the box holds no date, and that a two-digit year is read against.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDate today() const;

    QCalendarWidget* m_calendar = nullptr;
    std::function<QDate()> m_today;
};
