/*
 * Holds the controls that say how a CSV statement is read: delimiter, rows before the data,
 * decimal sign, date form, and the columns for date, text and amount or for separate in and out
 * amounts. present() loads a layout and the first records into the controls, setRecords() swaps
 * the records, and layout() reads the controls back into a CsvLayout. fillColumns rebuilds the
 * column combos from the records whenever the records or the skip count change. The panel emits
 * delimiterChanged and applyRequested and leaves rereading the file to whoever listens.
 */
#include "transactions/ImportLayoutPanel.h"

#include "ledger/import/CsvStatement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

using ledger::import::CsvLayout;
using ledger::import::DecimalSign;

namespace {

QComboBox* combo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Picks the item whose data equals `data`, or the first item when none does.
void choose(QComboBox* box, const QVariant& data) {
    const int at = box->findData(data);
    box->setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace

ImportLayoutPanel::ImportLayoutPanel(QWidget* parent) : QGroupBox(QStringLiteral("Filens kolumner"), parent) {
    setObjectName(QStringLiteral("ImportLayoutPanel"));
    m_delimiter = combo(this, "LayoutDelimiter");
    m_delimiter->addItem(QStringLiteral("Semikolon ;"), QChar(u';'));
    m_delimiter->addItem(QStringLiteral("Komma ,"), QChar(u','));
    m_delimiter->addItem(QStringLiteral("Tabb"), QChar(u'\t'));
    m_skipRows = new QSpinBox(this);
    m_skipRows->setObjectName(QStringLiteral("LayoutSkipRows"));
    m_skipRows->setRange(0, 19);
    m_date = combo(this, "LayoutDateColumn");
    m_text = combo(this, "LayoutTextColumn");
    m_amount = combo(this, "LayoutAmountColumn");
    m_in = combo(this, "LayoutInColumn");
    m_out = combo(this, "LayoutOutColumn");
    m_decimal = combo(this, "LayoutDecimal");
    m_decimal->addItem(QStringLiteral("Komma (1 234,56)"), int(DecimalSign::Comma));
    m_decimal->addItem(QStringLiteral("Punkt (1,234.56)"), int(DecimalSign::Point));
    m_decimal->addItem(QStringLiteral("Det sista av , och ."), int(DecimalSign::Either));
    m_dateForm = combo(this, "LayoutDateForm");
    for (const auto& [form, label] : ledger::import::csvDateForms())
        m_dateForm->addItem(label, form);
    auto* apply = new QPushButton(QStringLiteral("Läs filen så"), this);
    apply->setObjectName(QStringLiteral("ApplyLayoutButton"));
    // Not auto-default, so focus alone does not make it the default button that Enter presses.
    apply->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    // Each logical column takes two grid columns, label then field: logical column 1 puts its
    // labels in grid column 2 and its fields in column 3. The out box sits in grid column 4 beside
    // the in box and shares its label.
    const auto add = [grid](int row, int column, const QString& label, QWidget* field) {
        grid->addWidget(new QLabel(label), row, column * 2);
        grid->addWidget(field, row, column * 2 + 1);
    };
    add(0, 0, QStringLiteral("Avgränsare"), m_delimiter);
    add(1, 0, QStringLiteral("Rader före data"), m_skipRows);
    add(2, 0, QStringLiteral("Decimaltecken"), m_decimal);
    add(3, 0, QStringLiteral("Datumform"), m_dateForm);
    add(0, 1, QStringLiteral("Datum"), m_date);
    add(1, 1, QStringLiteral("Text"), m_text);
    add(2, 1, QStringLiteral("Belopp"), m_amount);
    add(3, 1, QStringLiteral("In / Ut"), m_in);
    grid->addWidget(m_out, 3, 4);
    grid->addWidget(apply, 0, 4);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);

    // activated fires only on a choice by the user, so present() setting the delimiter announces
    // nothing.
    connect(m_delimiter, &QComboBox::activated, this,
            [this] { emit delimiterChanged(m_delimiter->currentData().toChar()); });
    // The header row moves with the skip count, so the column names are rebuilt.
    connect(m_skipRows, &QSpinBox::valueChanged, this, [this] { fillColumns(); });
    connect(m_amount, &QComboBox::currentIndexChanged, this, [this] {
        // Data -1 is the amount box's "(in och ut i egna kolumner)" item; only then are the in and
        // out boxes used.
        const bool separate = m_amount->currentData().toInt() < 0;
        m_in->setEnabled(separate);
        m_out->setEnabled(separate);
    });
    connect(apply, &QPushButton::clicked, this, &ImportLayoutPanel::applyRequested);
}

void ImportLayoutPanel::present(const CsvLayout& layout, const std::vector<QStringList>& firstRecords) {
    // Blocked so that setValue does not rebuild the columns from the old records; they are rebuilt
    // once, after the new records are stored.
    const QSignalBlocker blocker(m_skipRows);
    choose(m_delimiter, layout.delimiter);
    m_skipRows->setValue(layout.skipRows);
    m_records = firstRecords;
    fillColumns();
    // Columns are chosen only after fillColumns, because the items carrying those indices exist
    // only then.
    choose(m_date, layout.dateColumn);
    choose(m_text, layout.textColumn);
    choose(m_amount, layout.amountColumn);
    choose(m_in, layout.inColumn);
    choose(m_out, layout.outColumn);
    choose(m_decimal, int(layout.decimal));
    choose(m_dateForm, layout.dateForm);
    setVisible(true);
}

void ImportLayoutPanel::setRecords(const std::vector<QStringList>& firstRecords) {
    m_records = firstRecords;
    fillColumns();
}

// The column lists name each column by the header's cell (the record just before the data), or by the first
// row's value when there is no header.
void ImportLayoutPanel::fillColumns() {
    const int skip = m_skipRows->value();
    QStringList names;
    qsizetype columns = 0;
    for (const QStringList& record : m_records)
        columns = std::max(columns, record.size());
    const QStringList* header = nullptr;
    // The header is the record just before the data, so skip 2 uses record 1. With nothing
    // skipped, or more rows skipped than records held, the first record names the columns.
    if (skip > 0 && skip <= static_cast<int>(m_records.size()))
        header = &m_records[static_cast<size_t>(skip - 1)];
    else if (!m_records.empty())
        header = &m_records.front();
    for (qsizetype i = 0; i < columns; ++i) {
        // A blank cell, or one past the end of a short header, falls back to "Kolumn n". Other
        // cells are cut to 24 characters, as in "3: Belopp".
        const QString cell = header && i < header->size() ? header->at(i).simplified().left(24) : QString();
        names << (cell.isEmpty() ? QStringLiteral("Kolumn %1").arg(i + 1)
                                 : QStringLiteral("%1: %2").arg(i + 1).arg(cell));
    }
    for (QComboBox* box : {m_date, m_text, m_amount, m_in, m_out}) {
        const QVariant chosen = box->currentData();
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItem(box == m_amount ? QStringLiteral("(in och ut i egna kolumner)") : QStringLiteral("(ingen)"), -1);
        for (qsizetype i = 0; i < names.size(); ++i)
            box->addItem(names[i], static_cast<int>(i));
        // The chosen column survives the rebuild when it still exists. A box with no choice yet,
        // or whose column is gone, goes to -1, the "(ingen)" item.
        choose(box, chosen.isValid() ? chosen : QVariant(-1));
    }
    // Set here because the amount box's signal was blocked during the rebuild.
    const bool separate = m_amount->currentData().toInt() < 0;
    m_in->setEnabled(separate);
    m_out->setEnabled(separate);
}

CsvLayout ImportLayoutPanel::layout() const {
    CsvLayout layout;
    layout.delimiter = m_delimiter->currentData().toChar();
    layout.skipRows = m_skipRows->value();
    layout.dateColumn = m_date->currentData().toInt();
    layout.textColumn = m_text->currentData().toInt();
    layout.amountColumn = m_amount->currentData().toInt();
    // In and out columns are read only when the amount comes in two columns; otherwise they keep
    // whatever a new CsvLayout holds.
    if (layout.amountColumn < 0) {
        layout.inColumn = m_in->currentData().toInt();
        layout.outColumn = m_out->currentData().toInt();
    }
    layout.decimal = DecimalSign(m_decimal->currentData().toInt());
    layout.dateForm = m_dateForm->currentData().toString();
    return layout;
}
