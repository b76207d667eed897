/*
 * Lists the session's learned category rules in a three-column table and lets the user change each
 * rule's category or delete the rule, writing each change to the session at once. refresh rebuilds
 * every row from ledger::import::categoryRules. The text item of each row keeps the rule's kind so
 * removeChosen can name the rule again. Each row's combo box carries a copy of its rule for the
 * write made when a category is picked. After a removal the table is rebuilt; after a category
 * change it is not, since the row already shows the new choice.
 */
#include "transactions/CategoryRulesDialog.h"

#include "ledger/import/Import.h"
#include "widgets/Dialogs.h"
#include "widgets/Guarded.h"
#include "widgets/LedgerLists.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using ledger::EntryKind;

CategoryRulesDialog::CategoryRulesDialog(ledger::Session& session, Dialogs& dialogs, CategoryLists& categories,
                                         QWidget* parent)
    : QDialog(parent), m_session(session), m_dialogs(dialogs), m_categories(categories) {
    setObjectName(QStringLiteral("CategoryRulesDialog"));
    setWindowTitle(QStringLiteral("Kategoriregler"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Rader med samma text (utan siffror) får den kategori som valdes "
                                                "senast. Ändra kategorin här, eller ta bort regeln."),
                                 this));
    m_rules = new QTableWidget(0, 3, this);
    m_rules->setObjectName(QStringLiteral("RuleList"));
    m_rules->setHorizontalHeaderLabels({QStringLiteral("Text"), QStringLiteral("Typ"), QStringLiteral("Kategori")});
    m_rules->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_rules->setColumnWidth(1, 70);
    m_rules->setColumnWidth(2, 220);
    m_rules->verticalHeader()->hide();
    // Cells are read-only: the category is changed only through the combo box in column 2, and the
    // text and type columns just identify the rule.
    m_rules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rules->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rules->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_rules);
    auto* buttons = new QHBoxLayout;
    auto* remove = new QPushButton(QStringLiteral("Ta bort regeln"), this);
    remove->setObjectName(QStringLiteral("RemoveRuleButton"));
    auto* close = new QPushButton(QStringLiteral("Stäng"), this);
    close->setObjectName(QStringLiteral("CloseRulesButton"));
    // Neither button becomes the dialog's default when it has focus, so Enter in the dialog does
    // not remove the selected rule.
    for (QPushButton* button : {remove, close})
        button->setAutoDefault(false);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connectGuarded(remove, &QPushButton::clicked, this, m_dialogs, [this] { removeChosen(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

void CategoryRulesDialog::refresh() {
    const std::vector<ledger::import::CategoryRule> rules = ledger::import::categoryRules(m_session);
    // Shrinking the row count drops surplus rows; for kept rows, setItem and setCellWidget replace
    // the old items and combo boxes, and Qt deletes the replaced ones with their connections.
    m_rules->setRowCount(static_cast<int>(rules.size()));
    for (int row = 0; row < static_cast<int>(rules.size()); ++row) {
        const ledger::import::CategoryRule& rule = rules[static_cast<size_t>(row)];
        auto* text = new QTableWidgetItem(rule.pattern);
        // The kind is stored as an int beside the pattern, because removeChosen needs both to
        // delete the rule and the type column holds only a word.
        text->setData(Qt::UserRole, static_cast<int>(rule.kind));
        m_rules->setItem(row, 0, text);
        m_rules->setItem(row, 1,
                         new QTableWidgetItem(rule.kind == EntryKind::Income ? QStringLiteral("Inkomst")
                                                                             : QStringLiteral("Utgift")));
        const PickListModel& list = rule.kind == EntryKind::Income ? m_categories.income() : m_categories.expense();
        auto* category = new QComboBox(m_rules);
        category->setObjectName(QStringLiteral("RuleCategory"));
        // Entries read "name (key)" and carry the key as item data, in the order of the kind's
        // pick list.
        for (qsizetype i = 0; i < list.names().size(); ++i)
            category->addItem(QStringLiteral("%1 (%2)").arg(list.names().at(i), list.keys().at(i)), list.keys().at(i));
        // findData gives -1 when the rule's category is no longer in the list, which leaves the
        // box with no current entry.
        category->setCurrentIndex(category->findData(rule.category));
        m_rules->setCellWidget(row, 2, category);
        // This is a copy because rules is local to refresh and the lambda outlives it; only its
        // category is replaced when the write is made.
        const ledger::import::CategoryRule kept = rule;
        connectGuarded(category, &QComboBox::activated, this, m_dialogs, [this, kept, category] {
            ledger::import::CategoryRule changed = kept;
            changed.category = category->currentData().toString();
            if (!ledger::import::setCategoryRule(m_session, changed).ok())
                m_dialogs.warning(QStringLiteral("Kategorin kan inte användas för regeln."));
        });
    }
}

void CategoryRulesDialog::removeChosen() {
    const int row = m_rules->currentRow();
    if (row < 0) {
        m_dialogs.warning(QStringLiteral("Ingen regel vald"));
        return;
    }
    const QTableWidgetItem* text = m_rules->item(row, 0);
    ledger::import::deleteCategoryRule(m_session, EntryKind(text->data(Qt::UserRole).toInt()), text->text());
    refresh();
}
