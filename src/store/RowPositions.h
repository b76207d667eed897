#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace store {

// Where the rows of a table stand in its order, found from their keys. A table ordered by its key is described by
// its first key, its row count and the keys missing between its first and last key (rows deleted): a row's
// position is its key less the first key less the keys missing below it, so a million rows cost a few numbers.
// A table in another order, or whose keys do not add up, lists every key. Knows no database: the table gives it
// what it reads and tells it of the rows it adds and removes itself.
class RowPositions final {
public:
    struct KeyRange {
        std::int64_t from;
        std::int64_t to;
    };

    explicit RowPositions(bool orderedByKey) : m_orderedByKey(orderedByKey) {}

    bool isKnown() const { return m_keys.has_value() || m_first.has_value(); }
    void forget();

    // A table ordered by its key with `count` rows whose keys run through `keys` (none: no rows) but for the
    // `missing` ranges (which may reach past them). False, and nothing known, when they do not add up to `count`.
    bool setSpan(std::optional<KeyRange> keys, std::int64_t count, const std::vector<KeyRange>& missing);
    // Every key, in table order.
    void setKeys(std::vector<std::int64_t> keys);

    // Only while known.
    std::int64_t size() const;
    // The key at `position`; 0 outside the table.
    std::int64_t keyAt(std::int64_t position) const;
    // The position of `key`; -1 when the table does not have it.
    std::int64_t positionOf(std::int64_t key) const;

    // A row with `key` was added: true when it is known to stand at the end of the order, which every new row of
    // a table ordered by its key does (the database gives it a key above the rest) unless what is known says
    // otherwise. Positions that cannot place it are forgotten.
    bool added(std::int64_t key);
    // The row with `key` was removed.
    void removed(std::int64_t key);

private:
    struct Hole {
        std::int64_t from;
        std::int64_t to;
        std::int64_t before; // keys missing below this range
    };
    void addHole(std::int64_t from, std::int64_t to);
    void countHoles();
    std::int64_t holeSize() const;
    std::int64_t holesBelow(std::int64_t key) const;

    bool m_orderedByKey;
    // Listed: every key in order.
    std::optional<std::vector<std::int64_t>> m_keys;
    // Spanned: the first key, the row count and the ranges of keys missing between the first and the last key.
    std::optional<std::int64_t> m_first;
    std::int64_t m_count = 0;
    std::vector<Hole> m_holes;
};

} // namespace store
