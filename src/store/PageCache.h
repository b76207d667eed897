#pragma once

#include "store/Row.h"

#include <cstdint>
#include <map>

namespace store {

// The rows a grid has drawn, kept in pages of kPageSize rows by their position in the table; at most kMaxPages
// are kept. Knows no database: the table reads a page that is missing and hands it over.
class PageCache final {
public:
    static constexpr std::int64_t kPageSize = 128;
    static constexpr size_t kMaxPages = 64;

    static std::int64_t pageOf(std::int64_t position) { return position / kPageSize; }

    // The row at `position`, or null when its page is not kept or ends before it.
    const Row* find(std::int64_t position) const;
    // Keeps the rows of `page`, from its first position on. When the pages kept are many, the one farthest from
    // it goes.
    void keep(std::int64_t page, std::vector<Row> rows);
    void clear() { m_pages.clear(); }
    size_t size() const { return m_pages.size(); }

private:
    std::map<std::int64_t, std::vector<Row>> m_pages;
};

} // namespace store
