#pragma once

#include "ledger/Clock.h"
#include "ledger/Session.h"

#include <QTemporaryDir>
#include <QVariant>
#include <vector>

class FakeClock final : public ledger::Clock {
public:
    QDateTime now() const override { return current; }
    QDateTime current{QDate(2026, 3, 10), QTime(12, 0)};
};

// A temporary Db/ made from data/: the tables with the shipped chart and data.ini, or the tables alone.
class TempDatabase {
public:
    enum class Chart { Shipped, Empty };
    explicit TempDatabase(Chart chart = Chart::Shipped);

    QString dbDir() const { return m_dir.path() + QStringLiteral("/Db"); }
    QString dbFile() const { return dbDir() + QStringLiteral("/slantvis.db"); }
    // Runs SQL straight on the database file, through a connection of its own.
    void sql(const QString& statement) const;
    // The first column of the first row of a query, or an invalid value.
    QVariant scalar(const QString& query) const;
    // Every row of `tables` (default the five of the books) with its key, each value with its type: equal dumps,
    // equal tables.
    QString dump(const std::vector<const char*>& tables = {"Konto2", "Inkomst", "Utgift", "Kontoplan", "Period"}) const;

private:
    QTemporaryDir m_dir;
};

// A session open on a temporary database, the clock at 10 March 2026 12:00 unless changed before open().
struct LedgerFixture {
    explicit LedgerFixture(TempDatabase::Chart chart = TempDatabase::Chart::Shipped) : db(chart) {}
    void open() { session.open(db.dbDir()); }

    TempDatabase db;
    FakeClock clock;
    ledger::Session session{clock};
};

// Sets the locale the tests run in: sv_SE unless SLANTVIS_TEST_LOCALE names another (for example en_US).
void useTestLocale();

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray readAll(const QString& path);
// Writes `bytes` as the whole file at `path`; fails the running test when it cannot.
void writeAll(const QString& path, const QByteArray& bytes);
