/*
 * Converts between a table field's stored values and the text, integers, amounts and dates the
 * program works with. kindOf picks a field's kind from its declared type, and each read or write
 * switches on that kind. Amounts are stored as a qlonglong count of units, integers and keys as
 * qlonglong, and dates as ISO 8601 text. An invalid QVariant (NULL) reads as an empty text, 0 or
 * an invalid date. A value that cannot convert throws Error naming the value and the field.
 */
#include "store/FieldCodec.h"

#include "store/DateText.h"
#include "store/Error.h"

#include <QLocale>
#include <cmath>
#include <cstdint>

namespace store {

namespace {

// The date in the program's date form, the time only when one is set.
QString dateTimeText(const QDateTime& value) {
    QString text = store::dateText(value.date());
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + QLocale().toString(value.time(), QStringLiteral("HH:mm:ss"));
    return text;
}

QDateTime parseStoredDate(const QString& stored) {
    // Tries a date with time and milliseconds first. If that fails, a plain ISO date is read as
    // the start of that day.
    QDateTime value = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(stored, Qt::ISODate);
        if (date.isValid())
            value = date.startOfDay();
    }
    return value;
}

QVariant number(std::int64_t value) {
    // Built as qlonglong so the LongLong type checks in integer and amount match the values
    // written here.
    return QVariant::fromValue<qlonglong>(value);
}

} // namespace

// The order of the tests matters. "AMOUNT INTEGER" contains INT, so Money must be tested before
// Integer. A type such as BIGINT becomes Integer, and anything unmatched becomes Text.
FieldKind FieldCodec::kindOf(const QString& declaredType, bool isKey) {
    if (isKey)
        return FieldKind::Key;
    const QString type = declaredType.toUpper();
    if (type.startsWith(QLatin1String("AMOUNT")))
        return FieldKind::Money;
    if (type.startsWith(QLatin1String("DATE")))
        return FieldKind::Date;
    if (type.contains(QLatin1String("INT")))
        return FieldKind::Integer;
    return FieldKind::Text;
}

