/*
 * Turns decoded CSV text into a Statement of dated, signed rows. readCsvStatement looks for a
 * header among the first 20 records under each delimiter and matches it against the bank formats.
 * Failing that, it tries the remembered layouts by the shape headerShape gives. Failing that, it
 * guesses a layout and returns only the first records, with needsLayout set. Once a layout is
 * known, readCsvRows reads every record with it, collecting readable rows and, with line and
 * reason, the unreadable ones.
 */
#include "ledger/import/CsvStatement.h"

#include "ledger/import/BankValues.h"

#include <QFileInfo>

namespace ledger::import {

namespace {

// A bank's CSV file: the column names that tell it apart (all must be in the header) and the columns read.
struct BankFormat {
    // Shown to the user as the statement's format; two formats may share one name, and
    // recognisedBanks lists each name once.
    const char16_t* bank;
    // Compared with header cells after cell() has simplified and lower-cased them, so every name
    // here must be lower case.
    std::vector<const char16_t*> required;
    // Like the amount column, it is among the required names of each listed format, so layoutOf
    // finds both once the required check passes.
    const char16_t* date;
    std::vector<const char16_t*> texts; // the first found; the second read when the first is empty
    const char16_t* amount;
};

// As the banks describe their exports. Other columns are ignored, so columns added later do no harm.
const std::vector<BankFormat>& bankFormats() {
    // For each candidate header the formats are tried in this order and the first whose required
    // names are all present wins, so a format whose required names are a subset of another's would
    // hide that one if listed first.
    static const std::vector<BankFormat> formats{
        {u"Swedbank",
         {u"radnummer", u"clearingnummer", u"kontonummer", u"bokföringsdag", u"transaktionsdag", u"beskrivning",
          u"belopp"},
         u"bokföringsdag",
         {u"beskrivning", u"referens"},
         u"belopp"},
        {u"Nordea",
         {u"bokföringsdag", u"belopp", u"avsändare", u"mottagare", u"namn", u"rubrik"},
         u"bokföringsdag",
         {u"rubrik", u"namn"},
         u"belopp"},
        {u"Nordea", {u"datum", u"transaktion", u"kategori", u"belopp"}, u"datum", {u"transaktion"}, u"belopp"},
        {u"SEB",
         {u"bokföringsdatum", u"valutadatum", u"verifikationsnummer", u"belopp"},
         u"bokföringsdatum",
         {u"text/mottagare", u"text"},
         u"belopp"},
        {u"Länsförsäkringar",
         {u"bokföringsdatum", u"transaktionsdatum", u"transaktionstyp", u"meddelande", u"belopp"},
         u"transaktionsdatum",
         {u"meddelande", u"transaktionstyp"},
         u"belopp"},
        {u"Handelsbanken",
         {u"reskontradatum", u"transaktionsdatum", u"text", u"belopp"},
         u"transaktionsdatum",
         {u"text"},
         u"belopp"},
        {u"ICA Banken", {u"datum", u"text", u"typ", u"budgetgrupp", u"belopp"}, u"datum", {u"text"}, u"belopp"},
    };
    return formats;
}

// Tried in this order; in guessLayout a later delimiter replaces an earlier one only with a
// strictly higher score.
constexpr char kDelimiters[] = {';', ',', '\t'};
constexpr int kHeaderSearch = 20; // records searched for a header: title lines come before it

// Normalises a header cell for matching: whitespace collapsed and trimmed, lower case, and a
// leading U+FEFF removed so a mark left on the first field still lets its column name match.
QString cell(const QString& field) {
    QString text = field.simplified().toLower();
    if (text.startsWith(u'\uFEFF'))
        text.remove(0, 1);
    return text;
}

QStringList cells(const QStringList& fields) {
    QStringList result;
    for (const QString& field : fields)
        result << cell(field);
    return result;
}

// Gives no layout unless every required name is in the header and at least one text column is
// found; indexOf takes the first of duplicate names.
std::optional<CsvLayout> layoutOf(const BankFormat& format, const QStringList& header) {
    for (const char16_t* name : format.required) {
        if (!header.contains(QString::fromUtf16(name)))
            return std::nullopt;
    }
    CsvLayout layout;
    layout.dateColumn = static_cast<int>(header.indexOf(QString::fromUtf16(format.date)));
    layout.amountColumn = static_cast<int>(header.indexOf(QString::fromUtf16(format.amount)));
    // Absent text columns are skipped and any found beyond the second are ignored: for texts {a,
    // b} and a header holding only b, textColumn is b's index and textColumn2 stays -1.
    for (const char16_t* text : format.texts) {
        const int column = static_cast<int>(header.indexOf(QString::fromUtf16(text)));
        if (column < 0)
            continue;
        if (layout.textColumn < 0)
            layout.textColumn = column;
        else if (layout.textColumn2 < 0)
            layout.textColumn2 = column;
    }
    if (layout.textColumn < 0)
        return std::nullopt;
    // Bank formats fix no decimal sign: each amount field is parsed with DecimalSign::Either.
    layout.decimal = DecimalSign::Either;
    return layout;
}

// A negative column (an unset role) or one past the row's end gives an empty string, so callers
// need no bounds check.
QString fieldAt(const QStringList& fields, int column) {
    return column >= 0 && column < fields.size() ? fields[column] : QString();
}

// A first guess for a file no bank fits: the delimiter that splits the first records into the most equal columns,
// a header when the first record has no amount in it, the first column holding dates, the last holding amounts,
// and the widest text between.
CsvLayout guessLayout(QStringView text, std::vector<CsvRecord>* records) {
    CsvLayout best;
    int bestScore = -1;
    for (const char delimiter : kDelimiters) {
        CsvRecords read = readCsvRecords(text, delimiter, kHeaderSearch);
        if (read.records.empty())
            continue;
        const qsizetype columns = read.records.front().fields.size();
        // A delimiter scores the column count of every record with as many fields as the first,
        // and nothing when the first has one field. Example: 20 records of 5 columns under ';'
        // score 100; under ',' the first splits into 7 but only 12 records do, scoring 84, so ';'
        // stays. Starting bestScore at -1 lets the first delimiter that reads any record win even
        // at score 0.
        int score = 0;
        for (const CsvRecord& record : read.records)
            score += record.fields.size() == columns && columns > 1 ? static_cast<int>(columns) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = CsvLayout{};
            best.delimiter = QLatin1Char(delimiter);
            *records = std::move(read.records);
        }
    }
    // No delimiter read any record; readCsvStatement sees the empty records and throws.
    if (records->empty())
        return best;
    const auto isAmount = [](const QString& field) {
        return parseBankAmount(field, DecimalSign::Either).status == store::ParseStatus::Ok;
    };
    const QStringList& first = records->front().fields;
    // The first record counts as a header, and is skipped, when none of its fields reads as an
    // amount.
    best.skipRows = std::none_of(first.begin(), first.end(), isAmount) ? 1 : 0;
    if (static_cast<int>(records->size()) <= best.skipRows)
        return best;
    // The first record after the header picks the amount and text columns; the date column must
    // hold a date in every searched record after it.
    const QStringList& sample = (*records)[static_cast<size_t>(best.skipRows)].fields;
    // The first column and form that read every sampled row as a date.
    for (int column = 0; column < sample.size() && best.dateColumn < 0; ++column) {
        // Forms are tried in csvDateForms order, so 03/04/2024 is taken by d/M/yyyy before
        // M/d/yyyy is tried, and the leftmost column with any fitting form wins.
        for (const auto& choice : csvDateForms()) {
            const QString& form = choice.first;
            const bool all = std::all_of(records->begin() + best.skipRows, records->end(), [&](const CsvRecord& r) {
                return column < r.fields.size() && !parseBankDate(r.fields[column], form).isNull();
            });
            if (all) {
                best.dateColumn = column;
                best.dateForm = form;
                break;
            }
        }
    }
    // Walks leftwards from the last column and keeps the first amount found: the rightmost amount
    // that is not the date column.
    for (int column = static_cast<int>(sample.size()) - 1; column >= 0; --column) {
        if (column != best.dateColumn && isAmount(sample[column]) && best.amountColumn < 0)
            best.amountColumn = column;
    }
    // A balance often follows the amount: the amount is the first of two amount columns at the end.
    if (best.amountColumn > 0 && best.amountColumn - 1 != best.dateColumn && isAmount(sample[best.amountColumn - 1]))
        --best.amountColumn;
    // The text column is the longest sample field that is neither the date, the amount nor itself
    // an amount; with none, textColumn stays unset and layoutProblem asks for it.
    qsizetype widest = 0;
    for (int column = 0; column < sample.size(); ++column) {
        if (column != best.dateColumn && column != best.amountColumn && !isAmount(sample[column]) &&
            sample[column].size() > widest) {
            widest = sample[column].size();
            best.textColumn = column;
        }
    }
    best.decimal = DecimalSign::Either;
    return best;
}

// Throws a ReadFailure naming the file and the line readCsvRecords reported; [[noreturn]] lets
// callers follow it with no return.
[[noreturn]] void brokenQuote(const QString& fileName, int line) {
    throw ReadFailure{QStringLiteral("Filen %1 går inte att läsa: citattecknet på rad %2 avslutas aldrig (eller följs "
                                     "av något annat än en avgränsare). Ingenting har importerats.")
                          .arg(fileName)
                          .arg(line)};
}

} // namespace

