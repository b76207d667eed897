/*
 * Builds the search bar's controls, lays them out in a four-row grid and turns their contents into
 * a ledger::EntryFilter on request. Every edit of a text box and every combo change emits changed;
 * the owner then calls filter(), which reads each control and, along the way, marks amount and
 * date boxes that cannot be read. The account and category combos mirror pick list models and are
 * rebuilt on each model reset, keeping the chosen key where it survives. Year choices come from
 * setYears, and the summary label shows whatever count and sum the owner passes back.
 */
#include "transactions/FilterBar.h"

#include "store/Amount.h"
#include "store/DateText.h"
#include "widgets/LedgerLists.h"
#include "widgets/PickList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// Names of dynamic properties kept on a line edit: whether it is marked now, and the tooltip it
// had before the mark, so that removing the mark can restore it.
const char* const kUnreadable = "unreadable";
const char* const kPlainToolTip = "plainToolTip";

// Row captions at the left of the grid are bold; the dashes between from and to are plain labels.
QLabel* label(QWidget* parent, const QString& text) {
    auto* shown = new QLabel(text, parent);
    shown->setStyleSheet(QStringLiteral("font-weight: bold"));
    return shown;
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, const QString& placeholder) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setPlaceholderText(placeholder);
    return box;
}

QComboBox* comboBox(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // The layout gives the width; long names are cut rather than widening the bar.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    return box;
}

// A box whose text cannot be read is shown pink with the reason as its tooltip.
void markUnreadable(QLineEdit* box, bool unreadable, const QString& reason) {
    // An unchanged state returns here. The saved tooltip is therefore taken only on the step into
    // the marked state, and a repeated mark cannot save the reason over it.
    if (box->property(kUnreadable).toBool() == unreadable)
        return;
    if (unreadable)
        box->setProperty(kPlainToolTip, box->toolTip());
    box->setProperty(kUnreadable, unreadable);
    box->setStyleSheet(unreadable ? QStringLiteral("background: #FFD8D8") : QString());
    box->setToolTip(unreadable ? reason : box->property(kPlainToolTip).toString());
}

} // namespace

