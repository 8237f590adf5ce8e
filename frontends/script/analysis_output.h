#pragma once
// What a batch run writes besides the classic screens: the analysis of the filter the
// program read back (summary.txt, analysis.csv, poles_zeros.csv, impulse.csv, plots.gp, report.html),
// and with --plots the pictures gnuplot draws from them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/filter.h"
#include "analysis/report_files.h"
#include "frontends/common/coefficient_file.h"
#include "frontends/common/command_line.h"
#include "host/bounded_wait.h"
#include "platform/settings.h"

namespace frontends::script {

struct AnalysisRequest {
    analysis::Options options;
    bool quiet = false;  // the summary into summary.txt only, not on stdout too
    bool plots = false;  // run gnuplot on plots.gp
    // --exact: the analysis of the coefficient file's own values, not of the typed ones.
    std::optional<analysis::Filter> exact{};
    std::string rounding{};  // the rounding report's lines, for the summary; empty when none
    std::string title;       // what report.html is of: the coefficient file's name, or how the filter came
    // How long gnuplot may draw before it is stopped: far above the few seconds the
    // largest grid takes.
    std::int64_t gnuplot_limit_ms = 120000;
};

struct AnalysisRequestResult {
    std::optional<AnalysisRequest> request;
    std::string error;  // one line, for status 2
};

// --points N, --samples N, --fs HZ, --log-frequency, --plots, --quiet, --exact (with
// --coefficients: coefficients is the file, as read); the title from the type-ahead.
AnalysisRequestResult analysis_request(
    const frontends::common::CommandLine& line,
    const std::optional<frontends::common::Coefficients>& coefficients = {});

// An analysis CSV's header with "_exact" after each name that is not a frequency: what
// --exact's columns are called, so no reader takes them for the typed filter's.
std::string exact_header(std::string csv);

// The analysis options' names, which go with --out only.
inline constexpr const char* analysis_option_names[] = {"--points", "--samples", "--fs",   "--log-frequency",
                                                        "--plots",  "--quiet",   "--exact"};

// Where gnuplot is on the environment's PATH; empty without one.
std::optional<std::filesystem::path> find_gnuplot(const vpc::Environment& environment);

struct AnalysisWritten {
    std::string failure;  // the first file that could not be written, or gnuplot's failure
    std::string notice;   // a line for stderr that is no failure (no gnuplot for --plots)
};

// The analysis files' names and bytes, in the order they are written; summary.txt first.
// Pure computing, so a batch run makes them while the program still draws its plots.
struct AnalysisFiles {
    std::vector<std::pair<std::string, std::string>> files;
};

AnalysisFiles analysis_files(const analysis::Filter& filter, const AnalysisRequest& request);

// Writes the files into dir (at once, each whole: the disk flushes overlap) and, unless
// quiet, the summary to stdout; then --plots, whose gnuplot is stopped at once on the
// person's wish (interruption).
AnalysisWritten write_analysis(const std::filesystem::path& dir, const AnalysisFiles& files,
                               const AnalysisRequest& request,
                               const std::optional<std::filesystem::path>& gnuplot,
                               const host::Interruption& interruption = {});

// The same, the files made first.
AnalysisWritten write_analysis(const std::filesystem::path& dir, const analysis::Filter& filter,
                               const AnalysisRequest& request,
                               const std::optional<std::filesystem::path>& gnuplot,
                               const host::Interruption& interruption = {});

// An output whole or not at all: a file that could not be written takes an earlier
// run's file of its name with it, which would otherwise pass for this run's. Empty, or
// the reason.
std::string put_output(const std::filesystem::path& dir, const std::string& name, std::string_view bytes);

}  // namespace frontends::script