// The order here is the order guessLayout tries the forms in.
const std::vector<std::pair<QString, QString>>& csvDateForms() {
    static const std::vector<std::pair<QString, QString>> forms{
        {QString(), QStringLiteral("ÅÅÅÅ-MM-DD")},
        {QStringLiteral("d/M/yyyy"), QStringLiteral("DD/MM/ÅÅÅÅ")},
        {QStringLiteral("M/d/yyyy"), QStringLiteral("MM/DD/ÅÅÅÅ")},
        {QStringLiteral("d.M.yyyy"), QStringLiteral("DD.MM.ÅÅÅÅ")},
        {QStringLiteral("d-M-yyyy"), QStringLiteral("DD-MM-ÅÅÅÅ")},
        {QStringLiteral("yy-M-d"), QStringLiteral("ÅÅ-MM-DD")},
        {QStringLiteral("d/M/yy"), QStringLiteral("DD/MM/ÅÅ")},
        {QStringLiteral("M/d/yy"), QStringLiteral("MM/DD/ÅÅ")},
        {QStringLiteral("d.M.yy"), QStringLiteral("DD.MM.ÅÅ")},
    };
    return forms;
}

QStringList recognisedBanks() {
    QStringList banks;
    for (const BankFormat& format : bankFormats()) {
        const QString bank = QString::fromUtf16(format.bank);
        if (!banks.contains(bank))
            banks << bank;
    }
    return banks;
}

