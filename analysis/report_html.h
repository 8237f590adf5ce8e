#pragma once
// report.html: one page, self-contained (Chart.js inside it, no network), that opens
// from the file: the summary as a table, and the five views as interactive charts. A
// frequency chart reads out the exact values of the grid point under the pointer
// (the CSV's, digit for digit), zooms to a dragged range or the range typed above the
// charts, and resets; the three frequency charts zoom together.
#include <string>

#include "analysis/report_files.h"

namespace analysis {

// title: what the page is of, shown as its heading ("lowpass.txt").
std::string report_html(const Report& report, const std::string& title);

// Chart.js's minified text, built in from libjs-chart.js.
std::string chart_js();

}  // namespace analysis
