#pragma once

#include <QString>
#include <vector>

class QCategoryAxis;

// A value axis of a chart whose labels are amounts in the locale's money format.
namespace moneyaxis {

// A whole amount as an axis label: the locale's money format without decimals ("12 000 kr", "$12,000").
QString label(qint64 whole);

// Round steps (1, 2 or 5 times a power of ten) that cover `low`..`high` and zero in about five steps; the first
// is at or below both, the last at or above both.
std::vector<qint64> ticks(qint64 low, qint64 high);

// An axis over `low`..`high` (zero always shown) with a label at each tick.
QCategoryAxis* make(qint64 low, qint64 high);

} // namespace moneyaxis
