#pragma once

#include <QSpinBox>

// A spin box whose textChanged reports every text the user sees: also an emptied or unfinished text while
// typing, and the text it settles on when editing ends (a QSpinBox stays silent in both cases). While typing it
// takes any whole number of no more digits than its maximum has ("45" in a box of 1 to 31); when it is left it
// clamps that number into its range, and an emptied box takes its minimum.
class SpinEdit final : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

private:
    void report(const QString& text);

    QString m_reported;
};
