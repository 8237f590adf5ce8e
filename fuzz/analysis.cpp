// The analysis of any filter of up to eleven terms a column, as --exact hands it the file's
// own values (anything from denormals to 1e308 once a coefficient file is read): never a
// crash or a hang, every file as long as the options say, the page's data no way out of
// its script, the summary printable lines.
#include <cmath>
#include <cstring>
#include <string>

#include "analysis/report_files.h"
#include "analysis/report_html.h"
#include "fuzz_check.h"

namespace {

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // First byte: the options; second: the terms in each column; then the doubles.
    if (size < 2) return 0;
    analysis::Options options;
    options.points = 2 + (data[0] & 0x3f);
    options.samples = 1 + (data[0] >> 6) * 20;
    options.log_frequency = (data[1] & 0x80) != 0;
    options.fs_hz = (data[1] & 0x40) != 0 ? 48000.0 : 0.0;
    const std::size_t numerator_terms = 1 + (data[1] & 0x07) % 11;
    const std::size_t denominator_terms = 1 + ((data[1] >> 3) & 0x07) % 11;
    data += 2;
    size -= 2;
    analysis::Filter filter;
    for (std::size_t i = 0; i < numerator_terms + denominator_terms; ++i) {
        double value = 0.0;
        if (size >= sizeof value) {
            std::memcpy(&value, data, sizeof value);
            // What a way in can hand over: the form's ten characters, or a file's own
            // values (--exact), which must round to them: finite, at most 1e10 across,
            // down to the smallest denormal.
            if (!std::isfinite(value)) value = 0.0;
            value = std::fmod(value, 1e10);
            data += sizeof value;
            size -= sizeof value;
        }
        (i < numerator_terms ? filter.numerator : filter.denominator).push_back(value);
    }
    const analysis::Report report = analysis::make_report(filter, options);
    FUZZ_CHECK(report.grid.size() == static_cast<std::size_t>(options.points));
    FUZZ_CHECK(report.time.impulse.size() == static_cast<std::size_t>(options.samples));
    FUZZ_CHECK(count_of(analysis::analysis_csv(report), "\n") ==
               1 + static_cast<std::size_t>(options.points));
    FUZZ_CHECK(count_of(analysis::impulse_csv(report), "\n") ==
               1 + static_cast<std::size_t>(options.samples));
    const std::string summary = analysis::summary_txt(report);
    for (const char c : summary) FUZZ_CHECK(c == '\n' || (c >= 32 && c < 127));
    const std::string script = analysis::gnuplot_script(report);
    for (const char c : script) FUZZ_CHECK(c == '\n' || (c >= 32 && c < 127));
    const std::string page = analysis::report_html(report, "fuzz </script><script>");
    // Chart.js's script and the data's (none when H has no value to draw): no value opens
    // or ends one of its own.
    const std::size_t scripts = report.summary.defined ? 2 : 0;
    FUZZ_CHECK(count_of(page, "<script") == scripts && count_of(page, "</script") == scripts);
    return 0;
}
