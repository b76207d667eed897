/*
 * Runs read-only checks on the open database and gathers Swedish problems and notes in a
 * CheckReport. checkDatabase runs them in order: SQLite's integrity check, the kept row counts,
 * the undo log against the rows, and last checkBalances. checkBalances replays the undo log's
 * changes that are not undone, in Id order, to learn each account's opening balance and the
 * balance moves no entry row explains. It then compares these with the stored balance and the sums
 * of income and expense rows.
 */
#include "ledger/Check.h"

#include "ledger/Session.h"
#include "ledger/Undo.h"
#include "store/Amount.h"
#include "store/RowHistory.h"

#include <map>
#include <optional>

namespace ledger {

namespace {

// An invalid value counts as 0 units; a value that is not a 64-bit integer cannot be followed and
// gives nullopt.
std::optional<qint64> asUnits(const QVariant& value) {
    if (!value.isValid())
        return 0;
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    return std::nullopt;
}

// Column positions in the images of the recorded tables (their column order).
constexpr int kKonto = 0;
constexpr int kKsumma = 4;
constexpr int kEntryAccount = 2; // InKonto, UtKonto
constexpr int kEntryAmount = 5;  // InSumma, UtSumma

// The money identity of the accounts the log saw created.
void checkBalances(Session& session, CheckReport& report) {
    store::Database& db = session.database;
    // Holds what the log tells of one account from its creation on; only accounts created within
    // the log get one.
    struct Life {
        qint64 opening = 0;
        qint64 moved = 0; // what moved the balance without an entry row of the same change
    };
    std::map<QString, Life> lives;
    // Per change: each account's balance moved, and its entries' share of it.
    std::map<QString, qint64> moved;
    std::map<QString, qint64> byEntries;
    // At the end of each change, the part of an account's balance move that its own entry rows in
    // that change do not explain is added to moved. Example: a transfer out of 500 moves the
    // balance by -500 with no entry row and adds -500; an expense of 200 that lowers the balance
    // by 200 adds 0.
    const auto closeChange = [&] {
        for (const auto& [account, delta] : moved) {
            const auto life = lives.find(account);
            // Moves of accounts whose creation the log did not see are dropped.
            if (life != lives.end())
                life->second.moved += delta - byEntries[account];
        }
        moved.clear();
        byEntries.clear();
    };
    const auto follow = [&](const store::rowhistory::RowImage& row) {
        const QVariantList before = store::rowhistory::valuesOf(row.before);
        const QVariantList after = store::rowhistory::valuesOf(row.after);
        if (row.table == QLatin1String("Konto2")) {
            const QString account = (after.isEmpty() ? before : after).value(kKonto).toString();
            const std::optional<qint64> was =
                before.isEmpty() ? std::optional<qint64>(0) : asUnits(before.value(kKsumma));
            const std::optional<qint64> is = after.isEmpty() ? std::optional<qint64>(0) : asUnits(after.value(kKsumma));
            // A row with no before image is a creation; its balance is the opening. If that
            // balance is not an integer, the account gets no Life and is never checked.
            if (before.isEmpty() && is) {
                lives[account] = Life{*is, 0};
                return;
            }
            // A deleted account is forgotten; a later row that creates the same key starts a new
            // life.
            if (after.isEmpty()) {
                lives.erase(account);
                return;
            }
            if (was && is)
                moved[account] += *is - *was;
        } else if (row.table == QLatin1String("Inkomst") || row.table == QLatin1String("Utgift")) {
            const int sign = row.table == QLatin1String("Inkomst") ? 1 : -1;
            // An after image adds its amount and a before image takes it back, so an edit counts
            // only the difference. Income counts up and expense down: an income edited from 300 to
            // 350 adds 50.
            for (const auto& [image, direction] : {std::pair{&after, 1}, std::pair{&before, -1}}) {
                if (image->isEmpty())
                    continue;
                const std::optional<qint64> units = asUnits(image->value(kEntryAmount));
                if (units)
                    byEntries[image->value(kEntryAccount).toString()] += *units * sign * direction;
            }
        }
    };
    store::Statement changes(db, QStringLiteral("SELECT Rows FROM UndoLog WHERE Undone = 0 ORDER BY Id"));
    while (changes.step()) {
        // A blob that cannot be unpacked adds nothing, but the change is still closed.
        if (const auto rows = store::rowhistory::unpackImages(changes.blobValue(0))) {
            for (const store::rowhistory::RowImage& row : *rows)
                follow(row);
        }
        closeChange();
    }

    for (const auto& [account, life] : lives) {
        store::KeptStatement stored(db, QStringLiteral("SELECT Ksumma, Knamn FROM Konto2 WHERE Konto = ?1"));
        stored->bindInt(1, account.toLongLong());
        // An account created in the log but no longer stored is skipped.
        if (!stored->step())
            continue;
        const qint64 balance = stored->intValue(0);
        const QString name = stored->textValue(1);
        qint64 entries = 0;
        for (const auto& [sql, sign] :
             {std::pair{"SELECT COALESCE(SUM(InSumma), 0) FROM Inkomst WHERE InKonto = ?1", 1},
              std::pair{"SELECT COALESCE(SUM(UtSumma), 0) FROM Utgift WHERE UtKonto = ?1", -1}}) {
            store::KeptStatement sum(db, QString::fromLatin1(sql));
            sum->bindText(1, account);
            sum->step();
            entries += sign * sum->intValue(0);
        }
        // Example: opening 1000, income 300, expenses 200 and a transfer out of 500 give 1000 +
        // 300 - 200 - 500 = 600.
        const qint64 expected = life.opening + entries + life.moved;
        if (expected != balance)
            report.problems << QStringLiteral("Kontot %1 (id %2) har saldot %3, men ingående saldo, inkomster, "
                                              "utgifter och överföringar ger %4.")
                                   .arg(name, account, store::money2(balance), store::money2(expected));
    }
    report.notes << QStringLiteral("Saldot stämmer mot ingående saldo, inkomster, utgifter och överföringar för %1 "
                                   "konton vars hela historik finns i ångraloggen.")
                        .arg(lives.size());
}

} // namespace

CheckReport checkDatabase(Session& session) {
    CheckReport report;
    store::Database& db = session.database;
    {
        store::Statement integrity(db, QStringLiteral("PRAGMA integrity_check"));
        QStringList found;
        while (integrity.step())
            found << integrity.textValue(0);
        // Anything other than the single row "ok" is reported, with all rows joined.
        if (found != QStringList{QStringLiteral("ok")})
            report.problems << QStringLiteral("Databasfilen är skadad: %1").arg(found.join(QStringLiteral("; ")));
        else
            report.notes << QStringLiteral("Databasfilen är hel.");
    }
    for (const char* table : {"Inkomst", "Utgift"}) {
        const QString name = QString::fromLatin1(table);
        store::Statement counts(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM %1), (SELECT Rows FROM RowCounts "
                                                   "WHERE TableName = ?1), (SELECT COUNT(*) FROM MissingKeys m JOIN "
                                                   "%1 t ON t.rowid BETWEEN m.FromKey AND m.ToKey WHERE "
                                                   "m.TableName = ?1)")
                                        .arg(name));
        counts.bindText(1, name);
        counts.step();
        // Reported when the live count differs from the RowCounts entry, or when any row's rowid
        // lies inside a range in MissingKeys.
        if (counts.intValue(0) != counts.intValue(1) || counts.intValue(2) != 0)
            report.problems << QStringLiteral("Radräkningen för %1 stämmer inte (%2 rader, %3 räknade).")
                                   .arg(name)
                                   .arg(counts.intValue(0))
                                   .arg(counts.intValue(1));
    }
    const QStringList disagreements = undoLogDisagreements(session);
    if (!disagreements.isEmpty())
        report.problems << QStringLiteral("Ångraloggen stämmer inte med raderna (ändrade utanför Slantvis?): %1.")
                               .arg(disagreements.join(QStringLiteral(", ")));
    else
        report.notes << QStringLiteral("Ångraloggen stämmer med raderna.");
    checkBalances(session, report);
    return report;
}

} // namespace ledger
