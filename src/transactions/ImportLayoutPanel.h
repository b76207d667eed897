#pragma once

#include "ledger/import/Statement.h"

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QComboBox;
class QSpinBox;

// The mapping step for a CSV file no bank fits: the delimiter, the records before the data, which column holds
// the date, the text and the amount (or the money in and out), the decimal sign and the date form.
class ImportLayoutPanel final : public QGroupBox {
    Q_OBJECT
public:
    explicit ImportLayoutPanel(QWidget* parent = nullptr);

    // Shows `layout` over the file's first records (split by the layout's delimiter).
    void present(const ledger::import::CsvLayout& layout, const std::vector<QStringList>& firstRecords);
    // Shows the records split anew, keeping what else was chosen where it still fits.
    void setRecords(const std::vector<QStringList>& firstRecords);
    ledger::import::CsvLayout layout() const;

signals:
    void delimiterChanged(QChar delimiter);
    void applyRequested();

private:
    void fillColumns();

    std::vector<QStringList> m_records;
    QComboBox* m_delimiter = nullptr;
    QSpinBox* m_skipRows = nullptr;
    QComboBox* m_date = nullptr;
    QComboBox* m_text = nullptr;
    QComboBox* m_amount = nullptr;
    QComboBox* m_in = nullptr;
    QComboBox* m_out = nullptr;
    QComboBox* m_decimal = nullptr;
    QComboBox* m_dateForm = nullptr;
};