// Without a header the shape is the delimiter and the first record's column count, e.g. ";|4
// kolumner"; with skipRows 2 and a second record "Datum; Text ;Belopp" it is
// ";|datum|text|belopp". A tab is written as "tab". With fewer records than skipRows the shape is
// empty, and importRows does not remember an empty shape.
QString headerShape(const std::vector<CsvRecord>& records, const CsvLayout& layout) {
    const QString delimiter = layout.delimiter == u'\t' ? QStringLiteral("tab") : QString(layout.delimiter);
    if (layout.skipRows <= 0)
        return QStringLiteral("%1|%2 kolumner").arg(delimiter).arg(records.empty() ? 0 : records.front().fields.size());
    if (static_cast<int>(records.size()) < layout.skipRows)
        return {};
    return delimiter + u'|' + cells(records[static_cast<size_t>(layout.skipRows - 1)].fields).join(u'|');
}

// Returns only the first missing role; an amount column, or either an in or an out column,
// satisfies the amount.
QString layoutProblem(const CsvLayout& layout) {
    if (layout.dateColumn < 0)
        return QStringLiteral("Välj kolumnen med datum.");
    if (layout.textColumn < 0)
        return QStringLiteral("Välj kolumnen med text.");
    if (layout.amountColumn < 0 && layout.inColumn < 0 && layout.outColumn < 0)
        return QStringLiteral("Välj kolumnen med belopp, eller kolumnerna för in och ut.");
    return {};
}

