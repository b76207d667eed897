#pragma once

#include <QVariant>
#include <cstdint>
#include <vector>

namespace store {

// A stored row of a table: its rowid and the values of its fields, in the table's field order.
struct Row {
    std::int64_t rowid = 0;
    std::vector<QVariant> values;
};

} // namespace store
