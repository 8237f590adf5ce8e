/*
 * Writes a shell script that runs the program in a scratch folder and leaves its results there as
 * files, and reads those files back to learn that it has ended. Text bound for the script is
 * quoted for the shell first. Separately, it loads PNG images as plain RGB and matches their
 * pixels to the PC palette.
 */
#include "test_support.h"

#include <png.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/palette.h"

namespace frontends::terminal::testing {

// A single quote cannot stand inside single quotes, so each one closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string filtresp_path() { return std::string(FILTRESP_BUILD_DIR) + "/filtresp"; }

// The variables go into the script unquoted so that its shell expands them; the program and its
// arguments are quoted and arrive unchanged. The status is written under another name and then
// moved, so a reader never finds it half written.
ProgramFolder::ProgramFolder(const std::string& variables, const std::string& program,
                             const std::vector<std::string>& arguments) {
    std::string quoted_arguments;
    for (const std::string& argument : arguments) quoted_arguments += " " + shell_quoted(argument);
    std::filesystem::copy_file(std::string(FILTRESP_BUILD_DIR) + "/EGAVGA.BGI", folder_.file("EGAVGA.BGI"));
    // bash, because it goes on after a child that ended by a SIGINT it did not get
    // itself; the shell stays so the terminal can still be read.
    std::ofstream(folder_.file("run.sh"))
        << "cd " << shell_quoted(folder_.path().string()) << " || exit 1\n"
        << "stty -g > stty-before\n"
        << "env -i PATH=/usr/bin:/bin HOME=" << shell_quoted(folder_.path().string()) << " LANG=C.UTF-8 "
        << variables << " " << shell_quoted(program) << quoted_arguments << "\n"
        << "echo $? > status.tmp && mv status.tmp status\n"
        << "stty -g > stty-after\n"
        << "exec sleep 600\n";
}

std::optional<int> ProgramFolder::wait_for_exit(int timeout_ms) const {
    std::optional<int> status;
    wait_until(
        [&] {
            const std::string text = read_file(folder_.file("status"));
            // stty-after is written after the status, so waiting for both means that the caller
            // can compare the settings at once.
            if (!text.empty() && !stty_after().empty()) status = std::stoi(text);
            return status.has_value();
        },
        timeout_ms, 40);
    return status;
}

// The smallest squared distance in RGB wins, and on a tie the lower colour number. The point must
// lie inside the image; it is not checked.
int RgbImage::pc_colour_at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    int best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t c = 0; c < vpc::palette.size(); ++c) {
        const int dr = rgb[i] - vpc::palette[c].r;
        const int dg = rgb[i + 1] - vpc::palette[c].g;
        const int db = rgb[i + 2] - vpc::palette[c].b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best = static_cast<int>(c);
            best_distance = distance;
        }
    }
    return best;
}

std::optional<RgbImage> read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
    // Set after the header is read, since that fills in the file's own format; libpng then
    // converts to three bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    RgbImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return result;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace frontends::terminal::testing
