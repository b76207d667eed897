#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QCalendarWidget;

namespace look {

inline const QColor kOddRow{0xC0, 0xDC, 0xC0};  // money green
inline const QColor kEvenRow{0xFF, 0xFB, 0xF0}; // cream

// Row colour by the parity of the grid row index; row 0 is the header row, so the first data row is odd.
inline QColor rowColour(int gridRow) {
    return gridRow % 2 != 0 ? kOddRow : kEvenRow;
}

inline const QColor kPickedDay{0x00, 0x80, 0x80}; // teal

// A drop-down calendar of a date box: the picked day marked teal.
void markPickedDay(QCalendarWidget* calendar);

// The calm dark-steel look of every window and dialog.
void apply(QApplication& app);

} // namespace look
