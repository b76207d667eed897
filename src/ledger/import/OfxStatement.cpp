#include "ledger/import/OfxStatement.h"

#include <QDateTime>
#include <QFile>
#include <cmath>
#include <libofx/libofx.h>
#include <mutex>

namespace ledger::import {

namespace {

// Shared by both callbacks. transactions counts every transaction reported, read or not, so the
// number in a message is that transaction's place in the file.
struct Collected {
    Statement* statement = nullptr;
    int transactions = 0;
    bool sawStatement = false;
};

QString ofxText(const char* text) {
    return QString::fromUtf8(text).simplified();
}

int onTransaction(const OfxTransactionData data, void* user) {
    auto* c = static_cast<Collected*>(user);
    const int number = ++c->transactions;
    const QString id = data.fi_id_valid ? QStringLiteral(" (%1)").arg(ofxText(data.fi_id)) : QString();
    if (!data.date_posted_valid) {
        c->statement->unread.push_back({0, QStringLiteral("transaktion %1%2 har inget datum").arg(number).arg(id)});
        return 0;
    }
    if (!data.amount_valid || !std::isfinite(data.amount)) {
        c->statement->unread.push_back({0, QStringLiteral("transaktion %1%2 har inget belopp").arg(number).arg(id)});
        return 0;
    }
    // Rounds the decimal amount to the nearest whole unit, ties to even in the default rounding
    // mode, before it is compared with kLargestAmount in either sign.
    const double units = std::nearbyint(data.amount * static_cast<double>(store::kUnitsPerWhole));
    if (std::fabs(units) > static_cast<double>(store::kLargestAmount)) {
        c->statement->unread.push_back(
            {0, QStringLiteral("transaktion %1%2: beloppet är större än vad programmet tar emot").arg(number).arg(id)});
        return 0;
    }
    QString text = data.name_valid ? ofxText(data.name) : QString();
    if (text.isEmpty() && data.memo_valid)
        text = ofxText(data.memo);
    // date_posted is taken as seconds since the epoch and turned into a day in the local time
    // zone.
    const QDate date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(data.date_posted)).date();
    c->statement->rows.push_back({0, date, text, static_cast<Amount>(units)});
    return 0;
}

int onStatement(const OfxStatementData, void* user) {
    static_cast<Collected*>(user)->sawStatement = true;
    return 0;
}

// libofx keeps its settings in globals and is not made to run twice at once.
std::mutex g_libofx;

} // namespace

bool looksLikeOfx(QStringView text) {
    const QStringView start = text.left(4096).trimmed();
    return start.startsWith(u"OFXHEADER", Qt::CaseInsensitive) || start.startsWith(u"<?OFX", Qt::CaseInsensitive) ||
           start.contains(u"<OFX>", Qt::CaseInsensitive);
}

Statement readOfxStatement(const QString& path, const QString& fileName) {
    Statement statement;
    statement.fileName = fileName;
    statement.kind = FileKind::Ofx;
    statement.format = QStringLiteral("OFX");
    Collected collected{&statement};
    {
        const std::lock_guard lock(g_libofx);
        // libofx reports to standard error unless told not to.
        for (int* messages :
             {&ofx_PARSER_msg, &ofx_DEBUG_msg, &ofx_DEBUG1_msg, &ofx_DEBUG2_msg, &ofx_DEBUG3_msg, &ofx_DEBUG4_msg,
              &ofx_DEBUG5_msg, &ofx_STATUS_msg, &ofx_INFO_msg, &ofx_WARNING_msg, &ofx_ERROR_msg})
            *messages = 0;
        LibofxContextPtr context = libofx_get_new_context();
        ofx_set_transaction_cb(context, onTransaction, &collected);
        ofx_set_statement_cb(context, onStatement, &collected);
        libofx_proc_file(context, QFile::encodeName(path).constData(), OFX);
        libofx_free_context(context);
    }
    // A file is refused only when libofx reported neither a statement nor a transaction; a
    // statement without transactions returns with no rows.
    if (!collected.sawStatement && collected.transactions == 0)
        throw ReadFailure{QStringLiteral("Filen %1 ser ut som en OFX-fil men innehåller inget kontoutdrag som går att "
                                         "läsa. Ingenting har importerats.")
                              .arg(fileName)};
    return statement;
}

} // namespace ledger::import
