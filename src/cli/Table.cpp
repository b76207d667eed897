/*
 * Lays out rows of text as aligned columns for a terminal, and formats amounts so they keep those
 * columns. writeTable makes two passes over the rows. The first finds the widest text of each
 * column, the header row included; the second pads each cell to that width.
 */
#include "cli/Table.h"

#include <algorithm>

namespace cli {

void writeTable(QTextStream& out, const std::vector<QStringList>& rows, const std::vector<int>& right) {
    std::vector<qsizetype> widths;
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Rows may have different lengths, so widths grows to match the longest row seen.
            if (static_cast<qsizetype>(widths.size()) <= i)
                widths.push_back(0);
            widths[static_cast<size_t>(i)] = std::max(widths[static_cast<size_t>(i)], row[i].size());
        }
    for (const QStringList& row : rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const auto width = widths[static_cast<size_t>(i)];
            const bool alignRight = std::find(right.begin(), right.end(), i) != right.end();
            // Right-aligned columns are always padded. A left-aligned cell that ends its row is
            // left unpadded, so lines carry no trailing spaces. Cells are joined by two spaces.
            cells << (alignRight ? row[i].rightJustified(width)
                                 : (i + 1 < row.size() ? row[i].leftJustified(width) : row[i]));
        }
        out << cells.join(QStringLiteral("  ")) << '\n';
    }
}

QString terminalMoney(store::Amount units) {
    // No-break spaces of the money format read badly in a terminal's columns.
    return store::money2(units).replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
}

} // namespace cli
