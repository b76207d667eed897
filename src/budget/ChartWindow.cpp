/*
 * Shows three chart tabs in a separate window for the year in its picker: the year's income and
 * expense, spending per category, and one category's budget against actual. Charts are built
 * lazily. markStale flags all three, and refreshShown rebuilds only the tab in sight, and only
 * while the window is visible, the session is open and that tab is stale; chart() rebuilds on
 * demand for the PDF. Each rebuild keeps the data it charted in m_report, m_categories or
 * m_budget, plus m_builtYear, which hover tips and bar clicks read later. A change of year, data
 * or category marks charts stale.
 */
#include "budget/ChartWindow.h"

#include "budget/YearCharts.h"
#include "ledger/Reports.h"
#include "store/Amount.h"
#include "widgets/Controls.h"
#include "widgets/Guarded.h"
#include "widgets/PdfFile.h"
#include "widgets/Saving.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A whole sum in "%.2m"; one too large for an amount's count still shown, through a double.
QString money(qint64 whole) {
    // __builtin_mul_overflow returns true on overflow. In that case the whole sum is shown through
    // a double with the locale's currency symbol and 2 decimals.
    qint64 units = 0;
    if (!__builtin_mul_overflow(whole, store::kUnitsPerWhole, &units))
        return store::money2(units);
    const QLocale locale;
    return locale.toCurrencyString(static_cast<double>(whole), locale.currencySymbol(), 2);
}

QString monthText(int month, int year) {
    return QStringLiteral("%1 %2").arg(saving::monthName(month)).arg(year);
}

// The chart's bar set labelled `label`, or none.
QBarSet* barSetOf(QChart* chart, const QString& label) {
    // Searches every bar series and returns the first set with that label, or null.
    for (QAbstractSeries* series : chart->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets())
                if (set->label() == label)
                    return set;
        }
    }
    return nullptr;
}

QLineSeries* lineOf(QChart* chart, const QString& name) {
    for (QAbstractSeries* series : chart->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series); line && line->name() == name)
            return line;
    }
    return nullptr;
}

int monthOfPoint(const QPointF& point) {
    return std::clamp(static_cast<int>(std::lround(point.x())), 0, 11) + 1;
}

} // namespace

