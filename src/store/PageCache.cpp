/*
 * Keeps rows by page in an ordered map. find() splits a position into a page and an offset within
 * it, and keep() can evict the page at whichever end lies farther from the new one.
 */
#include "store/PageCache.h"

#include <iterator>

namespace store {

const Row* PageCache::find(std::int64_t position) const {
    const auto found = m_pages.find(pageOf(position));
    if (found == m_pages.end())
        return nullptr;
    // For example, position 300 is page 2, at index 300 − 256 = 44.
    const auto index = static_cast<size_t>(position - found->first * kPageSize);
    return index < found->second.size() ? &found->second[index] : nullptr;
}

void PageCache::keep(std::int64_t page, std::vector<Row> rows) {
    m_pages.erase(page);
    if (m_pages.size() >= kMaxPages) {
        const auto lowest = m_pages.begin();
        const auto highest = std::prev(m_pages.end());
        m_pages.erase(page - lowest->first > highest->first - page ? lowest : highest);
    }
    m_pages.emplace(page, std::move(rows));
}

} // namespace store
