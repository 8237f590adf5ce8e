#pragma once
// The analysis as files: the summary, three CSVs and a gnuplot script that draws them.
// Every byte is the same for the same filter and options, in any locale. The columns:
//
// analysis.csv, one row a grid point, 0 to the Nyquist frequency:
//   f_over_fN            the frequency over the Nyquist frequency, 0..1
//   frequency_hz         f/fN times fs/2; nan without a sample rate
//   w                    radians a sample, pi f/fN
//   real, imag           H(e^jw)
//   magnitude            |H|
//   magnitude_db         20 log10 |H|; -inf at a zero, inf at a pole, nan where H is 0/0
//   phase                arg H in (-pi, pi]; nan where H is 0 or has no value
//   phase_unwrapped      the phase on by whole turns, no step above pi
//   group_delay_samples  -d(arg H)/dw in samples; nan where A or B is 0
// poles_zeros.csv, one row a distinct root:
//   kind                 zero or pole
//   real, imaginary      the root in the z plane
//   radius, angle        |z| and arg z in (-pi, pi]
//   multiplicity         how many times it is a root
//   common               of those, how many the other polynomial shares
// impulse.csv, one row a sample:
//   n                    the sample, from 0
//   impulse              the response to 1, 0, 0, ...
//   step                 the response to 1, 1, 1, ...
#include <string>
#include <vector>

#include "analysis/filter.h"
#include "analysis/frequency_response.h"
#include "analysis/roots.h"
#include "analysis/summary.h"
#include "analysis/time_response.h"

namespace analysis {

struct Options {
    int points = default_points;    // min_points..max_points
    int samples = default_samples;  // 1..max_samples
    double fs_hz = 0.0;             // > 0: frequencies in Hz too
    bool log_frequency = false;     // the grid and the frequency axes logarithmic
};

// Everything about one filter, computed once.
struct Report {
    Filter filter;
    Options options;
    std::vector<GridPoint> grid;  // as options.log_frequency asks
    PolesZeros roots;
    TimeResponse time;
    Summary summary;  // from a linear grid, whatever the plots' axis
};

Report make_report(const Filter& filter, const Options& options);

std::string summary_txt(const Report& report);
std::string analysis_csv(const Report& report);
std::string poles_zeros_csv(const Report& report);
std::string impulse_csv(const Report& report);

// plots.gp: run in the folder of the CSVs, it writes each view as PNG and SVG.
std::string gnuplot_script(const Report& report);

// The pictures plots.gp writes, without extension.
inline constexpr const char* plot_names[] = {"plot-magnitude-db", "plot-phase", "plot-group-delay",
                                             "plot-pole-zero", "plot-impulse-step"};

}  // namespace analysis
