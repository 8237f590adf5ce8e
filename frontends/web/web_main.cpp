// The module's one entry point: page.js calls it for each run, with the link's
// type-ahead, and awaits the program's exit status.
#include <emscripten.h>

#include <cstddef>
#include <string_view>

#include "frontends/common/key_script.h"
#include "frontends/common/type_ahead.h"
#include "frontends/web/web_frontend.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "program/filtresp.h"

// clang-format off
EM_JS(void, page_type_ahead_refused, (const char* error), { Module.page.typeAheadRefused(UTF8ToString(error)); });
// clang-format on

// A page has no environment: the machine runs with its defaults but for the printer,
// whose jobs go to the page. The driver file lies in the module's own file system. The
// key script comes with its length: a byte 0 in it is refused, not the script's end.
extern "C" EMSCRIPTEN_KEEPALIVE int filtresp_web_main(const char* key_script, std::size_t length) {
    frontends::common::KeyScriptResult type_ahead =
        frontends::common::parse_key_script(std::string_view(key_script, length));
    if (!type_ahead.keys) {
        page_type_ahead_refused(type_ahead.error.c_str());
        type_ahead.keys.emplace();
    }
    const vpc::Settings settings;
    frontends::web::WebFrontend page;
    frontends::common::TypeAheadFrontend frontend(page, *type_ahead.keys, std::nullopt);
    vpc::Machine machine(frontend, settings, frontends::web::page_printer());
    const vpc::MachineScope scope(machine);
    const vpc::RunEnd end = machine.end_run(filtresp::main());
    page.release(end);
    return end.status;
}