Statement readCsvStatement(QStringView text, const QString& fileName, const std::vector<RememberedLayout>& remembered) {
    Statement statement;
    statement.fileName = fileName;
    // Each of the first 20 records under each delimiter is tried as a header; its index plus one
    // becomes skipRows, so title lines above it and the header itself are skipped.
    for (const char delimiter : kDelimiters) {
        const CsvRecords read = readCsvRecords(text, delimiter, kHeaderSearch);
        for (size_t i = 0; i < read.records.size(); ++i) {
            const QStringList header = cells(read.records[i].fields);
            for (const BankFormat& format : bankFormats()) {
                if (std::optional<CsvLayout> layout = layoutOf(format, header)) {
                    layout->delimiter = QLatin1Char(delimiter);
                    layout->skipRows = static_cast<int>(i) + 1;
                    statement.kind = FileKind::BankCsv;
                    statement.format = QString::fromUtf16(format.bank);
                    statement.layout = *layout;
                    readCsvRows(text, statement);
                    return statement;
                }
            }
        }
    }
    // The first remembered layout whose shape this text has wins, and rememberedLayouts gives the
    // newest first. A non-ASCII delimiter is skipped because readCsvRecords takes a char;
    // max(skipRows, 1) records are enough for headerShape to see the header or first record.
    for (const RememberedLayout& known : remembered) {
        if (known.layout.delimiter.unicode() > 0x7F)
            continue;
        const CsvRecords read = readCsvRecords(text, static_cast<char>(known.layout.delimiter.unicode()),
                                               std::max(known.layout.skipRows, 1));
        if (!read.records.empty() && headerShape(read.records, known.layout) == known.shape) {
            statement.kind = FileKind::MappedCsv;
            statement.format = QStringLiteral("CSV");
            statement.layout = known.layout;
            statement.shape = known.shape;
            readCsvRows(text, statement);
            return statement;
        }
    }
    statement.kind = FileKind::Csv;
    statement.format = QStringLiteral("CSV");
    std::vector<CsvRecord> records;
    statement.layout = guessLayout(text, &records);
    // No delimiter gave any record: reading one record again tells whether an unclosed quote is
    // the cause, so its line can be named instead of the general message.
    if (records.empty()) {
        const CsvRecords read = readCsvRecords(text, ';', 1);
        if (read.brokenQuoteLine)
            brokenQuote(fileName, read.brokenQuoteLine);
        throw ReadFailure{QStringLiteral("Filen %1 innehåller inga rader som går att läsa.").arg(fileName)};
    }
    // A statement has at least a date, a text and an amount on each row.
    if (std::all_of(records.begin(), records.end(), [](const CsvRecord& r) { return r.fields.size() < 3; }))
        throw ReadFailure{
            QStringLiteral("Filen %1 är inget kontoutdrag som Slantvis kan läsa (CSV, OFX, QFX eller QIF): "
                           "rad %2 har inte datum, text och belopp i egna kolumner.")
                .arg(fileName)
                .arg(records.front().line)};
    // The user corrects the guessed layout against these records; no rows are read until
    // readCsvRows runs with the final layout.
    for (const CsvRecord& record : records)
        statement.firstRecords.push_back(record.fields);
    statement.needsLayout = true;
    return statement;
}

