#pragma once

#include <QDialog>

class CategoryLists;
class Dialogs;
class QTableWidget;
namespace ledger {
class Session;
}

// "Kategoriregler": the categories learned from the user's imports, per bank text; each can be given another
// category or be removed. Changes are kept at once.
class CategoryRulesDialog final : public QDialog {
    Q_OBJECT
public:
    CategoryRulesDialog(ledger::Session& session, Dialogs& dialogs, CategoryLists& categories, QWidget* parent);

    void refresh();

private:
    void removeChosen();

    ledger::Session& m_session;
    Dialogs& m_dialogs;
    CategoryLists& m_categories;
    QTableWidget* m_rules = nullptr;
};
