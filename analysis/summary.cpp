/*
 * Turns a filter, its roots and a sampled frequency response into summary figures, then into text.
 * summarise() judges stability and minimum phase from the roots, then scans the grid for the peak,
 * the half-power edges and the dips, using each grid neighbourhood as the bracket for a finer
 * search that evaluates the filter directly. The peak has to be refined first, because the
 * half-power level is measured down from it and the ripple is counted inside the band that level
 * defines. summary_text() computes nothing new about the response: it words the stored figures and
 * reads the shared roots from the same PolesZeros.
 */
#include "analysis/summary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/double_double.h"
#include "analysis/number_text.h"

namespace analysis {
namespace {

double db_at(const Filter& filter, double w) { return evaluate(filter, exact_frequency(w)).magnitude_db; }

// The extreme of the gain between two frequencies that bracket it, by golden section:
// sign +1 for a maximum, -1 for a minimum. Returns w.
double extreme(const Filter& filter, double a, double b, double sign) {
    // As g * g = 1 - g, the probe that survives a step lands where the narrower bracket needs one,
    // so each step costs one new evaluation. On [0, 1] the probes are 0.382 and 0.618; if the left
    // wins, b becomes 0.618 and 0.382 is already its upper probe.
    constexpr double g = 0.6180339887498949;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = sign * db_at(filter, c), fd = sign * db_at(filter, d);
    // The gain is flat at its extreme: w beyond 1e-10 moves the value by nothing.
    for (int i = 0; i < 80 && b - a > 1e-10; ++i) {
        if (fc > fd) {
            b = d, d = c, fd = fc;
            c = b - g * (b - a), fc = sign * db_at(filter, c);
        } else {
            a = c, c = d, fc = fd;
            d = a + g * (b - a), fd = sign * db_at(filter, d);
        }
    }
    const double w = (a + b) / 2;
    return w;
}

// Where the gain crosses `level` between two frequencies on either side of it.
double crossing(const Filter& filter, double a, double b, double level) {
    // The direction is fixed once from a, so the same bisection serves both edges of a band: a
    // stays on the side it began on.
    const bool rising = db_at(filter, a) < level;
    // Doubles near pi lie about 4e-16 apart, so the width test may never be met there and the step
    // count ends the loop.
    for (int i = 0; i < 80 && b - a > 1e-16; ++i) {
        const double m = (a + b) / 2;
        if ((db_at(filter, m) < level) == rising)
            a = m;
        else
            b = m;
    }
    return (a + b) / 2;
}

double grid_w(const std::vector<GridPoint>& grid, std::size_t i) { return grid[i].w; }

// A pole on the circle within the coefficients' rounding counts as on it: B vanishes
// at the point of the circle nearest it as it would at a root.
bool on_circle(const Filter& filter, const Root& pole) {
    const double r = std::abs(pole.value);
    if (!(std::abs(r - 1.0) <= 1e-6)) return false;  // NaN too: nowhere is no place on it
    double scale = 0.0;
    for (const double b : filter.denominator) scale += std::abs(b);
    // With a numerator of 1 the magnitude is 1/|B|, so the final test asks whether |B| is within
    // the allowance. For B = 1 - z^-1 the scale is 2 and the allowance about 1.4e-14. The negated
    // comparison makes an infinite or NaN magnitude count as on the circle.
    const Value at = evaluate(Filter{{1.0}, filter.denominator}, exact_frequency(std::arg(pole.value)));
    const double allowance = 16.0 * static_cast<double>(filter.denominator.size()) *
                             std::numeric_limits<double>::epsilon() * scale;
    return !(at.magnitude * allowance < 1.0);
}

}  // namespace

// Expects the grid in increasing w, as neighbours become search brackets. Each early return leaves
// the later fields at their defaults; an empty grid, or one with only NaN gains, ends with a NaN
// peak.
Summary summarise(const Filter& filter, const PolesZeros& roots, const std::vector<GridPoint>& grid) {
    Summary s;
    s.defined = !roots.denominator_zero;
    s.largest_pole_radius = largest_radius(roots.poles);
    for (const Root& zero : roots.zeros) s.common_roots += zero.common;
    if (!s.defined) {
        s.stability = Stability::undefined;
        return s;
    }
    if (filter.denominator.empty() || filter.denominator[0] == 0.0) {
        s.stability = Stability::no_recursion;
    } else {
        s.stability = Stability::stable;
        for (const Root& pole : roots.poles) {
            if (on_circle(filter, pole)) {
                // Marginal replaces only stable, while unstable overwrites either, so the verdict
                // does not depend on the order of the poles.
                if (s.stability == Stability::stable) s.stability = Stability::marginal;
            } else if (!(std::abs(pole.value) < 1.0)) {  // a pole the solver lost is not inside
                s.stability = Stability::unstable;
            }
        }
    }
    // A zero at infinity lies outside the circle and rules minimum phase out, as does a finite
    // zero of radius exactly 1.
    s.minimum_phase =
        s.stability == Stability::stable && !roots.numerator_zero && roots.zeros_at_infinity == 0;
    for (const Root& zero : roots.zeros)
        if (std::abs(zero.value) >= 1.0) s.minimum_phase = false;

    s.dc_gain_db = db_at(filter, 0.0);
    // Nyquist is w = pi, which no double holds exactly, so it is not passed through db_at as a
    // rounded w.
    s.nyquist_gain_db = evaluate(filter, grid_frequency(1, 1)).magnitude_db;

    std::size_t top = 0;
    bool any = false;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const double db = grid[i].value.magnitude_db;
        if (std::isnan(db)) continue;
        // Without the flag, a NaN at grid[0] would win for good, since every comparison with it is
        // false. Equal peaks keep the lowest frequency.
        if (!any || db > grid[top].value.magnitude_db) top = i, any = true;
    }
    if (!any) {
        s.peak_gain_db = std::numeric_limits<double>::quiet_NaN();
        s.peak_f_over_fN = s.peak_gain_db;
        return s;
    }
    s.peak_gain_db = grid[top].value.magnitude_db;
    s.peak_f_over_fN = grid[top].f_over_fN;
    if (!std::isfinite(s.peak_gain_db)) return s;  // a pole on the circle, or H = 0
    const std::size_t n = grid.size();
    {
        // At either end of the grid the bracket shrinks to the one interval that exists.
        const double a = grid_w(grid, top == 0 ? 0 : top - 1), b = grid_w(grid, std::min(top + 1, n - 1));
        const double w = extreme(filter, a, b, 1.0);
        const double db = db_at(filter, w);
        // The search result is taken only if higher, so the reported peak never falls below the
        // best grid point.
        if (db > s.peak_gain_db) {
            s.peak_gain_db = db;
            s.peak_f_over_fN = w / std::numbers::pi;
        }
    }

