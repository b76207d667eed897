/*
 * Tracks where each row stands in a table's order, in one of two forms: a list of every key, or a
 * span made of the first key, the row count and sorted, merged ranges of missing keys that carry
 * running counts of the keys missing below them. setSpan or setKeys fills it after a read. added
 * and removed then keep it current as the table writes rows, and any case neither form can place
 * drops both forms, so the table must read again. keyAt and positionOf turn positions into keys
 * and back; in a span they walk or search the holes, never a list of keys.
 */
#include "store/RowPositions.h"

#include <algorithm>

namespace store {

void RowPositions::forget() {
    m_keys.reset();
    m_first.reset();
    m_count = 0;
    m_holes.clear();
}

bool RowPositions::setSpan(std::optional<KeyRange> keys, std::int64_t count, const std::vector<KeyRange>& missing) {
    // Clearing first means every false return below leaves nothing known.
    forget();
    if (!m_orderedByKey)
        return false;
    if (!keys) {
        if (count != 0)
            return false;
        // An empty span still counts as known, with size 0, so the next added key can start it.
        m_first = 0;
        return true;
    }
    // Holes are clipped to the key range; a range wholly outside it comes out reversed, and
    // addHole drops it.
    for (const KeyRange& range : missing)
        addHole(std::max(range.from, keys->from), std::min(range.to, keys->to));
    // E.g. keys 1..10 with 3..4 and 8..8 missing give 10 - 3 = 7 rows; any other count means the
    // side data does not match the table.
    if (keys->to - keys->from + 1 - holeSize() != count) {
        m_holes.clear();
        return false;
    }
    m_first = keys->from;
    m_count = count;
    return true;
}

void RowPositions::setKeys(std::vector<std::int64_t> keys) {
    forget();
    m_keys = std::move(keys);
}

std::int64_t RowPositions::size() const {
    return m_first ? m_count : static_cast<std::int64_t>(m_keys->size());
}

std::int64_t RowPositions::keyAt(std::int64_t position) const {
    if (!isKnown() || position < 0 || position >= size())
        return 0;
    if (!m_first)
        return (*m_keys)[static_cast<size_t>(position)];
    // Each hole at or below the running key pushes it past that hole: with first key 1 and holes
    // 3..4 and 8..8, position 4 starts at key 5, passes 3..4 to reach 7, and stops before 8,
    // giving key 7.
    std::int64_t key = *m_first + position;
    for (const Hole& hole : m_holes) {
        if (hole.from > key)
            break;
        key += hole.to - hole.from + 1;
    }
    return key;
}

std::int64_t RowPositions::positionOf(std::int64_t key) const {
    if (m_first) {
        // E.g. key 9 with holes 3..4 and 8..8 below it: 9 - 1 - 3 = 5.
        const std::int64_t position = key - *m_first - holesBelow(key);
        return position >= 0 && position < m_count ? position : -1;
    }
    if (!m_keys)
        return -1;
    const std::vector<std::int64_t>& keys = *m_keys;
    // Only a list ordered by key is sorted, so only that list can be searched by halving.
    const auto at =
        m_orderedByKey ? std::lower_bound(keys.begin(), keys.end(), key) : std::find(keys.begin(), keys.end(), key);
    return at != keys.end() && *at == key ? at - keys.begin() : -1;
}

bool RowPositions::added(std::int64_t key) {
    if (!m_orderedByKey) {
        forget();
        return false;
    }
    if (m_keys) {
        if (m_keys->empty() || key > m_keys->back()) {
            m_keys->push_back(key);
            return true;
        }
    } else if (m_first) {
        // One past the last key: the first key plus the rows plus the keys missing among them.
        const std::int64_t next = *m_first + m_count + holeSize();
        if (m_count == 0) {
            m_first = key;
            m_holes.clear();
            m_count = 1;
            return true;
        }
        if (key >= next) {
            // Keys between the last row and this one were taken by rows deleted since: missing.
            addHole(next, key - 1);
            ++m_count;
            return true;
        }
    } else {
        // Nothing is known, so there is nothing to place or forget.
        return true;
    }
    // A key at or below the last one cannot be placed in either form.
    forget();
    return false;
}

void RowPositions::removed(std::int64_t key) {
    if (m_keys) {
        // Kept by key, the row is found by halving; at the end at once.
        std::vector<std::int64_t>& keys = *m_keys;
        if (!keys.empty() && keys.back() == key) {
            keys.pop_back();
        } else if (m_orderedByKey) {
            const auto at = std::lower_bound(keys.begin(), keys.end(), key);
            if (at != keys.end() && *at == key)
                keys.erase(at);
        } else {
            std::erase(keys, key);
        }
        return;
    }
    if (!m_first || m_count == 0)
        return;
    // After the decrement, first + count + holeSize is the old last key; removing that key only
    // shortens the span.
    --m_count;
    if (m_count == 0) {
        m_holes.clear();
    } else if (key == *m_first) {
        // The next key the table has becomes the first.
        ++*m_first;
        // If the new first key is itself missing, the first key jumps past that hole, which no
        // longer lies between the first and last key, and the counts of the remaining holes shift
        // down.
        if (!m_holes.empty() && m_holes.front().from == *m_first) {
            *m_first = m_holes.front().to + 1;
            m_holes.erase(m_holes.begin());
            countHoles();
        }
    } else if (key != *m_first + m_count + holeSize()) {
        addHole(key, key); // a row from the middle
    }
}

// Keys from..to are missing (between the first and the last key); joins the ranges it meets.
void RowPositions::addHole(std::int64_t from, std::int64_t to) {
    if (from > to)
        return;
    // Finds the first hole that ends at from - 1 or later, so a hole that only touches the new
    // range is joined too: holes 3..4 and 8..8 plus 5..7 become the single hole 3..8.
    auto at = std::lower_bound(m_holes.begin(), m_holes.end(), from,
                               [](const Hole& hole, std::int64_t key) { return hole.to + 1 < key; });
    while (at != m_holes.end() && at->from <= to + 1) {
        from = std::min(from, at->from);
        to = std::max(to, at->to);
        at = m_holes.erase(at);
    }
    m_holes.insert(at, Hole{from, to, 0});
    countHoles();
}

// Sets each hole's before to the sum of the sizes of the holes ahead of it; needed after every
// insert or erase.
void RowPositions::countHoles() {
    std::int64_t before = 0;
    for (Hole& hole : m_holes) {
        hole.before = before;
        before += hole.to - hole.from + 1;
    }
}

std::int64_t RowPositions::holeSize() const {
    // The total of missing keys, read off the last hole's running count.
    return m_holes.empty() ? 0 : m_holes.back().before + (m_holes.back().to - m_holes.back().from + 1);
}

// Missing keys below `key`, a key the table has.
std::int64_t RowPositions::holesBelow(std::int64_t key) const {
    // Finds the holes that start below key; the last of them carries the count of all missing keys
    // up to its end.
    const auto after = std::lower_bound(m_holes.begin(), m_holes.end(), key,
                                        [](const Hole& hole, std::int64_t k) { return hole.from < k; });
    if (after == m_holes.begin())
        return 0;
    const Hole& below = *(after - 1);
    return below.before + (below.to - below.from + 1);
}

} // namespace store
