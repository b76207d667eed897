#pragma once

#include "ledger/Recurring.h"

#include <QString>
#include <vector>

// The warning that names the recurring expenses the booking had to leave as they are, and why.
QString skippedBookingsText(const std::vector<ledger::SkippedBooking>& skipped);
