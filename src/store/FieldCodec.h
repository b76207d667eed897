#pragma once

#include "store/Amount.h"
#include "store/Error.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace store {

// What a field holds, from its declared type: "AMOUNT INTEGER", "DATE TEXT", INTEGER, TEXT.
enum class FieldKind { Key, Integer, Money, Date, Text };

// The fields of a table and how their stored values read and write as text, integers, amounts and dates. Fields
// are found by name without regard to case. Knows no database; a value that does not convert throws Error.
class FieldCodec final {
public:
    struct Field {
        QString name;
        FieldKind kind = FieldKind::Text;
    };

    // The kind of a field declared with `declaredType`; the table's key field is a Key whatever its type.
    static FieldKind kindOf(const QString& declaredType, bool isKey);

    void add(QString name, FieldKind kind) { m_fields.push_back({std::move(name), kind}); }
    void clear() { m_fields.clear(); }
    // -1 when there is no such field.
    int indexOf(QStringView name) const;
    int count() const { return static_cast<int>(m_fields.size()); }
    const QString& name(int field) const { return m_fields.at(static_cast<size_t>(field)).name; }
    FieldKind kind(int field) const { return m_fields.at(static_cast<size_t>(field)).kind; }
    const std::vector<Field>& fields() const { return m_fields; }

    // Reads of a stored value; an absent value (NULL) reads as an empty text, 0 or an invalid date.
    // As the user sees it: amounts as plain decimal text, dates in the locale's short format.
    QString text(int field, const QVariant& stored) const;
    // Amounts as whole units (half to even); a text must hold an integer.
    std::int64_t integer(int field, const QVariant& stored) const;
    // Integers as whole units; a text must hold an amount.
    Amount amount(int field, const QVariant& stored) const;
    double floating(int field, const QVariant& stored) const;
    // A stored value that names no date throws.
    QDateTime dateTime(int field, const QVariant& stored) const;
    // A stored date (ISO 8601) or a date text in the locale's short format; invalid when it names no date.
    static QDateTime toDateTime(const QVariant& stored);

    // The stored value that a text names exactly (a number only by its canonical decimal text); none when no
    // stored value of the field can equal it.
    std::optional<QVariant> exactly(int field, const QString& text) const;

    // The value stored for a typed value. An empty text stores NULL in a number or date field; a text that does
    // not convert, or an integer beyond 32 bits for an integer field, throws.
    QVariant fromText(int field, const QString& text) const;
    QVariant fromInteger(int field, std::int64_t value) const;
    // Only into an amount field.
    QVariant fromAmount(int field, Amount value) const;
    // ISO 8601, with the time only when it is not midnight; an invalid date stores NULL.
    static QVariant fromDateTime(const QDateTime& value);

private:
    std::vector<Field> m_fields;
};

} // namespace store