    const double level = s.peak_gain_db - half_power_db;
    // A NaN gain compares false and so counts as outside the band.
    const auto in_band = [&](std::size_t i) { return grid[i].value.magnitude_db >= level; };
    // Each change of side between neighbours yields one frequency, in increasing order: a single
    // band pass hump gives its lower edge, then its upper.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (in_band(i) != in_band(i + 1))
            s.half_power_f_over_fN.push_back(crossing(filter, grid_w(grid, i), grid_w(grid, i + 1), level) /
                                             std::numbers::pi);

    // The gain is even in w, so both ends of the band are extremes too.
    std::optional<double> lowest_dip;
    for (std::size_t i = 0; i < n; ++i) {
        if (!in_band(i)) continue;
        const double db = grid[i].value.magnitude_db;
        // Strict on the left but not on the right, so a flat bottom counts once: in 5, 3, 3, 5
        // only the first 3 qualifies. A point at the band's edge is no dip, as its neighbour
        // outside is lower.
        const bool below_left = i == 0 || db < grid[i - 1].value.magnitude_db;
        const bool below_right = i + 1 == n || db <= grid[i + 1].value.magnitude_db;
        if (!below_left || !below_right || n < 3) continue;
        const double a = grid_w(grid, i == 0 ? 0 : i - 1), b = grid_w(grid, std::min(i + 1, n - 1));
        const double dip = std::min(db, db_at(filter, extreme(filter, a, b, -1.0)));
        if (!lowest_dip || dip < *lowest_dip) lowest_dip = dip;
    }
    // Stays unset when the gain has no dip in the band, which the text reports differently from a
    // ripple of 0 dB.
    if (lowest_dip) s.ripple_db = s.peak_gain_db - *lowest_dip;
    return s;
}

