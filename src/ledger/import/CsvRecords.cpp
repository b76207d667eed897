#include "ledger/import/CsvRecords.h"

#include <csv.h>

namespace ledger::import {

namespace {

struct Collector {
    CsvRecords result;
    QStringList fields;
    int startLine = 0;
    int limit = -1;
    bool full() const { return limit >= 0 && static_cast<int>(result.records.size()) >= limit; }
};

void onField(void* bytes, size_t length, void* data) {
    auto* c = static_cast<Collector*>(data);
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
    int line = 0;
    qsizetype at = 0;
    while (at < utf8.size() && !c.full()) {
        qsizetype end = utf8.indexOf('\n', at);
        end = end < 0 ? utf8.size() : end + 1;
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