FilterBar::FilterBar(ledger::EntryKind kind, AccountLists& accounts, CategoryLists& categories,
                     std::function<QDate()> today, QWidget* parent)
    : QFrame(parent), m_today(std::move(today)) {
    setObjectName(QStringLiteral("FilterBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // One sample date, in the form the date boxes read, serves as placeholder and tooltip of both
    // date boxes. m_today is asked again each time a typed date is read, for the parser and for
    // the error text.
    const QString example = store::dateText(m_today());

    m_text =
        lineEdit(this, QStringLiteral("FilterText"), QStringLiteral("Kategori, kontoplan, konto eller bankens text"));
    m_amountFrom = lineEdit(this, QStringLiteral("FilterAmountFrom"), QStringLiteral("från"));
    m_amountTo = lineEdit(this, QStringLiteral("FilterAmountTo"), QStringLiteral("till"));
    m_dateFrom = lineEdit(this, QStringLiteral("FilterDateFrom"), example);
    m_dateTo = lineEdit(this, QStringLiteral("FilterDateTo"), example);
    m_text->setClearButtonEnabled(true);
    m_dateFrom->setToolTip(QStringLiteral("Från och med datum, t.ex. %1").arg(example));
    m_dateTo->setToolTip(QStringLiteral("Till och med datum, t.ex. %1").arg(example));
    m_year = comboBox(this, QStringLiteral("FilterYear"));
    // Data 0 on the first year and month items stands for no restriction; setYears keeps this
    // first item.
    m_year->addItem(QStringLiteral("Alla år"), 0);
    m_month = comboBox(this, QStringLiteral("FilterMonth"));
    m_month->addItem(QStringLiteral("Alla"), 0);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    for (int month = 1; month <= 12; ++month) {
        QString name = swedish.standaloneMonthName(month);
        // The first letter is raised, so month 1 shows as Januari rather than januari.
        name[0] = name[0].toUpper();
        m_month->addItem(name, month);
    }
    m_account = comboBox(this, QStringLiteral("FilterAccount"));
    m_category = comboBox(this, QStringLiteral("FilterCategory"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("FilterSummary"));
    m_close = new QPushButton(QStringLiteral("✕"), this);
    m_close->setObjectName(QStringLiteral("FilterClose"));
    m_close->setToolTip(QStringLiteral("Stäng sökningen och visa alla rader (Esc)"));
    m_close->setFixedWidth(26);

    // Columns: label, from, dash, to, label, from, dash, to, close; the boxes share the width.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(3);
    for (const int column : {1, 3, 5, 7})
        layout->setColumnStretch(column, 1);
    layout->addWidget(label(this, QStringLiteral("Sök")), 0, 0);
    layout->addWidget(m_text, 0, 1, 1, 7);
    layout->addWidget(m_close, 0, 8);
    layout->addWidget(label(this, QStringLiteral("Summa")), 1, 0);
    layout->addWidget(m_amountFrom, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("–"), this), 1, 2);
    layout->addWidget(m_amountTo, 1, 3);
    layout->addWidget(label(this, QStringLiteral("Datum")), 1, 4);
    layout->addWidget(m_dateFrom, 1, 5);
    layout->addWidget(new QLabel(QStringLiteral("–"), this), 1, 6);
    layout->addWidget(m_dateTo, 1, 7, 1, 2);
    layout->addWidget(label(this, QStringLiteral("Månad")), 2, 0);
    layout->addWidget(m_year, 2, 1);
    layout->addWidget(m_month, 2, 3);
    layout->addWidget(label(this, QStringLiteral("Konto")), 2, 4);
    layout->addWidget(m_account, 2, 5, 1, 4);
    layout->addWidget(label(this, QStringLiteral("Typ")), 3, 0);
    layout->addWidget(m_category, 3, 1, 1, 3);
    layout->addWidget(m_summary, 3, 4, 1, 5);

    // An income bar offers income categories and any other kind offers expense categories; every
    // kind shares the one account model.
    const bool income = kind == ledger::EntryKind::Income;
    PickListModel& accountModel = accounts.model();
    PickListModel& categoryModel = income ? categories.income() : categories.expense();
    fillChoices(m_account, accountModel, QStringLiteral("Alla konton"));
    fillChoices(m_category, categoryModel, QStringLiteral("Alla kategorier"));
    // Filled again only when the items changed: a refill that finds the same items leaves the model as it is.
    connect(&accountModel, &QAbstractItemModel::modelReset, this,
            [this, &accountModel] { fillChoices(m_account, accountModel, QStringLiteral("Alla konton")); });
    connect(&categoryModel, &QAbstractItemModel::modelReset, this,
            [this, &categoryModel] { fillChoices(m_category, categoryModel, QStringLiteral("Alla kategorier")); });

    // Each typed character and each combo change emits changed, so the rows shown follow every
    // edit.
    for (QLineEdit* box : {m_text, m_amountFrom, m_amountTo, m_dateFrom, m_dateTo})
        connect(box, &QLineEdit::textChanged, this, &FilterBar::changed);
    for (QComboBox* box : {m_year, m_month, m_account, m_category})
        connect(box, &QComboBox::currentIndexChanged, this, &FilterBar::changed);
    connect(m_close, &QPushButton::clicked, this, &FilterBar::closeRequested);
}

// The items of a pick list model behind a first item that chooses every row. The chosen key stays chosen while
// the list still holds it; when it went, every row is let through again.
void FilterBar::fillChoices(QComboBox* box, const PickListModel& model, const QString& all) {
    // The key is read before clear() empties the box.
    const QString chosen = box->currentData().toString();
    {
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItem(all, QString());
        picklist::appendItems(box, model);
        // findData gives -1 when the key is gone, and max lifts that to 0, the item for all rows.
        box->setCurrentIndex(std::max(0, box->findData(chosen)));
    }
    // The box's own signals are blocked above, so changed goes out only when the selection was
    // lost. Example: the chosen key "K7" is no longer listed, the box falls back to the all item
    // with data "", which differs, so the rows are filtered again. A box already on the all item
    // stays there and emits nothing.
    if (box->currentData().toString() != chosen)
        emit changed();
}

void FilterBar::setYears(int first, int last) {
    // The chosen year, 0 for all years, is taken before the list is rebuilt.
    const int chosen = m_year->currentData().toInt();
    const QSignalBlocker blocker(m_year);
    m_year->clear();
    m_year->addItem(QStringLiteral("Alla år"), 0);
    // Newest first; with first at 0 the loop body never runs. Example: first 2021 and last 2023
    // give Alla år, 2023, 2022, 2021.
    for (int year = last; year >= first && first > 0; --year)
        m_year->addItem(QString::number(year), year);
    // A chosen year the table no longer holds is added at the end, so the filter set by the user
    // does not change under them: chosen 2019 with the range above puts 2019 last, still chosen.
    if (chosen != 0 && m_year->findData(chosen) < 0)
        m_year->addItem(QString::number(chosen), chosen);
    m_year->setCurrentIndex(std::max(0, m_year->findData(chosen)));
}

std::optional<store::Amount> FilterBar::typedAmount(QLineEdit* box) {
    const store::ParsedAmount parsed = store::parseAmount(box->text());
    // Only Invalid and TooLarge mark the box. Any other status that is not Ok also returns
    // nothing, but it leaves the box unmarked.
    markUnreadable(box, parsed.status == store::ParseStatus::Invalid || parsed.status == store::ParseStatus::TooLarge,
                   QStringLiteral("Beloppet kan inte läsas"));
    if (parsed.status != store::ParseStatus::Ok)
        return std::nullopt;
    return parsed.amount;
}

QDate FilterBar::typedDate(QLineEdit* box) {
    const QString text = box->text().trimmed();
    // An empty box is an open bound: it gives an invalid date with no mark. Text the parser cannot
    // turn into a date is marked, and the invalid date it gives filters nothing.
    const QDate day = text.isEmpty() ? QDate() : store::parseDateText(text, m_today());
    markUnreadable(box, !text.isEmpty() && !day.isValid(),
                   QStringLiteral("Datumet kan inte läsas; skriv det som %1").arg(store::dateText(m_today())));
    return day;
}

// Reading the filter also updates the marks on the four from/to boxes, so the marks change only
// when the filter is read.
ledger::EntryFilter FilterBar::filter() {
    ledger::EntryFilter filter;
    filter.text = m_text->text();
    filter.amountFrom = typedAmount(m_amountFrom);
    filter.amountTo = typedAmount(m_amountTo);
    filter.dateFrom = typedDate(m_dateFrom);
    filter.dateTo = typedDate(m_dateTo);
    // Year and month carry 0 on their all items; account and category carry an empty key.
    filter.year = m_year->currentData().toInt();
    filter.month = m_month->currentData().toInt();
    filter.accountKey = m_account->currentData().toString();
    filter.category = m_category->currentData().toString();
    return filter;
}

void FilterBar::clear() {
    // Both the bar and each box are blocked, so no textChanged, currentIndexChanged or changed
    // goes out while the controls are emptied.
    const QSignalBlocker blocker(this);
    for (QLineEdit* box : {m_text, m_amountFrom, m_amountTo, m_dateFrom, m_dateTo}) {
        const QSignalBlocker boxBlocker(box);
        box->clear();
        // An empty box is never unreadable, so any mark goes as well.
        markUnreadable(box, false, {});
    }
    for (QComboBox* box : {m_year, m_month, m_account, m_category}) {
        const QSignalBlocker boxBlocker(box);
        // Index 0 of each combo is its all item.
        box->setCurrentIndex(0);
    }
    m_summary->clear();
}

namespace {

QString rowsText(qint64 count) {
    // One row reads "1 rad"; other counts use the locale's digit grouping, so 1234 in a Swedish
    // locale reads "1 234 rader".
    return count == 1 ? QStringLiteral("1 rad") : QStringLiteral("%1 rader").arg(QLocale().toString(count));
}

} // namespace

void FilterBar::showTotals(std::optional<qint64> count, std::optional<store::Amount> sum) {
    // No count means no search is active.
    if (!count) {
        m_summary->setText(QStringLiteral("Alla rader visas."));
        return;
    }
    // A missing sum means the total is too large to show; the count is still shown.
    m_summary->setText(sum ? QStringLiteral("%1, summa %2").arg(rowsText(*count), store::money2(*sum))
                           : QStringLiteral("%1, summan är för stor för att visas").arg(rowsText(*count)));
}

void FilterBar::showPendingTotals(std::optional<qint64> count) {
    if (!count) {
        m_summary->setText(QStringLiteral("Alla rader visas."));
        return;
    }
    m_summary->setText(QStringLiteral("%1, summan räknas …").arg(rowsText(*count)));
}

void FilterBar::focusText() {
    m_text->setFocus();
    // Selecting all lets the next keystroke replace the previous search text.
    m_text->selectAll();
}
