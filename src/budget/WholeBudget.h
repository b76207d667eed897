#pragma once

#include <QVariant>
#include <cmath>

// A stored budget as a whole number. Budgets are stored whole; one stored with decimals by another program is
// taken to the nearest whole number, a half to the even neighbour, by the budget totals and the budget view alike.
inline qint64 wholeBudget(const QVariant& stored) {
    if (stored.typeId() == QMetaType::Double)
        return static_cast<qint64>(std::nearbyint(stored.toDouble()));
    return stored.toLongLong();
}