int FieldCodec::indexOf(QStringView name) const {
    // The program names its fields as the table spells them; only another spelling needs the slower comparison.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (QStringView(m_fields[i].name) == name)
            return static_cast<int>(i);
    }
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (QStringView(m_fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QString FieldCodec::text(int field, const QVariant& stored) const {
    if (!stored.isValid())
        return {};
    switch (kind(field)) {
    case FieldKind::Money:
        // A stored amount is a count of units, which plainDecimal shows as decimal text.
        return plainDecimal(stored.toLongLong());
    case FieldKind::Date: {
        const QDateTime date = parseStoredDate(stored.toString());
        // A date text that does not parse is shown exactly as stored rather than dropped.
        return date.isValid() ? dateTimeText(date) : stored.toString();
    }
    default:
        return stored.toString();
    }
}

std::int64_t FieldCodec::integer(int field, const QVariant& stored) const {
    if (!stored.isValid())
        return 0;
    switch (kind(field)) {
    case FieldKind::Money:
        return wholeUnits(stored.toLongLong());
    case FieldKind::Key:
    case FieldKind::Integer:
        // Only a value stored as an SQLite integer is returned directly. Text or a double falls
        // through and must parse as trimmed decimal text: "4.2" throws, while a double 4.0 reads
        // as "4".
        if (stored.typeId() == QMetaType::LongLong)
            return stored.toLongLong();
        [[fallthrough]];
    default: {
        bool ok = false;
        const qlonglong value = stored.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' är inte ett heltal (fältet %2).").arg(stored.toString(), name(field)));
        return value;
    }
    }
}

Amount FieldCodec::amount(int field, const QVariant& stored) const {
    if (!stored.isValid())
        return 0;
    switch (kind(field)) {
    case FieldKind::Money:
        // A count of units; a text or a fraction of a unit is no amount this program wrote.
        if (stored.typeId() == QMetaType::LongLong)
            return stored.toLongLong();
        // A double counts only when it is whole and below about 9.2e18, the int64 range, so the
        // cast cannot overflow. For example, 1500.0 gives 1500 units, while 1500.5 throws.
        if (stored.typeId() == QMetaType::Double && std::trunc(stored.toDouble()) == stored.toDouble() &&
            std::abs(stored.toDouble()) < 9.2e18)
            return static_cast<Amount>(stored.toDouble());
        throw Error(QStringLiteral("'%1' är inte ett belopp (fältet %2).").arg(stored.toString(), name(field)));
    case FieldKind::Key:
    case FieldKind::Integer:
        // An integer field holds whole units, so it is scaled up to units.
        return stored.toLongLong() * kUnitsPerWhole;
    default: {
        // A text field must hold an amount text that parseAmount reads as Ok.
        const ParsedAmount parsed = parseAmount(stored.toString());
        if (parsed.status != ParseStatus::Ok)
            throw Error(QStringLiteral("'%1' är inte ett belopp (fältet %2).").arg(stored.toString(), name(field)));
        return parsed.amount;
    }
    }
}

double FieldCodec::floating(int field, const QVariant& stored) const {
    // Keys and integers convert through integer. Every other kind is read as an amount in units
    // and divided by kUnitsPerWhole.
    if (kind(field) == FieldKind::Integer || kind(field) == FieldKind::Key)
        return static_cast<double>(integer(field, stored));
    return static_cast<double>(amount(field, stored)) / kUnitsPerWhole;
}

QDateTime FieldCodec::toDateTime(const QVariant& stored) {
    if (!stored.isValid())
        return {};
    // The stored ISO form is tried first, then the locale's short date text, which gives midnight.
    QDateTime date = parseStoredDate(stored.toString());
    if (!date.isValid()) {
        const QDate typed = parseDateText(stored.toString());
        if (typed.isValid())
            date = typed.startOfDay();
    }
    return date;
}

QDateTime FieldCodec::dateTime(int field, const QVariant& stored) const {
    if (!stored.isValid())
        return {};
    QDateTime date = toDateTime(stored);
    if (!date.isValid())
        throw Error(QStringLiteral("'%1' är inte ett datum (fältet %2).").arg(stored.toString(), name(field)));
    return date;
}

std::optional<QVariant> FieldCodec::exactly(int field, const QString& text) const {
    // Only key and integer fields compare as numbers; any other field matches the text itself.
    if (kind(field) != FieldKind::Key && kind(field) != FieldKind::Integer)
        return text;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // The number must be written in its canonical form. "007" and "+7" both parse to 7, but
    // QString::number gives "7", so no stored value can equal them.
    if (!ok || QString::number(value) != text)
        return std::nullopt;
    return number(value);
}

QVariant FieldCodec::fromText(int field, const QString& text) const {
    // The lambda is typed to return QVariant so it can stand in a return statement; it always
    // throws.
    const auto refuse = [&]() -> QVariant {
        throw Error(QStringLiteral("'%1' är inte ett giltigt värde för fältet %2.").arg(text, name(field)));
    };
    switch (kind(field)) {
    case FieldKind::Money: {
        const ParsedAmount parsed = parseAmount(text);
        // An empty amount text stores NULL, while a malformed one is refused.
        if (parsed.status == ParseStatus::Empty)
            return {};
        if (parsed.status != ParseStatus::Ok)
            return refuse();
        return number(parsed.amount);
    }
    case FieldKind::Integer: {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return {};
        bool ok = false;
        // The locale's number form is tried first, then the C form. The result must fit in 32
        // bits, so 3000000000 is refused.
        qlonglong value = QLocale().toLongLong(trimmed, &ok);
        if (!ok)
            value = trimmed.toLongLong(&ok);
        if (!ok || value < INT32_MIN || value > INT32_MAX)
            return refuse();
        return number(value);
    }
    case FieldKind::Date: {
        if (text.trimmed().isEmpty())
            return {};
        const QDate date = parseDateText(text);
        if (!date.isValid())
            return refuse();
        // Stored as an ISO date with no time, the form parseStoredDate reads back as midnight.
        return date.toString(Qt::ISODate);
    }
    default:
        return text;
    }
}

QVariant FieldCodec::fromInteger(int field, std::int64_t value) const {
    switch (kind(field)) {
    case FieldKind::Money:
        // An amount field stores whole units times kUnitsPerWhole, and a text field the decimal
        // text. Every other kind stores the number itself.
        return number(value * kUnitsPerWhole);
    case FieldKind::Text:
        return QString::number(value);
    default:
        return number(value);
    }
}

QVariant FieldCodec::fromAmount(int field, Amount value) const {
    if (kind(field) != FieldKind::Money)
        throw Error(QStringLiteral("Fältet %1 är inte ett belopp.").arg(name(field)));
    return number(value);
}

QVariant FieldCodec::fromDateTime(const QDateTime& value) {
    if (!value.isValid())
        return {};
    // Midnight is stored as the date alone, like fromText's dates. Any other time keeps its
    // milliseconds, which parseStoredDate reads back with ISODateWithMs.
    if (value.time() == QTime(0, 0))
        return value.date().toString(Qt::ISODate);
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace store
