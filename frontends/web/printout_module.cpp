// The printout renderer's module, apart from the program's: only a printout needs it, so
// page.js loads it at the first one. Each call is one job: its pages as the LaserJet
// draws them, one bit a dot, then the renderer's problem if it had one.
#include <emscripten.h>

#include <string_view>

#include "printing/paper/printout.h"

// clang-format off
EM_JS(void, printout_page, (const void* dots, int width, int height, int stride, int dpi), {
    Module.page(HEAPU8.slice(dots, dots + stride * height), width, height, stride, dpi);
});

EM_JS(void, printout_problem, (const char* text), { Module.problem(UTF8ToString(text)); });
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void filtresp_printout_render(const char* job, int length) {
    const printing::Rendered rendered =
        printing::render(std::string_view(job, static_cast<std::size_t>(length)));
    for (const printing::Page& page : rendered.pages) {
        const printing::Bitmap& b = page.bitmap;
        printout_page(b.dots.data(), b.width_px, b.height_px, b.stride(), b.dpi);
    }
    if (!rendered.ok()) printout_problem(rendered.error.c_str());
}
