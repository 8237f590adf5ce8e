// The module's one entry point: page.js calls it for each run, with the link's
// type-ahead, and awaits the program's exit status.
#include <emscripten.h>

#include "frontends/script/key_script.h"
#include "frontends/web/web_frontend.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "program/filtresp.h"

// clang-format off
EM_JS(void, page_type_ahead_refused, (const char* error), { Module.page.typeAheadRefused(UTF8ToString(error)); });
// clang-format on

// A page has no environment: the machine runs with its defaults, the printer appending
// to prn.pcl in the module's own file system, where the driver file lies too.
extern "C" EMSCRIPTEN_KEEPALIVE int filtresp_web_main(const char* key_script) {
    script::KeyScriptResult type_ahead = script::parse_key_script(key_script);
    if (!type_ahead.keys) {
        page_type_ahead_refused(type_ahead.error.c_str());
        type_ahead.keys.emplace();
    }
    const vpc::Settings settings = vpc::settings_from({}).settings.value_or(vpc::Settings{});
    web::WebFrontend frontend(std::move(*type_ahead.keys), settings.printer_path);
    vpc::Machine machine(frontend, settings);
    const vpc::MachineScope scope(machine);
    const int status = filtresp::main();
    machine.printer().flush();
    frontend.finish(machine.display());
    return status;
}
