// Backups from the settings tab: a copy now, and a restore chosen from the list of copies.
#include "TestProgram.h"
#include "app/TForm1.h"
#include "widgets/DataGrid.h"
#include "widgets/StringGrid.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

class BackupsTest : public QObject {
    Q_OBJECT
private slots:
    // Set once before every test slot, so the amount and date text the windows show and read
    // follows the Swedish locale.
    void initTestCase() { useSwedishLocale(); }

    void backUpNowThenRestore_fromTheSettingsTab() {
        TestProgram t;
        // Ksumma is in ten-thousandths of the unit, so 10000000 is shown as 1000, which is what
        // DebitGrid must show again after the restore.
        t.sql(QStringLiteral("INSERT INTO Konto2 (Konto, Knamn, Ktyp, Ksumma, Kdebit) VALUES (1, 'Lön', 'Lönekonto', "
                             "10000000, 'D')"));
        t.sql(QStringLiteral("INSERT INTO Utgift (UtKonto, UtYear, UtMonth, UtSumma, UtPKonto) VALUES "
                             "('1', 2026, 3, 10000, '4100')"));
        // The rows go in before start, so both the copy from the button and the daily copy listed
        // later hold them.
        t.start();
        TForm1& f = t.form1();
        QVERIFY(child<QLabel>(f, "DatabaseFolder")->text().contains(QDir::toNativeSeparators(t.dbDir())));
        child<QPushButton>(f, "BackupNowButton")->click();
        QCOMPARE(t.dialogs.messages.size(), 1u);
        QVERIFY(t.dialogs.last().contains(QStringLiteral("slantvis-2026-03-10-120000.db")));
        // Cleared so the counts below see only the restore's dialogs.
        t.dialogs.clear();

        // The data is emptied after the copy, and the windows are reloaded from it, so only a real
        // restore can bring back the one expense row and the 1000 balance.
        t.sql(QStringLiteral("DELETE FROM Utgift"));
        t.sql(QStringLiteral("UPDATE Konto2 SET Ksumma = 0"));
        t.session().utgift.refresh();
        t.form1().FyllKonto();

        int listed = 0;
        // Registered before the click because the restore window is modal and the click returns
        // only once it closes.
        whenModalShows([&](QWidget* window) {
            auto* list = child<QTableWidget>(*window, "BackupList");
            listed = list->rowCount();
            // Both listed copies were made before the deletions, so either one gives the same
            // result.
            list->selectRow(0);
            child<QPushButton>(*window, "RestoreSelectedButton")->click();
            child<QPushButton>(*window, "CloseButton")->click();
        });
        child<QPushButton>(f, "RestoreButton")->click();
        QCOMPARE(listed, 2); // today's daily copy and the one just made
        // The first message is a question, answered inside the program, and the last reports the
        // restore.
        QCOMPARE(t.dialogs.messages.size(), 2u);
        QCOMPARE(t.dialogs.messages[0].kind, QStringLiteral("question"));
        QVERIFY(t.dialogs.last().contains(QStringLiteral("före-återställning")));
        // The database, the grid's model and the debit grid are each checked, so a restore that
        // reloads only some of them fails.
        QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM Utgift")).toInt(), 1);
        QCOMPARE(child<DataGrid>(f, "Utgrid")->tableModel()->table().recordCount(), 1);
        QCOMPARE(child<StringGrid>(f, "DebitGrid")->cell(2, 1), QStringLiteral("1000"));
        QVERIFY(f.isVisible());
    }
};

QTEST_MAIN(BackupsTest)
#include "tst_backups.moc"
