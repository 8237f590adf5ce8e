/*
 * Compares a filter built from a coefficient file's exact values with the one built from the text
 * of its form fields. look_at() analyses both in the same way; rounding_report() then walks the
 * two response grids side by side, takes the largest pole radii and adds a warning where the typed
 * filter has lost something the exact one had. rounding_text() only formats the finished report,
 * so the numbers can be used without it.
 */
#include "frontends/common/rounding_report.h"

#include <algorithm>
#include <cmath>

#include "analysis/frequency_response.h"
#include "analysis/number_text.h"
#include "analysis/roots.h"
#include "analysis/summary.h"
#include "frontends/common/field_spelling.h"

namespace frontends::common {
namespace {

std::vector<double> values(const std::vector<Coefficient>& column, bool typed) {
    std::vector<double> out;
    for (const Coefficient& c : column) out.push_back(typed ? field_value(c.field) : c.value);
    return out;
}

// Whether a pole on or outside the unit circle makes the filter no longer stable.
bool unstable(analysis::Stability stability) {
    return stability == analysis::Stability::marginal || stability == analysis::Stability::unstable;
}

struct Looked {
    analysis::PolesZeros roots;
    std::vector<analysis::GridPoint> grid;
    analysis::Summary summary;
};

Looked look_at(const analysis::Filter& filter) {
    Looked looked;
    looked.roots = analysis::poles_zeros(filter);
    looked.grid = analysis::frequency_response(filter, analysis::default_points);
    looked.summary = analysis::summarise(filter, looked.roots, looked.grid);
    return looked;
}

// Six digits, unless they would show a radius just off the unit circle as 1.
std::string radius_text(double radius) {
    const std::string text = analysis::short_text(radius, 6);
    // In six digits 0.9999998 reads "1", which would hide which side of the circle the pole is on;
    // the exact form is used then. A radius of exactly 1 keeps its "1".
    return text == "1" && radius != 1.0 ? analysis::exact_text(radius) : text;
}

}  // namespace

analysis::Filter exact_filter(const Coefficients& coefficients) {
    return {values(coefficients.numerator, false), values(coefficients.denominator, false)};
}

analysis::Filter typed_filter(const Coefficients& coefficients) {
    return {values(coefficients.numerator, true), values(coefficients.denominator, true)};
}

std::optional<RoundingReport> rounding_report(const Coefficients& coefficients) {
    RoundingReport report;
    report.rounded = coefficients.rounded_count();
    // Returned before the two analyses, so an unchanged file costs none of that work.
    if (report.rounded == 0) return std::nullopt;
    report.coefficients = static_cast<int>(coefficients.numerator.size() + coefficients.denominator.size());
    const analysis::Filter exact = exact_filter(coefficients);
    const analysis::Filter typed = typed_filter(coefficients);
    const Looked before = look_at(exact);
    const Looked after = look_at(typed);

    // The pass band as the grid shows it: within 3 dB of the highest gain on the grid.
    double peak_db = -HUGE_VAL;
    // Infinite and undefined gains are left out. If no point is finite the peak stays minus
    // infinity, but the loop below then skips every point and the changes stay 0.
    for (const analysis::GridPoint& p : before.grid)
        if (std::isfinite(p.value.magnitude_db)) peak_db = std::max(peak_db, p.value.magnitude_db);
    // Both grids are made with default_points, so index i is taken as the same frequency in each.
    for (std::size_t i = 0; i < before.grid.size() && i < after.grid.size(); ++i) {
        const double from = before.grid[i].value.magnitude_db;
        const double to = after.grid[i].value.magnitude_db;
        if (!std::isfinite(from) || !std::isfinite(to)) continue;
        const double change = std::fabs(to - from);
        // Strictly greater, so the lowest index wins a tie: changes of 0.2, 0.5 and 0.5 dB report
        // the second point.
        if (change > report.largest_change_db) {
            report.largest_change_db = change;
            report.largest_change_f_over_fN = before.grid[i].f_over_fN;
        }
        // The exact gain alone decides membership. With a peak of 0 dB, a point at -2 dB moving by
        // 0.1 counts here, while one at -40 dB moving by 5 counts only in the overall maximum.
        if (from >= peak_db - analysis::half_power_db && change > report.pass_band_change_db)
            report.pass_band_change_db = change;
    }
    report.exact_pole_radius = analysis::largest_radius(before.roots.poles);
    report.typed_pole_radius = analysis::largest_radius(after.roots.poles);

    // Only a change is reported: a numerator already zero in the file gives no warning.
    if (!before.roots.numerator_zero && after.roots.numerator_zero)
        report.warnings.push_back("rounding makes the numerator all zero: the typed filter's response is 0");
    if (!before.roots.denominator_zero && after.roots.denominator_zero)
        report.warnings.push_back(
            "rounding makes the denominator all zero: the typed filter has no response");
    // A filter that was marginal in the file counts as unstable already, so moving its pole
    // further out adds no warning.
    if (!unstable(before.summary.stability) && unstable(after.summary.stability)) {
        report.warnings.push_back(
            after.summary.stability == analysis::Stability::unstable
                ? "rounding moves a pole outside the unit circle: the typed filter is unstable"
                : "rounding moves a pole onto the unit circle: the typed filter is not stable");
    }
    return report;
}

std::string rounding_text(const RoundingReport& report, std::string_view prefix) {
    const std::string start(prefix);
    std::string text = start + std::to_string(report.rounded) + " of " + std::to_string(report.coefficients) +
                       " coefficients rounded to fit ten characters; the gain moves by up to " +
                       analysis::short_text(report.largest_change_db, 3) +
                       " dB (at f/fN = " + analysis::short_text(report.largest_change_f_over_fN, 3) + "), " +
                       analysis::short_text(report.pass_band_change_db, 3) + " dB in the pass band\n";
    text += start + "largest pole radius: " + radius_text(report.exact_pole_radius) + " in the file, " +
            radius_text(report.typed_pole_radius) + " typed\n";
    // Warnings come last and there may be none, so the text has at least two lines.
    for (const std::string& warning : report.warnings) text += start + "warning: " + warning + "\n";
    return text;
}

}  // namespace frontends::common
