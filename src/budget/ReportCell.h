#pragma once

// A month cell of the year report: the month (1 to 12, its row) and the column (1 income, 2 expense).
struct ReportCell {
    int month = 0;
    int column = 0;
};
