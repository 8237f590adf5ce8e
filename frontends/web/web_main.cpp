// The module's one entry point: page.js calls it for each run, with the link's
// type-ahead (a key script, and the text of a coefficient file typed before it), and
// awaits the program's exit status.
#include <emscripten.h>

#include <cstddef>
#include <string_view>

#include "frontends/common/coefficient_file.h"
#include "frontends/common/key_script.h"
#include "frontends/common/rounding_report.h"
#include "frontends/common/type_ahead.h"
#include "frontends/web/web_frontend.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "program/filtresp.h"

// clang-format off
EM_JS(void, page_type_ahead_refused, (const char* error), { Module.page.typeAheadRefused(UTF8ToString(error)); });
EM_JS(void, page_rounding, (const char* lines), { Module.page.rounding(UTF8ToString(lines)); });
EM_JS(void, page_form_kept, (const char* keys), { Module.page.formKept(UTF8ToString(keys)); });
// clang-format on

namespace {

// The type-ahead, or none with the page told why: a link that cannot be typed opens on
// an empty form.
std::vector<frontends::common::Key> type_ahead(std::string_view key_script, std::string_view coefficients) {
    std::vector<frontends::common::Key> keys;
    if (!coefficients.empty()) {
        const frontends::common::CoefficientsResult file =
            frontends::common::parse_coefficients("the coefficients", coefficients);
        if (!file.coefficients) {
            page_type_ahead_refused(file.error.c_str());
            return {};
        }
        keys = frontends::common::keys_of(*file.coefficients);
        // What the terminal says on stderr once its screen is back: the page says it
        // beside the screen, before the plot, since the plot is of the typed values.
        if (const auto report = frontends::common::rounding_report(*file.coefficients))
            page_rounding(frontends::common::rounding_text(*report).c_str());
    }
    const frontends::common::KeyScriptResult script = frontends::common::parse_key_script(key_script);
    if (!script.keys) {
        page_type_ahead_refused(script.error.c_str());
        return {};
    }
    keys.insert(keys.end(), script.keys->begin(), script.keys->end());
    return keys;
}

}  // namespace

// A page has no environment: the machine runs with its defaults but for the printer,
// whose jobs go to the page. The driver file lies in the module's own file system. Each
// text comes with its length: a byte 0 in it is refused, not the text's end.
extern "C" EMSCRIPTEN_KEEPALIVE int filtresp_web_main(const char* key_script, std::size_t key_script_length,
                                                      const char* coefficients,
                                                      std::size_t coefficients_length) {
    const vpc::Settings settings;
    frontends::web::WebFrontend page;
    frontends::common::TypeAheadFrontend frontend(
        page,
        type_ahead(std::string_view(key_script, key_script_length),
                   std::string_view(coefficients, coefficients_length)),
        std::nullopt);
    // The page keeps the form's keys for Run again and its link as soon as F10 is typed.
    frontend.when_form_kept([](const std::vector<frontends::common::Key>& keys) {
        page_form_kept(frontends::common::key_script_of(keys).c_str());
    });
    vpc::Machine machine(frontend, settings, frontends::web::page_printer());
    const vpc::MachineScope scope(machine);
    const vpc::RunEnd end = machine.end_run(filtresp::main());
    page.release(end);
    return end.status;
}
