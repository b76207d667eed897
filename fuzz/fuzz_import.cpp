// Bank files: any bytes must read as CSV (recognised bank, guessed layout) or QIF without a crash, and what is read
// must hold together: rows on lines of the file, in order, amounts within what the program takes.
#include "ledger/import/CsvRecords.h"
#include "ledger/import/CsvStatement.h"
#include "ledger/import/Decoding.h"
#include "ledger/import/QifStatement.h"

#include <cstdint>
#include <cstdlib>

using namespace ledger::import;

namespace {

void check(const Statement& statement, qsizetype lines) {
    int previous = 0;
    for (const StatementRow& row : statement.rows) {
        if (row.line < 1 || row.line > lines + 1 || row.line < previous || !row.date.isValid() ||
            row.amount > store::kLargestAmount || row.amount < -store::kLargestAmount)
            std::abort();
        previous = row.line;
    }
    for (const UnreadRow& row : statement.unread) {
        if (row.line < 1 || row.line > lines + 1 || row.reason.isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = decodeBankText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // Lines end with a line feed or a lone carriage return.
    qsizetype lines = 1;
    for (qsizetype i = 0; i < text.size(); ++i)
        lines += text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) ? 1 : 0;
    if (looksLikeQif(text)) {
        check(readQifStatement(text, QStringLiteral("fuzz.qif")), lines);
        return 0;
    }
    try {
        Statement statement = readCsvStatement(text, QStringLiteral("fuzz.csv"), {});
        if (statement.needsLayout && layoutProblem(statement.layout).isEmpty())
            readCsvRows(text, statement);
        check(statement, lines);
    } catch (const ReadFailure& failure) {
        if (failure.message.isEmpty())
            std::abort();
    }
    for (const char delimiter : {';', ','}) {
        int previous = 0;
        for (const CsvRecord& record : readCsvRecords(text, delimiter).records) {
            if (record.line <= previous || record.line > lines)
                std::abort();
            previous = record.line;
        }
    }
    return 0;
}
