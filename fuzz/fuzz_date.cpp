// Typed date text: any bytes give a valid date or none, never a crash, in a locale with a four-digit year and in
// ones with a two-digit year; a date read back from its own text is the same date.
#include "store/DateText.h"

#include <QLocale>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const QLocale locales[] = {QLocale(QLocale::Swedish, QLocale::Sweden),
                                      QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany), QLocale::c()};
    const QLocale& locale = locales[data[0] % 4];
    const QDate today(2026, 3, 10);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QDate date = store::parseDateText(text, today, locale);
    if (!date.isNull() && !date.isValid())
        std::abort();
    if (date.isValid() && store::parseDateText(store::dateText(date, locale), today, locale) != date)
        std::abort();
    return 0;
}
