/*
 * Turns one filter and its options into a Report, then writes that Report as a summary, three CSV
 * tables and a gnuplot script. make_report does the computing and must come first; the writers
 * only read the Report and build strings. The script refers to CSV columns by number, so a change
 * of column order in a table has to be carried into gnuplot_script.
 */
#include "analysis/report_files.h"

#include <cmath>

#include "analysis/number_text.h"

namespace analysis {

Report make_report(const Filter& filter, const Options& options) {
    // The braces follow the field order of Report; grid and summary start empty because the
    // summary needs both the roots and a grid.
    Report r{filter, options, {}, poles_zeros(filter), time_response(filter, options.samples), {}};
    r.grid = frequency_response(filter, options.points, Spacing::linear);
    // Has to run before the grid is replaced below, or a logarithmic request could change the
    // summary's figures.
    r.summary = summarise(filter, r.roots, r.grid);
    if (options.log_frequency) r.grid = frequency_response(filter, options.points, Spacing::logarithmic);
    return r;
}

std::string summary_txt(const Report& report) {
    return summary_text(report.summary, report.roots, report.options.fs_hz);
}

namespace {

void cell(std::string& out, double value) {
    out += exact_text(value);
    out += ',';
}

// Overwrites the comma the last cell left, so the row needs at least one cell before this call.
void end_row(std::string& out) { out.back() = '\n'; }

}  // namespace

std::string analysis_csv(const Report& report) {
    std::string out =
        "f_over_fN,frequency_hz,w,real,imag,magnitude,magnitude_db,phase,phase_unwrapped,group_delay_"
        "samples\n";
    const double fs = report.options.fs_hz;
    for (const GridPoint& p : report.grid) {
        cell(out, p.f_over_fN);
        // With fs = 48000, f/fN = 0.5 gives 12000 Hz. A rate of 0 or below writes nan, which the
        // script declares as missing data.
        cell(out, fs > 0 ? p.f_over_fN * fs / 2 : std::nan(""));
        cell(out, p.w);
        cell(out, p.value.re);
        cell(out, p.value.im);
        cell(out, p.value.magnitude);
        cell(out, p.value.magnitude_db);
        cell(out, p.value.phase);
        cell(out, p.phase_unwrapped);
        cell(out, p.value.group_delay);
        end_row(out);
    }
    return out;
}

std::string poles_zeros_csv(const Report& report) {
    std::string out = "kind,real,imaginary,radius,angle,multiplicity,common\n";
    for (const auto& [kind, roots] :
         {std::pair{"zero", &report.roots.zeros}, std::pair{"pole", &report.roots.poles}}) {
        for (const Root& root : *roots) {
            out += kind;
            out += ',';
            cell(out, root.value.real());
            cell(out, root.value.imag());
            cell(out, std::abs(root.value));
            cell(out, std::arg(root.value));
            // The last two columns are integers and bring their own newline, so end_row is not
            // called here.
            out += std::to_string(root.multiplicity) + ',' + std::to_string(root.common) + '\n';
        }
    }
    return out;
}

std::string impulse_csv(const Report& report) {
    std::string out = "n,impulse,step\n";
    // The length of impulse drives the loop, so step must hold at least as many samples.
    for (std::size_t n = 0; n < report.time.impulse.size(); ++n) {
        out += std::to_string(n) + ',';
        cell(out, report.time.impulse[n]);
        cell(out, report.time.step[n]);
        end_row(out);
    }
    return out;
}

namespace {

template <typename Of>
bool any_finite(std::size_t n, Of of) {
    // With n = 0 the loop does not run and the answer is false, so an empty series counts as
    // having nothing to plot.
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(of(i))) return true;
    return false;
}

// A view with no finite value (H = 0 has no dB, an all-zero denominator no H at all):
// gnuplot refuses to plot a data file with no valid points and stops the script, so an
// empty frame on fixed axes stands in for it, saying why, and the axes go back after.
std::string empty_plot(double x_from, double x_to, const std::string& x_range_after) {
    // Label 1 and both ranges outlast the plot command, so they are put back for the next view: x
    // to the caller's range, y to automatic.
    return "  set xrange [" + exact_text(x_from) + ":" + exact_text(x_to) +
           "]\n"
           "  set yrange [-1:1]\n"
           "  set label 1 \"no finite value to plot\" at graph 0.5,0.5 center\n"
           "  plot NaN notitle\n"
           "  unset label 1\n"
           "  set xrange " +
           x_range_after +
           "\n"
           "  set yrange [*:*]\n";
}

}  // namespace

