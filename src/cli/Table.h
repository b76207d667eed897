#pragma once

#include "store/Amount.h"

#include <QStringList>
#include <QTextStream>
#include <vector>

namespace cli {

// Rows written as columns padded to their widest text; the columns in `right` aligned right.
void writeTable(QTextStream& out, const std::vector<QStringList>& rows, const std::vector<int>& right);

// An amount in the locale's money format with plain spaces, which keep a terminal's columns.
QString terminalMoney(store::Amount units);

} // namespace cli
