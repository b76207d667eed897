#include "ledger/import/CsvRecords.h"

#include <csv.h>

namespace ledger::import {

namespace {

struct Collector {
    CsvRecords result;
    QStringList fields;
    int line = 0;      // the line being read
    int startLine = 0; // the line the record being read starts on; 0 before its first field
    int limit = -1;
    bool full() const { return limit >= 0 && static_cast<int>(result.records.size()) >= limit; }
};

void onField(void* bytes, size_t length, void* data) {
    auto* c = static_cast<Collector*>(data);
    if (c->startLine == 0)
        c->startLine = c->line; // a record after a lone carriage return, on the same line
    c->fields << QString::fromUtf8(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
}

void onRecordEnd(int, void* data) {
    auto* c = static_cast<Collector*>(data);
    if (!c->full())
        c->result.records.push_back({c->startLine, std::move(c->fields)});
    c->fields = {};
    c->startLine = 0;
}

// libcsv's parser, freed on every way out.
struct Parser {
    csv_parser p{};
    Parser() { csv_init(&p, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL); }
    ~Parser() { csv_free(&p); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
};

} // namespace

CsvRecords readCsvRecords(QStringView text, char delimiter, int limit) {
    const QByteArray utf8 = text.toUtf8();
    Parser parser;
    csv_set_delim(&parser.p, static_cast<unsigned char>(delimiter));
    Collector c;
    c.limit = limit;
    int& line = c.line;
    qsizetype at = 0;
    while (at < utf8.size() && !c.full()) {
        // A line ends with a line feed, or with a carriage return that no line feed follows.
        qsizetype end = at;
        while (end < utf8.size() && utf8[end] != '\n' &&
               !(utf8[end] == '\r' && (end + 1 == utf8.size() || utf8[end + 1] != '\n')))
            ++end;
        end = std::min(end + 1, utf8.size());
        ++line;
        const QByteArrayView piece(utf8.constData() + at, end - at);
        if (c.startLine == 0 && !piece.trimmed().isEmpty())
            c.startLine = line;
        const size_t length = static_cast<size_t>(piece.size());
        if (csv_parse(&parser.p, piece.data(), length, onField, onRecordEnd, &c) != length) {
            c.result.brokenQuoteLine = c.startLine ? c.startLine : line;
            return std::move(c.result);
        }
        at = end;
    }
    if (!c.full() && csv_fini(&parser.p, onField, onRecordEnd, &c) != 0)
        c.result.brokenQuoteLine = c.startLine ? c.startLine : line;
    return std::move(c.result);
}

} // namespace ledger::import