namespace {

// fN is half the sampling rate: 0.25 at 48000 Hz is 6000 Hz. A rate of 0 or less leaves the hertz
// out.
std::string frequency_text(double f_over_fN, double fs_hz) {
    std::string text = "f/fN " + short_text(f_over_fN);
    if (fs_hz > 0) text += " (" + short_text(f_over_fN * fs_hz / 2) + " Hz)";
    return text;
}

std::string db_text(double db) { return short_text(db) + " dB"; }

std::string root_text(std::complex<double> z) {
    std::string text = short_text(z.real());
    // The sign goes into the joining text and the size follows, so a negative part reads "a - bj"
    // and not "a + -bj".
    if (z.imag() != 0.0) text += (z.imag() < 0 ? " - " : " + ") + short_text(std::abs(z.imag())) + "j";
    return text;
}

}  // namespace

std::string summary_text(const Summary& s, const PolesZeros& roots, double fs_hz) {
    std::string out;
    const auto line = [&](const std::string& name, const std::string& value) {
        out += name + ": " + value + "\n";
    };
    if (!s.defined) {
        line("response", "none: the denominator is all zero, H has no value");
        line("stable", "no (no denominator)");
        line("minimum phase", "no");
        return out;
    }
    line("DC gain", db_text(s.dc_gain_db));
    line("Nyquist gain", db_text(s.nyquist_gain_db));
    // Only NaN means no peak; an infinite one is still printed with its frequency, but has no pass
    // band below.
    if (std::isnan(s.peak_gain_db))
        line("peak gain", "none");
    else
        line("peak gain", db_text(s.peak_gain_db) + " at " + frequency_text(s.peak_f_over_fN, fs_hz));
    std::string crossings;
    for (const double f : s.half_power_f_over_fN)
        crossings += (crossings.empty() ? "" : ", ") + frequency_text(f, fs_hz);
    line("-3 dB frequencies", crossings.empty() ? "none" : crossings);
    if (std::isfinite(s.peak_gain_db))
        line("pass band ripple", s.ripple_db ? db_text(*s.ripple_db) : "none (no dip in the pass band)");
    else
        line("pass band ripple", "none (no pass band)");
    line("largest pole radius",
         roots.poles.empty() ? "none (no poles)" : short_text(s.largest_pole_radius, 10));
    switch (s.stability) {
        case Stability::stable: line("stable", "yes"); break;
        case Stability::marginal: line("stable", "no (poles on the unit circle)"); break;
        case Stability::unstable: line("stable", "no (poles outside the unit circle)"); break;
        case Stability::no_recursion: line("stable", "no (b0 is 0: no y[n] to solve for)"); break;
        case Stability::undefined: line("stable", "no"); break;
    }
    line("minimum phase", s.minimum_phase ? "yes" : "no");
    std::string common;
    for (const Root& zero : roots.zeros) {
        if (zero.common == 0) continue;
        common += (common.empty() ? "" : ", ") + root_text(zero.value);
        if (zero.common > 1) common += " (x" + std::to_string(zero.common) + ")";
    }
    // Both leading coefficients being 0 means a shared delay. It has no finite root to list, and
    // s.common_roots does not include it.
    if (roots.zeros_at_infinity > 0 && roots.poles_at_infinity > 0)
        common += std::string(common.empty() ? "" : ", ") + "z^-1 in both";
    line("common zeros and poles", common.empty() ? "none" : common);
    return out;
}

}  // namespace analysis
