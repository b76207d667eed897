#include "widgets/SpinEdit.h"

#include <QLineEdit>
#include <algorithm>
#include <cstdlib>

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    // Runs before any other receiver, so it sees every report, the spin box's own included.
    connect(this, &QSpinBox::textChanged, this, [this](const QString& text) { m_reported = text; });
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::report);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { report(text()); });
    m_reported = text();
}

void SpinEdit::report(const QString& text) {
    if (text != m_reported)
        emit textChanged(text);
}

QValidator::State SpinEdit::validate(QString& input, int& position) const {
    const QValidator::State state = QSpinBox::validate(input, position);
    if (state != QValidator::Invalid)
        return state;
    // A number out of range is still being typed: it is clamped when the box is left.
    const QString typed = input.trimmed();
    const qsizetype digits = QString::number(std::max(std::abs(minimum()), std::abs(maximum()))).size();
    const bool wholeNumber = !typed.isEmpty() && typed.size() <= digits &&
                             std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); });
    return wholeNumber ? QValidator::Intermediate : QValidator::Invalid;
}

void SpinEdit::fixup(QString& input) const {
    bool ok = false;
    const int typed = input.trimmed().toInt(&ok);
    input = textFromValue(ok ? std::clamp(typed, minimum(), maximum()) : minimum());
}
