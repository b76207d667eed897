/*
 * Opens the test's own SQLite connections on the TempDatabase file, one per call and closed before
 * the call returns, so a test can read and change tables beside the program's connection. sql and
 * scalar both run through runSql. dump turns whole tables into one string that compares equal when
 * the tables do. The free helpers set the locale and read or write whole files.
 */
#include "LedgerFixture.h"

#include "store/DbSetup.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Only the first statement in `statement` is compiled, and it is stepped once, so a query gives at
// most the first column of its first row. Any failure to open, prepare or step ends the whole test
// run.
void runSql(const QString& path, const QString& statement, QVariant* first) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    // Waits up to five seconds for a lock held by another connection, such as the program's,
    // instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("bad sql %s: %s", qPrintable(statement), sqlite3_errmsg(db));
    const int rc = sqlite3_step(stmt);
    if (first && rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            *first = QVariant::fromValue<qlonglong>(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            *first = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_NULL:
            *first = QVariant();
            break;
        default:
            *first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        qFatal("sql failed %s: %s", qPrintable(statement), sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace

TempDatabase::TempDatabase(Chart chart) {
    if (chart == Chart::Shipped)
        store::createDatabaseDirectory(dbDir(), QStringLiteral(SLANTVIS_DATA_DIR));
    else
        store::createEmptyDatabase(dbDir(), QStringLiteral(SLANTVIS_DATA_DIR));
}

void TempDatabase::sql(const QString& statement) const {
    runSql(dbFile(), statement, nullptr);
}

QVariant TempDatabase::scalar(const QString& query) const {
    QVariant value;
    runSql(dbFile(), query, &value);
    return value;
}

// Each row becomes table|type:value|…, rowid first, with SQLite's type codes. Rowid 1 followed by
// the text Lön gives Konto2|1:1|3:Lön, and a NULL gives 5: so that it differs from an empty text.
QString TempDatabase::dump(const std::vector<const char*>& tables) const {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(dbFile().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    QStringList lines;
    for (const char* table : tables) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(handle, QByteArray("SELECT rowid, * FROM ").append(table).append(" ORDER BY rowid"), -1,
                           &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            QStringList values{QString::fromLatin1(table)};
            for (int i = 0; i < sqlite3_column_count(rows); ++i)
                values << QStringLiteral("%1:%2")
                              .arg(sqlite3_column_type(rows, i))
                              .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, i))));
            lines << values.join(u'|');
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(handle);
    return lines.join(u'\n');
}

void useTestLocale() {
    const QString name = qEnvironmentVariable("SLANTVIS_TEST_LOCALE", QStringLiteral("sv_SE"));
    QLocale::setDefault(QLocale(name));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