ChartWindow::ChartWindow(QWidget& mainWindow, ledger::Session& session, Dialogs& dialogs)
    : QWidget(&mainWindow, Qt::Window), m_session(session), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("ChartWindow"));
    setWindowTitle(QStringLiteral("Diagram"));
    resize(880, 620);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* yearLabel = new QLabel(QStringLiteral("År"), this);
    yearLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_year = controls::yearPicker(this, QStringLiteral("ChartYear"), QRect(0, 0, 65, 21));
    m_year->setFixedWidth(70);
    // Opens on the year of the session's clock.
    m_year->setDate(m_session.now().date());
    yearLabel->setBuddy(m_year);
    QPushButton* pdf = controls::button(this, QStringLiteral("ChartPdfButton"), saving::commandText(saving::Kind::Pdf),
                                        QRect(0, 0, 130, 26));
    pdf->setToolTip(QStringLiteral("Sparar diagrammet som visas som en PDF-fil"));
    QPushButton* close =
        controls::button(this, QStringLiteral("ChartCloseButton"), QStringLiteral("Stäng"), QRect(0, 0, 90, 26));
    top->addWidget(yearLabel);
    top->addWidget(m_year);
    top->addStretch();
    top->addWidget(pdf);
    top->addWidget(close);
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("ChartTabs"));
    const QString names[] = {QStringLiteral("YearChartView"), QStringLiteral("CategoryChartView"),
                             QStringLiteral("BudgetChartView")};
    const QString captions[] = {QStringLiteral("Året"), QStringLiteral("Per kategori"),
                                QStringLiteral("Budget mot utfall")};
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ChartMenu"));
    QAction* pdfAction = m_menu->addAction(saving::commandText(saving::Kind::Pdf));
    pdfAction->setObjectName(QStringLiteral("ChartPdfAction"));
    // A tab's index is its view's index and the Chart value, as showChart and currentChart cast
    // between them.
    for (size_t i = 0; i < m_views.size(); ++i) {
        auto* view = new QChartView(m_tabs);
        view->setObjectName(names[i]);
        view->setRenderHint(QPainter::Antialiasing);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { m_menu->popup(view->viewport()->mapToGlobal(at)); });
        m_views[i] = view;
        m_tabs->addTab(view, captions[i]);
    }
    layout->addWidget(m_tabs);

    // A newly chosen tab is built only if it is stale.
    connectGuarded(m_tabs, &QTabWidget::currentChanged, this, m_dialogs, [this] { refreshShown(); });
    // Every chart depends on the year, so all three go stale.
    connectGuarded(m_year, &QDateEdit::dateChanged, this, m_dialogs, [this] {
        markStale();
        refreshShown();
    });
    connectGuarded(pdf, &QPushButton::clicked, this, m_dialogs, [this] { savePdf(currentChart()); });
    connectGuarded(pdfAction, &QAction::triggered, this, m_dialogs, [this] { savePdf(currentChart()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(&m_session, &ledger::Session::changed, this, m_dialogs,
                   [this](ledger::Changes what) { dataChanged(what); });
}

// refreshShown comes after show(), because it builds only while the window is visible.
void ChartWindow::showChart(Chart which) {
    m_tabs->setCurrentIndex(static_cast<int>(which));
    show();
    raise();
    activateWindow();
    refreshShown();
}

ChartWindow::Chart ChartWindow::currentChart() const {
    return static_cast<Chart>(m_tabs->currentIndex());
}

void ChartWindow::setYear(int year) {
    // addYears on the current date keeps month and day (29 February becomes the 28th). Setting the
    // same year changes nothing and fires no dateChanged.
    if (year != this->year())
        m_year->setDate(m_year->date().addYears(year - this->year()));
}

int ChartWindow::year() const {
    return m_year->date().year();
}

void ChartWindow::setCategory(const QString& number) {
    // Only the budget chart depends on the category, so only it goes stale.
    if (number == m_category)
        return;
    m_category = number;
    m_stale[static_cast<size_t>(Chart::Budget)] = true;
    refreshShown();
}

// Unlike refreshShown, this rebuilds even when hidden, so the PDF gets current data.
QChart* ChartWindow::chart(Chart which) {
    if (m_stale[static_cast<size_t>(which)])
        rebuild(which);
    return view(which)->chart();
}

// Charts that went stale while the window was hidden are built when it appears.
void ChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    guarded(m_dialogs, [this] { refreshShown(); });
}

// Only what the charts show: entries, categories and budgets.
void ChartWindow::dataChanged(ledger::Changes what) {
    // Changes of other kinds leave the charts as they are.
    if (!(what & (ledger::Changes(ledger::Change::Entries) | ledger::Change::Chart | ledger::Change::Budget)))
        return;
    markStale();
    refreshShown();
}

void ChartWindow::markStale() {
    m_stale.fill(true);
}

// The chart in sight is built at once; the others when they come into sight.
void ChartWindow::refreshShown() {
    if (isVisible() && m_session.isOpen() && m_stale[static_cast<size_t>(currentChart())])
        rebuild(currentChart());
}

void ChartWindow::rebuild(Chart which) {
    // The data behind each chart is stored in a member before hooking, because the hooks' handlers
    // read those members at hover and click time, not copies.
    const int shownYear = year();
    QChart* chart = nullptr;
    switch (which) {
    case Chart::Year:
        m_report = ledger::yearSums(m_session, shownYear);
        chart = yearcharts::yearChart(m_report, shownYear);
        hookYearChart(chart);
        break;
    case Chart::Categories:
        m_categories = yearcharts::shownCategories(ledger::spendingByCategory(m_session, shownYear));
        chart = yearcharts::categoryChart(m_categories, shownYear);
        hookCategoryChart(chart);
        break;
    case Chart::Budget:
        m_budget = ledger::categoryYear(m_session, shownYear, m_category);
        chart = yearcharts::budgetChart(m_budget, shownYear);
        hookBudgetChart(chart);
        break;
    }
    // Tips and detail requests use the year the charts were built for, even if the picker has
    // changed since.
    m_builtYear = shownYear;
    QChartView* shown = view(which);
    QChart* old = shown->chart();
    shown->setChart(chart);
    // Later: a change may come while a signal of the old chart (a click on its bar) is still being handled.
    if (old)
        old->deleteLater();
    m_stale[static_cast<size_t>(which)] = false;
}

void ChartWindow::hookYearChart(QChart* chart) {
    // Columns 1 and 2 match the report grid's income and expense columns, which the month detail
    // expects.
    const std::pair<QString, int> kinds[] = {{QStringLiteral("Inkomster"), 1}, {QStringLiteral("Utgifter"), 2}};
    for (const auto& kind : kinds) {
        const QString label = kind.first;
        const int column = kind.second;
        QBarSet* set = barSetOf(chart, label);
        connectGuarded(set, &QBarSet::clicked, this, m_dialogs,
                       [this, column](int index) { requestDetail(index + 1, column); });
        connect(set, &QBarSet::hovered, this, [this, label, column](bool shown, int index) {
            const auto month = static_cast<size_t>(index) + 1;
            showTip(shown, QStringLiteral("%1\n%2: %3\nKlicka för att se raderna")
                               .arg(monthText(index + 1, m_builtYear), label,
                                    money(column == 1 ? m_report.income[month] : m_report.expense[month])));
        });
    }
    connect(
        lineOf(chart, QStringLiteral("Resultat")), &QLineSeries::hovered, this,
        [this](const QPointF& point, bool shown) {
            const int month = monthOfPoint(point);
            showTip(
                shown,
                QStringLiteral("%1\nResultat: %2").arg(monthText(month, m_builtYear), money(m_report.result(month))));
        });
}

void ChartWindow::hookCategoryChart(QChart* chart) {
    // The bars run from the bottom: the last of the shown categories is bar 0.
    const auto rowOf = [this](int index) -> const ledger::CategorySpending& {
        // With 5 shown categories, bar 0 is m_categories[4] and bar 4 is m_categories[0].
        return m_categories[m_categories.size() - 1 - static_cast<size_t>(index)];
    };
    const auto tip = [rowOf](int index) {
        const ledger::CategorySpending& row = rowOf(index);
        QString text = QStringLiteral("%1\nUtgifter: %2\nBudget för året: %3")
                           .arg(yearcharts::categoryLabel(row), money(row.spent), money(row.yearBudget));
        if (row.overBudget())
            text += QStringLiteral("\nÖver budget med %1").arg(money(row.spent - row.yearBudget));
        return text;
    };
    // Both bar sets of a category show the same tip.
    for (const QString& label : {QStringLiteral("Utgifter"), QStringLiteral("Budget för året")})
        connect(barSetOf(chart, label), &QBarSet::hovered, this,
                [this, tip](bool shown, int index) { showTip(shown, tip(index)); });
}

void ChartWindow::hookBudgetChart(QChart* chart) {
    QBarSet* actual = barSetOf(chart, QStringLiteral("Utfall"));
    const auto tip = [this](int month) {
        const qint64 spent = m_budget.actual[static_cast<size_t>(month)];
        QString text = QStringLiteral("%1\nUtfall: %2\nBudget: %3")
                           .arg(monthText(month, m_builtYear), money(spent), money(m_budget.budget));
        if (m_budget.overBudget(month))
            text += QStringLiteral("\nÖver budget med %1").arg(money(spent - m_budget.budget));
        return text;
    };
    // Budget bars are expenses, so a click asks for column 2 of that month.
    connectGuarded(actual, &QBarSet::clicked, this, m_dialogs, [this](int index) { requestDetail(index + 1, 2); });
    connect(actual, &QBarSet::hovered, this, [this, tip](bool shown, int index) { showTip(shown, tip(index + 1)); });
    connect(lineOf(chart, QStringLiteral("Budget")), &QLineSeries::hovered, this,
            [this, tip](const QPointF& point, bool shown) { showTip(shown, tip(monthOfPoint(point))); });
}

void ChartWindow::requestDetail(int month, int column) {
    // Mid-year, so that no conversion between time zones can take the date into another year.
    emit detailRequested(ReportCell{month, column}, QDateTime(QDate(m_builtYear, 7, 1), QTime(12, 0)));
}

void ChartWindow::showTip(bool shown, const QString& text) {
    // The tip appears at the mouse cursor, or is hidden when the pointer leaves a bar or point.
    if (shown)
        QToolTip::showText(QCursor::pos(), text, this);
    else
        QToolTip::hideText();
}

QString ChartWindow::proposedPdfName(Chart which) const {
    switch (which) {
    case Chart::Year:
        return QStringLiteral("Diagram inkomster och utgifter %1.pdf").arg(year());
    case Chart::Categories:
        return QStringLiteral("Diagram utgifter per kategori %1.pdf").arg(year());
    case Chart::Budget:
        // Before any category has been chosen, the name carries no category number.
        return m_category.isEmpty() ? QStringLiteral("Diagram budget mot utfall %1.pdf").arg(year())
                                    : QStringLiteral("Diagram budget mot utfall %1 %2.pdf").arg(m_category).arg(year());
    }
    return {};
}

void ChartWindow::savePdf(Chart which) {
    // Drawn as it is on the screen: its tab in front, so that it has the size it is seen in.
    m_tabs->setCurrentIndex(static_cast<int>(which));
    // Rebuilds the chart if it is stale, so the saved page shows current data.
    QChart* shown = chart(which);
    QChartView* on = view(which);
    saving::saveAs(m_dialogs, saving::Kind::Pdf, proposedPdfName(which), [&](const QString& path) {
        printing::Furniture furniture = printing::reportFurniture();
        furniture.title = shown->title();
        // The viewport's size is both the page picture's size and the source rectangle, so the
        // chart is drawn exactly as large as it appears on screen.
        const QSize size = on->viewport()->size();
        const QByteArray pdf =
            printing::picturePdf(furniture, m_session.now(), size, [on, size](QPainter& painter, const QRectF& target) {
                on->render(&painter, target, QRect(QPoint(0, 0), size));
            });
        printing::writePdfFile(path, pdf);
    });
}