std::string gnuplot_script(const Report& report) {
    const bool hz = report.options.fs_hz > 0;
    // The CSV column for the x axis: 2 is frequency_hz, 1 is f_over_fN.
    const std::string x = hz ? "2" : "1";
    const auto& g = report.grid;
    const auto x_of = [&](std::size_t i) {
        return hz ? g[i].f_over_fN * report.options.fs_hz / 2 : g[i].f_over_fN;
    };
    const std::string x_range = hz ? "[*:*]" : "[*:1]";
    const auto frequency_plot = [&](const std::string& plot, auto of) {
        // Two points are needed to give the empty frame a from and a to; with fewer, the plot
        // command goes in as it is.
        if (g.size() >= 2 && !any_finite(g.size(), of))
            return empty_plot(x_of(0), x_of(g.size() - 1), x_range);
        return plot;
    };
    const std::string x_label = hz ? "frequency (Hz)" : "f / fN";
    const double peak = report.summary.peak_gain_db;
    // A peak that is infinite or NaN can give neither a lower axis limit nor a half-power line.
    const bool has_level = report.summary.defined && std::isfinite(peak);
    std::string s;
    s += "# The five views of the analysis, each as PNG and SVG, from the CSVs beside this\n"
         "# file. Edit it and run it again in this folder: gnuplot plots.gp\n"
         "set datafile separator comma\n"
         "set datafile missing \"nan\"\n"
         "set grid\n"
         "set key below horizontal height 1.2\n";
    s += "set xlabel \"" + x_label + "\"\n";
    if (report.options.log_frequency) s += "set logscale x\n";
    s += hz ? "set xrange [*:*]\n" : "set xrange [*:1]\n";
    // What follows up to the closing brace runs twice, first for PNG and then for SVG, so a
    // setting changed for one view must be restored before the second pass.
    s += "do for [format in \"png svg\"] {\n"
         "  if (format eq \"png\") { set terminal pngcairo size 900,600 font \"sans,11\" } "
         "else { set terminal svg size 900,600 font \"sans,11\" dynamic }\n";
    // Magnitude in dB, with its half-power line.
    s += "  set output \"plot-magnitude-db.\".format\n"
         "  set title \"Magnitude\"\n"
         "  set ylabel \"|H| (dB)\"\n";
    // In the y range, a bound written before "< *" lets gnuplot choose the lower end but not go
    // below that bound: with a peak of 0 dB the axis reaches down to -200 at the furthest.
    if (has_level) {
        // The stop band of a sharp filter can lie hundreds of dB down at a zero; the
        // axis stops 200 dB below the peak.
        s += "  set yrange [" + exact_text(peak - 200.0) + " < * : *]\n";
        s += "  plot \"analysis.csv\" using " + x +
             ":7 skip 1 with lines lw 2 title \"|H|\", \\\n"
             "       " +
             exact_text(peak - half_power_db) + " with lines dt 2 lc rgb \"red\" title \"-3 dB\"\n";
    } else {
        s += "  set yrange [*:*]\n";
        s +=
            frequency_plot("  plot \"analysis.csv\" using " + x + ":7 skip 1 with lines lw 2 title \"|H|\"\n",
                           [&](std::size_t i) { return g[i].value.magnitude_db; });
    }
    // Drops the magnitude's lower limit, which would otherwise hold for the phase.
    s += "  set yrange [*:*]\n";
    s += "  set output \"plot-phase.\".format\n"
         "  set title \"Phase, unwrapped\"\n"
         "  set ylabel \"arg H (radians)\"\n";
    s += frequency_plot(
        "  plot \"analysis.csv\" using " + x + ":9 skip 1 with lines lw 2 title \"unwrapped phase\"\n",
        [&](std::size_t i) { return g[i].phase_unwrapped; });
    s += "  set output \"plot-group-delay.\".format\n"
         "  set title \"Group delay\"\n"
         "  set ylabel \"samples\"\n";
    s += frequency_plot(
        "  plot \"analysis.csv\" using " + x + ":10 skip 1 with lines lw 2 title \"group delay\"\n",
        [&](std::size_t i) { return g[i].value.group_delay; });
    // The pole-zero plot: equal axes, the unit circle, o for zeros and x for poles, and
    // a multiplicity above one written beside its root.
    s +=
        "  set output \"plot-pole-zero.\".format\n"
        "  set title \"Poles and zeros\"\n"
        "  set xlabel \"real\"\n"
        "  set ylabel \"imaginary\"\n"
        "  unset logscale x\n"
        "  set size ratio -1\n"
        "  set xrange [*<-1.2:1.2<*]\n"
        "  set yrange [*<-1.2:1.2<*]\n"
        "  set parametric\n"
        "  set trange [0:2*pi]\n"
        "  plot cos(t), sin(t) with lines lc rgb \"gray\" title \"unit circle\", \\\n"
        "       \"poles_zeros.csv\" using 2:(strcol(1) eq \"zero\" ? $3 : NaN) skip 1 with points pt 6 ps 2 "
        "lw 2 "
        "lc rgb \"blue\" title \"zeros\", \\\n"
        "       \"poles_zeros.csv\" using 2:(strcol(1) eq \"pole\" ? $3 : NaN) skip 1 with points pt 2 ps 2 "
        "lw 2 "
        "lc rgb \"red\" title \"poles\", \\\n"
        "       \"poles_zeros.csv\" using 2:3:($6 > 1 ? sprintf(\" %d\", $6) : \"\") skip 1 with labels left "
        "offset 1,1 notitle\n"
        "  unset parametric\n"
        "  set size noratio\n"
        "  set yrange [*:*]\n";
    // The pole-zero view left its own x label and an x range around the unit circle; both are
    // replaced here.
    s += "  set output \"plot-impulse-step.\".format\n"
         "  set title \"Impulse and step responses\"\n"
         "  set xlabel \"n (samples)\"\n"
         "  set ylabel \"y[n]\"\n"
         "  set xrange [*:*]\n";
    const auto& t = report.time;
    // One finite value in either series is enough to draw both. Otherwise the empty frame runs
    // from 0 to the last sample, or to 1 when there are fewer than two samples, so its range has
    // some width.
    if (any_finite(t.impulse.size(), [&](std::size_t i) { return t.impulse[i]; }) ||
        any_finite(t.step.size(), [&](std::size_t i) { return t.step[i]; }))
        s +=
            "  plot \"impulse.csv\" using 1:2 skip 1 with impulses lw 2 lc rgb \"blue\" title \"impulse\", "
            "\\\n"
            "       \"impulse.csv\" using 1:2 skip 1 with points pt 7 ps 0.6 lc rgb \"blue\" notitle, \\\n"
            "       \"impulse.csv\" using 1:3 skip 1 with steps lw 2 lc rgb \"dark-orange\" title \"step\"\n";
    else
        s += empty_plot(0, std::fmax(1.0, static_cast<double>(t.impulse.size()) - 1), "[*:*]");
    // Puts back the frequency label, log scale and range that the pole-zero and impulse views
    // changed, for the magnitude view of the next pass.
    s += "  set xlabel \"" + x_label + "\"\n";
    if (report.options.log_frequency) s += "  set logscale x\n";
    s += hz ? "  set xrange [*:*]\n" : "  set xrange [*:1]\n";
    // An output set to nothing closes the last picture, so it is written out in full.
    s += "  set output\n"
         "}\n";
    return s;
}

}  // namespace analysis
