#pragma once

#include "app/Navigation.h"
#include "widgets/LedgerLists.h"

#include <QString>
#include <memory>

class Dialogs;
class TDetail;
class TForm1;
class TForm3;
class TForm5;
class TForm6;
class TForm7;
class TSplash;
class ChartWindow;
class ImportWindow;
class RestoreWindow;
class UndoWindow;
class UrlOpener;
class VersionFetcher;
namespace ledger {
class Session;
}
namespace printing {
class Printer;
}

// The seven windows, created once in their order and kept until the end, and the way between them: the main
// window hides while one secondary window is shown modally, and is shown again when that closes.
class WindowFlow final : public Navigation {
public:
    WindowFlow(ledger::Session& session, Dialogs& dialogs, UrlOpener& urlOpener, VersionFetcher& versionFetcher,
               printing::Printer& printer, QString databaseDirectory, int splashMilliseconds);
    ~WindowFlow() override;
    WindowFlow(const WindowFlow&) = delete;
    WindowFlow& operator=(const WindowFlow&) = delete;

    // Creates the windows in the order TForm1, TSplash, TForm3, TDetail, TForm5, TForm6, TForm7, then the windows
    // of what the program does beyond them.
    void createWindows();

    // The start-up sequence (splash, database, lists, the day's copy, the booking of recurring expenses, the break
    // day, the budget month), then the main window. A start-up that fails says why, leaves the database as it was
    // and shows no window: false.
    bool start();
    bool started() const { return m_started; }

    TForm1& form1() { return *m_form1; }
    TSplash& splash() { return *m_splash; }
    TForm3& form3() { return *m_form3; }
    TDetail& detail() { return *m_detail; }
    TForm5& form5() { return *m_form5; }
    TForm6& form6() { return *m_form6; }
    TForm7& form7() { return *m_form7; }
    UndoWindow& undoWindow() { return *m_undoWindow; }
    RestoreWindow& restoreWindow() { return *m_restoreWindow; }
    ImportWindow& importWindow() { return *m_importWindow; }
    ChartWindow& chartWindow() { return *m_chartWindow; }
    AccountLists& accounts() { return m_accounts; }
    CategoryLists& categories() { return m_categories; }

    void openCreateAccount() override;
    void openTransfer() override;
    void openRecurring() override;
    void openAddCategory() override;
    void openDetail(const ReportCell& cell, const QDateTime& year) override;
    void openUndoList() override;
    void openRestore() override;
    void openImport() override;
    void openCharts(int year, const QString& number) override;
    void chooseChartCategory(const QString& number) override;

private:
    void runStartup();

    ledger::Session& m_session;
    Dialogs& m_dialogs;
    UrlOpener& m_urlOpener;
    VersionFetcher& m_versionFetcher;
    printing::Printer& m_printer;
    QString m_directory;
    int m_splashMilliseconds;
    bool m_started = false;
    // The lists outlive the windows that show them.
    AccountLists m_accounts;
    CategoryLists m_categories;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TSplash> m_splash;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TDetail> m_detail;
    std::unique_ptr<TForm5> m_form5;
    std::unique_ptr<TForm6> m_form6;
    std::unique_ptr<TForm7> m_form7;
    std::unique_ptr<UndoWindow> m_undoWindow;
    std::unique_ptr<RestoreWindow> m_restoreWindow;
    std::unique_ptr<ImportWindow> m_importWindow;
    std::unique_ptr<ChartWindow> m_chartWindow;
};
