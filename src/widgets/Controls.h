#pragma once

#include <QDate>
#include <QRect>
#include <QString>
#include <functional>

class DatePicker;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The program's recurring kinds of control, made the same way in every window.
namespace controls {

// A tool panel: a framed area with a vertical gradient ending in #527BC6.
QFrame* toolPanel(QWidget* parent, const QString& name, QRect geometry);

// The bold label above a field of an input panel, drawn transparently.
QLabel* fieldLabel(QWidget* parent, const QString& text, int x, int y);

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, QRect geometry);

// A disabled button used as a bold, left-aligned label.
QPushButton* boldLabel(QWidget* parent, const QString& name, const QString& caption, QRect geometry);

// A date box with a drop-down calendar, in the program's date form; a two-digit year typed is read against
// `today` (see DatePicker).
DatePicker* datePicker(QWidget* parent, const QString& name, QRect geometry, std::function<QDate()> today);

// A date picker that shows only the year.
QDateEdit* yearPicker(QWidget* parent, const QString& name, QRect geometry);

} // namespace controls
