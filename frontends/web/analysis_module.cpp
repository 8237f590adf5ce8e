// The analysis panel's module, apart from the program's: the report and Chart.js in it
// are most of what the page would otherwise load before its first picture, and only F10
// needs them. page.js loads it at the first F10's analysis and keeps it for the page's
// life; each call is one filter, its report.html handed back whole.
#include <emscripten.h>

#include <string>

#include "analysis/report_files.h"
#include "analysis/report_html.h"

// clang-format off
EM_JS(void, analysis_made, (const char* html, int length), {
    Module.made(new TextDecoder().decode(HEAPU8.subarray(html, html + length)));
});
// clang-format on

// The coefficients as the main module read them back from the form, to the last bit:
// the page copies them as doubles, never through text.
extern "C" EMSCRIPTEN_KEEPALIVE void filtresp_analysis_html(const double* numerator, int numerator_count,
                                                            const double* denominator,
                                                            int denominator_count) {
    const analysis::Filter filter{{numerator, numerator + numerator_count},
                                  {denominator, denominator + denominator_count}};
    const std::string html =
        analysis::report_html(analysis::make_report(filter, {}), "the filter of the last F10");
    analysis_made(html.data(), static_cast<int>(html.size()));
}
