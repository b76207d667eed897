/*
 * Builds the money entry box from a locale-aware validator and the store's amount parsing and
 * formatting. It also gives every money window the same storability rule and warning.
 */
#include "widgets/MoneyEdit.h"

#include <QLocale>
#include <QRegularExpressionValidator>

MoneyEdit::MoneyEdit(QWidget* parent, bool allowNegative) : QLineEdit(parent) {
    const QLocale locale;
    const QString decimal = QRegularExpression::escape(locale.decimalPoint());
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString sign = allowNegative ? QStringLiteral("[-\u2212]?") : QString();
    // Accepts an optional minus, up to 19 digits, spaces or group separators, and at most two
    // decimals; with a decimal comma "1 234,5" passes and "1,234,567" does not.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^%1[0-9 \u00A0%2]{0,19}(%3[0-9]{0,2})?$").arg(sign, group, decimal)), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(store::fixed2(0));
    connect(this, &QLineEdit::editingFinished, this, [this] {
        const store::ParsedAmount parsed = parsedValue();
        if (parsed.status == store::ParseStatus::Ok)
            setText(store::fixed2(parsed.amount));
    });
}

void MoneyEdit::setValue(store::Amount amount) {
    setText(store::fixed2(amount));
}

bool MoneyEdit::isStorable(const store::ParsedAmount& parsed) {
    if (parsed.status == store::ParseStatus::TooLarge)
        return false;
    // Text that does not read as an amount passes here; only a read amount is checked against the
    // range from -kMaximum to kMaximum.
    return parsed.status != store::ParseStatus::Ok || (parsed.amount <= kMaximum && parsed.amount >= -kMaximum);
}

QString MoneyEdit::tooLargeMessage() {
    return QStringLiteral("Summan är för stor. Den högsta summa som kan anges är %1.").arg(store::money2(kMaximum));
}
