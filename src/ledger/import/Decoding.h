#pragma once

#include <QByteArray>
#include <QString>

namespace ledger::import {

// The text of a bank file: UTF-8 or UTF-16 by its byte-order mark; without one UTF-16 when every other byte of the
// start is zero, UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise. The mark itself is dropped.
QString decodeBankText(const QByteArray& bytes);

// Whether decoded text holds control characters no text file has (a picture, an archive, a program).
bool looksBinary(QStringView text);

} // namespace ledger::import
