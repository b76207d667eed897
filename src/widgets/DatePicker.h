#pragma once

#include <QDate>
#include <QDateEdit>
#include <functional>

// A date picker with a drop-down calendar that shows its date in the program's date form, with a four-digit
// year. A date typed with a two-digit year is read into the century nearest today when Enter is pressed or the
// picker is left. The calendar marks the picked day teal.
class DatePicker final : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // The day a two-digit year is read against; the system's date unless set.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Takes a typed text the picker would not read itself (a short year) as the date it names.
    void readTypedDate();

    std::function<QDate()> m_today;
};
