// The PNG reader on any file: what it reads is a framebuffer of colour numbers 0 to 15 of
// the size it says, which written and read again is the same. libpng reads files, so the
// input goes through one of the process's own.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontends/script/png_image.h"
#include "fuzz_check.h"

namespace {

std::filesystem::path scratch(const char* name) {
    return std::filesystem::temp_directory_path() / ("filtresp-fuzz-" + std::to_string(getpid()) + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path input_file = scratch(".in.png");
    static const std::filesystem::path output_file = scratch(".out.png");
    std::ofstream(input_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const auto picture = frontends::script::read_png(input_file);
    std::filesystem::remove(input_file);
    if (!picture) return 0;
    FUZZ_CHECK(picture->width_px > 0 && picture->height_px > 0);
    FUZZ_CHECK(picture->pixels.size() == static_cast<std::size_t>(picture->width_px) * picture->height_px);
    for (const std::uint8_t pixel : picture->pixels) FUZZ_CHECK(pixel < 16);
    FUZZ_CHECK(frontends::script::write_png(output_file, *picture));
    const auto again = frontends::script::read_png(output_file);
    std::filesystem::remove(output_file);
    FUZZ_CHECK(again && again->width_px == picture->width_px && again->height_px == picture->height_px);
    FUZZ_CHECK(again->pixels == picture->pixels);
    return 0;
}
