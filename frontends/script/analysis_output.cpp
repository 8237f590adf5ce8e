/*
 * Turns command-line options into a filter's analysis and puts the results as files in a folder,
 * with gnuplot's pictures on request. analysis_request checks the options and gives back a request
 * or a refusal; analysis_files makes every text in memory from one report; write_analysis puts
 * them in the folder, prints the summary and then starts gnuplot. gnuplot comes last because it
 * reads plots.gp from that folder, and it is not started when a file could not be written.
 * Failures travel as text, an empty string meaning success.
 */
#include "frontends/script/analysis_output.h"

#include "frontends/common/rounding_report.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <string_view>

#include "analysis/report_html.h"
#include "frontends/script/soon.h"
#include "host/clock.h"
#include "host/escaped.h"
#include "host/whole_file.h"

namespace frontends::script {
namespace {

// from_chars skips no leading space and takes no plus sign, and ptr == end demands that the whole
// text was used: "12" passes, while "12x", " 12", "+12" and an empty text fail. A number too large
// for long long fails through ec.
bool whole_number(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end && !text.empty();
}

// from_chars also reads "inf" and "nan" as numbers, so a caller that needs a finite value must
// test for it.
bool real_number(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end && !text.empty();
}

constexpr std::size_t max_quoted_log = 200;

// gnuplot plots.gp in dir, its chatter kept in a log beside; the first line of the log
// on failure.
std::string run_gnuplot(const std::filesystem::path& gnuplot, const std::filesystem::path& dir,
                        std::int64_t limit_ms, const host::Interruption& interruption) {
    const std::filesystem::path log = dir / "plots.log";
    // gnuplot opens its pictures by name (plot-*.svg, plot-*.png), following links: what
    // is planted under such a name and is no file of its own goes first.
    std::error_code failure;
    // The error_code forms make an unreadable folder end the loop instead of throwing.
    // symlink_status looks at a link itself rather than its target, so a link to a regular file is
    // removed too, while regular pictures of an earlier run stay.
    for (std::filesystem::directory_iterator entry(dir, failure);
         !failure && entry != std::filesystem::directory_iterator(); entry.increment(failure)) {
        std::error_code ignored;
        if (entry->path().filename().string().starts_with("plot-") &&
            entry->symlink_status(ignored).type() != std::filesystem::file_type::regular)
            std::filesystem::remove(entry->path(), ignored);
    }
    // The summary written by write_analysis may still sit in stdio's buffer; it goes out now
    // rather than after a wait that can last up to the limit.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return "cannot start gnuplot";
    // The process may have other threads, so the child keeps to plain system calls until gnuplot
    // replaces it.
    if (child == 0) {
        // A new file: a link planted at the name is removed, never written through.
        unlink(log.c_str());
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        // _exit leaves the parent's exit handlers and copied stdio buffers alone. The parent sees
        // 127 as a failed run. The chdir is needed because plots.gp is named without a folder.
        if (fd < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(127);
        // The signals the run holds are gnuplot's to take as it always does.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The copies made by dup2 do not carry O_CLOEXEC, so descriptors 0, 1 and 2 stay open in
        // gnuplot while fd and null close. Output and errors share one open file and so one
        // position: neither overwrites the other.
        dup2(null, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(gnuplot.c_str(), "gnuplot", "plots.gp", static_cast<char*>(nullptr));
        // Reached only when execl failed.
        _exit(127);
    }
    // gnuplot draws the largest grid in a few seconds; one that is still at it after the
    // limit waits on something that never comes, and the run must not wait with it.
    const std::int64_t deadline = host::now_ms() + limit_ms;
    int status = 0;
    bool stopped = false;
    bool interrupted = false;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        // The loop goes on after the kill so that waitpid collects the child and no zombie is
        // left.
        if (stopped) {  // killed: its end is a moment away
            usleep(10000);
            continue;
        }
        // A child's end wakes no descriptor: looked for every 10 ms, the person's wish at once.
        const host::Waited waited = host::wait_for({}, std::min(deadline, host::now_ms() + 10), interruption);
        // With 4 ms left the wait above lasts 4 ms, not 10, so the limit is not overrun by a whole
        // step. SIGKILL cannot be caught or ignored, so a hanging gnuplot does end.
        if (waited == host::Waited::interrupted || host::left_ms(deadline) == 0) {
            kill(child, SIGKILL);
            stopped = true;
            interrupted = waited == host::Waited::interrupted;
        }
    }
    // The first line, and no more of it than a message holds: gnuplot's words are another
    // program's, escaped before they reach a terminal.
    std::string first_line;
    if (std::ifstream in(log); in) {
        char c = 0;
        while (first_line.size() <= max_quoted_log && in.get(c) && c != '\n') first_line += c;
    }
    first_line = host::escaped(first_line, max_quoted_log);
    // An interruption sets stopped as well, so it is tested first; otherwise it would be reported
    // as a time limit reached.
    if (interrupted) return "gnuplot plots.gp was stopped: the program was ended";
    if (stopped)
        return "gnuplot plots.gp did not end within " + std::to_string(limit_ms / 1000) +
               " s and was stopped (see " + log.string() + ")";
    // WEXITSTATUS has a meaning only when WIFEXITED holds. A log with words in it is kept even
    // after success; when its size cannot be read, file_size gives a value other than 0 and
    // nothing is removed.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        std::error_code ignored;
        if (std::filesystem::file_size(log, ignored) == 0) std::filesystem::remove(log, ignored);
        return {};
    }
    return "gnuplot plots.gp failed" + (first_line.empty() ? std::string() : ": " + first_line) + " (see " +
           log.string() + ")";
}

}  // namespace

// The first option that fails its check decides the refusal, and no request comes back with it.
// Options not given leave the request's defaults in place.
AnalysisRequestResult analysis_request(const frontends::common::CommandLine& line,
                                       const std::optional<frontends::common::Coefficients>& coefficients) {
    AnalysisRequest request;
    if (line.find("--exact") != nullptr) {
        if (!coefficients) return {std::nullopt, "--exact needs the file's own values: --coefficients FILE"};
        request.exact = frontends::common::exact_filter(*coefficients);
    }
    // Does not depend on --exact: the rounding text is added whenever coefficients are there and
    // rounding_report has something to give.
    if (coefficients) {
        if (const auto report = frontends::common::rounding_report(*coefficients))
            request.rounding = frontends::common::rounding_text(*report, "rounding: ");
    }
    if (const auto* points = line.find("--points")) {
        long long n = 0;
        // The range is tested while the number is still a long long, so the cast to int below sees
        // only accepted values.
        if (!whole_number(points->value, n) || n < analysis::min_points || n > analysis::max_points)
            return {std::nullopt, "--points " + points->value + ": give a whole number of grid points from " +
                                      std::to_string(analysis::min_points) + " to " +
                                      std::to_string(analysis::max_points)};
        request.options.points = static_cast<int>(n);
    }
    if (const auto* samples = line.find("--samples")) {
        long long n = 0;
        if (!whole_number(samples->value, n) || n < 1 || n > analysis::max_samples)
            return {std::nullopt, "--samples " + samples->value +
                                      ": give a whole number of samples from 1 to " +
                                      std::to_string(analysis::max_samples)};
        request.options.samples = static_cast<int>(n);
    }
    if (const auto* fs = line.find("--fs")) {
        double hz = 0.0;
        // isfinite is needed beside the sign test: "nan" parses, and nan <= 0.0 is false.
        if (!real_number(fs->value, hz) || !std::isfinite(hz) || hz <= 0.0)
            return {std::nullopt, "--fs " + fs->value + ": give the sample rate in Hz, a number above 0"};
        request.options.fs_hz = hz;
    }
    request.options.log_frequency = line.find("--log-frequency") != nullptr;
    request.plots = line.find("--plots") != nullptr;
    request.quiet = line.find("--quiet") != nullptr;
    request.title = "a typed filter";
    // The last coefficients or again source decides the title; other kinds leave it as it is.
    for (const auto& source : line.type_ahead) {
        if (source.kind == frontends::common::TypeAheadKind::coefficients)
            request.title = std::filesystem::path(source.value).filename().string();
        else if (source.kind == frontends::common::TypeAheadKind::again)
            request.title = "the last run's filter";
    }
    return {request, {}};
}

// Renames the columns of the first line and leaves the rows untouched: "w,gain" becomes
// "w,gain_exact".
std::string exact_header(std::string csv) {
    // min turns npos into the text's size, so a text without a newline is all header.
    const std::size_t end = std::min(csv.find('\n'), csv.size());
    std::string header;
    std::size_t at = 0;
    while (at < end) {
        const std::size_t comma = std::min(csv.find(',', at), end);
        const std::string name = csv.substr(at, comma - at);
        header += name;
        // Where a row is: the same for both filters.
        if (name != "f_over_fN" && name != "frequency_hz" && name != "w" && name != "column" && name != "n" &&
            name != "kind")
            header += "_exact";
        if (comma < end) header += ',';
        // After the last column comma equals end, so no comma is added and at passes end, which
        // closes the loop.
        at = comma + 1;
    }
    return header + csv.substr(end);
}

// Goes through PATH from left to right and returns the first executable match. The last entry,
// which has no colon after it, is tried before the search gives up.
std::optional<std::filesystem::path> find_gnuplot(const vpc::Environment& environment) {
    const auto path = environment.find("PATH");
    if (path == environment.end()) return std::nullopt;
    std::string_view rest = path->second;
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // An empty entry, as in "/usr/bin::/bin", is passed over, though a shell would read it as
        // the current folder.
        if (!dir.empty()) {
            // Absolute: gnuplot starts in the output folder, where a relative entry of PATH
            // would name another program, or one planted there.
            std::error_code ignored;
            const std::filesystem::path candidate =
                std::filesystem::absolute(std::filesystem::path(dir) / "gnuplot", ignored);
            if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// On failure whatever stands at the name is removed too, so a file of an earlier run is not taken
// for this run's. The reason for the failed write is returned, not that of a failed removal.
std::string put_output(const std::filesystem::path& dir, const std::string& name, std::string_view bytes) {
    host::FileWrite file = host::replace_file(dir / name, bytes);
    if (file) return {};
    std::error_code ignored;
    std::filesystem::remove(dir / name, ignored);
    return std::move(file.reason);
}

AnalysisFiles analysis_files(const analysis::Filter& filter, const AnalysisRequest& request) {
    // One report feeds every file, so summary, tables and plots describe the same filter: the
    // exact one when the request has it, else the typed one.
    const analysis::Report report =
        analysis::make_report(request.exact ? *request.exact : filter, request.options);
    std::string summary = analysis::summary_txt(report);
    if (request.exact) summary += "coefficients: the file's own values (--exact), not the typed ones\n";
    summary += request.rounding;
    const auto columns = [&](std::string csv) { return request.exact ? exact_header(std::move(csv)) : csv; };
    AnalysisFiles made;
    // The order counts: write_analysis prints the first entry as the summary and reports the first
    // failure in this order.
    made.files = {
        {"summary.txt", std::move(summary)},
        {"analysis.csv", columns(analysis::analysis_csv(report))},
        {"poles_zeros.csv", columns(analysis::poles_zeros_csv(report))},
        {"impulse.csv", columns(analysis::impulse_csv(report))},
        {"plots.gp", analysis::gnuplot_script(report)},
        {"report.html", analysis::report_html(report, request.title)},
    };
    return made;
}

AnalysisWritten write_analysis(const std::filesystem::path& dir, const AnalysisFiles& made,
                               const AnalysisRequest& request,
                               const std::optional<std::filesystem::path>& gnuplot,
                               const host::Interruption& interruption) {
    AnalysisWritten written;
    // Each whole, never through a link planted at its name; the first failure in the
    // files' order is the one reported, whichever finished first.
    std::vector<std::future<std::string>> puts;
    // The tasks hold references to dir and to the entries of made, so both must outlive them.
    for (const auto& file : made.files)
        puts.push_back(soon([&dir, &file] { return put_output(dir, file.first, file.second); }));
    // Every result is fetched even after a failure, so each write is over before gnuplot starts or
    // the function returns.
    for (auto& put : puts) {
        std::string reason = put.get();
        if (written.failure.empty()) written.failure = std::move(reason);
    }
    const std::string& summary = made.files.front().second;
    // Printed from memory, so the summary is shown even when its file could not be written.
    if (!request.quiet) std::fwrite(summary.data(), 1, summary.size(), stdout);
    // A missing gnuplot is only a notice, since the other files are complete; a gnuplot that fails
    // or is stopped is a failure.
    if (request.plots && written.failure.empty()) {
        if (!gnuplot)
            written.notice =
                "--plots needs gnuplot, not found on PATH: apt-get install gnuplot-nox (the other files are "
                "written)";
        else
            written.failure = run_gnuplot(*gnuplot, dir, request.gnuplot_limit_ms, interruption);
    }
    return written;
}

AnalysisWritten write_analysis(const std::filesystem::path& dir, const analysis::Filter& filter,
                               const AnalysisRequest& request,
                               const std::optional<std::filesystem::path>& gnuplot,
                               const host::Interruption& interruption) {
    // The temporary files live until this call ends, which covers the writing tasks that refer to
    // them.
    return write_analysis(dir, analysis_files(filter, request), request, gnuplot, interruption);
}

}  // namespace frontends::script