void readCsvRows(QStringView text, Statement& statement) {
    const CsvLayout& layout = statement.layout;
    // Earlier results are cleared so the method can run again after the layout changes.
    statement.rows.clear();
    statement.unread.clear();
    statement.needsLayout = false;
    // A non-ASCII delimiter cannot be passed as a char and falls back to ';'.
    const char delimiter = layout.delimiter.unicode() < 0x80 ? static_cast<char>(layout.delimiter.unicode()) : ';';
    const CsvRecords read = readCsvRecords(text, delimiter);
    if (read.brokenQuoteLine)
        brokenQuote(statement.fileName, read.brokenQuoteLine);
    // Only files read with a user's or remembered layout get a shape here, which importRows uses
    // to remember the layout.
    if (statement.kind == FileKind::Csv || statement.kind == FileKind::MappedCsv)
        statement.shape = headerShape(read.records, layout);
    const auto unread = [&](const CsvRecord& record, const QString& reason) {
        statement.unread.push_back({record.line, reason});
    };
    // A negative skipRows counts as zero.
    for (size_t i = static_cast<size_t>(std::max(layout.skipRows, 0)); i < read.records.size(); ++i) {
        const CsvRecord& record = read.records[i];
        const QStringList& fields = record.fields;
        // A row of only blank fields is dropped without being reported as unread.
        if (std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.trimmed().isEmpty(); }))
            continue;
        // The highest column any role uses, plus one; unset roles are -1 and do not raise it.
        // Example: date 0, text 3, amount 5, in and out -1 give 6, so a five-field row is
        // reported.
        const int needed =
            std::max({layout.dateColumn, layout.textColumn, layout.amountColumn, layout.inColumn, layout.outColumn}) +
            1;
        if (fields.size() < needed) {
            unread(record, QStringLiteral("raden har %1 kolumner, %2 behövs").arg(fields.size()).arg(needed));
            continue;
        }
        const QString dateField = fieldAt(fields, layout.dateColumn).trimmed();
        const QDate date = parseBankDate(dateField, layout.dateForm);
        // An unreadable date is reported; the word "reserverat", in any case, gets its own reason
        // instead.
        if (date.isNull()) {
            unread(record, dateField.compare(u"reserverat", Qt::CaseInsensitive) == 0
                               ? QStringLiteral("reserverad, ännu inte bokförd av banken")
                               : QStringLiteral("datumet \"%1\" går inte att läsa").arg(dateField));
            continue;
        }
        store::ParsedAmount amount;
        QString amountField;
        if (layout.amountColumn >= 0) {
            amountField = fieldAt(fields, layout.amountColumn);
            amount = parseBankAmount(amountField, layout.decimal);
        } else {
            const QString in = fieldAt(fields, layout.inColumn);
            const QString out = fieldAt(fields, layout.outColumn);
            const store::ParsedAmount inAmount = parseBankAmount(in, layout.decimal);
            const store::ParsedAmount outAmount = parseBankAmount(out, layout.decimal);
            amountField = in.trimmed().isEmpty() ? out : in;
            if (inAmount.status == store::ParseStatus::Ok && outAmount.status == store::ParseStatus::Empty)
                amount = {store::ParseStatus::Ok, std::abs(inAmount.amount)};
            else if (outAmount.status == store::ParseStatus::Ok && inAmount.status == store::ParseStatus::Empty)
                amount = {store::ParseStatus::Ok, -std::abs(outAmount.amount)};
            else if (inAmount.status == store::ParseStatus::Empty && outAmount.status == store::ParseStatus::Empty)
                amount = {store::ParseStatus::Empty, 0};
            else if (inAmount.status == store::ParseStatus::TooLarge ||
                     outAmount.status == store::ParseStatus::TooLarge)
                amount = {store::ParseStatus::TooLarge, 0};
            else if (inAmount.status == store::ParseStatus::Ok && outAmount.status == store::ParseStatus::Ok &&
                     (inAmount.amount == 0 || outAmount.amount == 0))
                amount = {store::ParseStatus::Ok, std::abs(inAmount.amount) - std::abs(outAmount.amount)};
            else
                amount = {store::ParseStatus::Invalid, 0};
            if (amount.status == store::ParseStatus::Invalid)
                amountField = in.trimmed() + QStringLiteral(" / ") + out.trimmed();
        }
        // Only an Ok amount reaches the rows; every other status records the row as unread with
        // its own reason.
        switch (amount.status) {
        case store::ParseStatus::Ok:
            break;
        case store::ParseStatus::Empty:
            unread(record, QStringLiteral("raden har inget belopp"));
            continue;
        case store::ParseStatus::TooLarge:
            unread(record,
                   QStringLiteral("beloppet \"%1\" är större än vad programmet tar emot").arg(amountField.trimmed()));
            continue;
        case store::ParseStatus::Invalid:
            unread(record, QStringLiteral("beloppet \"%1\" går inte att läsa").arg(amountField.trimmed()));
            continue;
        }
        QString bankText = fieldAt(fields, layout.textColumn).simplified();
        if (bankText.isEmpty())
            bankText = fieldAt(fields, layout.textColumn2).simplified();
        statement.rows.push_back({record.line, date, bankText, amount.amount});
    }
}

} // namespace ledger::import
