#pragma once
// How the graphics screen reaches the terminal, and where it goes. Decisions only: the
// environment arrives as a map and the terminal's answers as arguments; nothing here
// calls getenv or touches the terminal.
#include <optional>
#include <string>
#include <string_view>

#include "frontends/tty/key_decoder.h"
#include "pictures/images.h"
#include "platform/settings.h"

namespace frontends::tty {

enum class ImageKind { sixel, kitty, symbols };
enum class ImageSetting { automatic, sixel, kitty, symbols };

struct ImageSettingResult {
    std::optional<ImageSetting> setting;
    std::string error;  // one line naming the variable, when setting is empty
};

// FILTRESP_IMAGE=auto|sixel|kitty|symbols; unset or empty is auto.
ImageSettingResult image_setting_from(const vpc::Environment& environment);

// Whether a primary device-attributes reply (its parameters, "63;1;2;4;6") lists sixel
// graphics, attribute 4. The first number is the terminal's class, not an attribute.
bool reports_sixel(std::string_view device_attributes);

// device_attributes: the parameters of the terminal's reply, absent when it gave none.
ImageKind choose_image_kind(const vpc::Environment& environment, ImageSetting setting,
                            const std::optional<std::string>& device_attributes);

// The Linux console's fonts have the PC's block and line glyphs but few others, so its
// symbol art keeps to half blocks.
bool is_linux_console(const vpc::Environment& environment);

// The finest symbols the terminal is known to draw. Sextants where the terminal draws
// them itself, whatever its font: VTE from 0.62 (GNOME Terminal and the other VTE
// terminals, which set VTE_VERSION), kitty, foot and WezTerm. Half blocks on the Linux
// console. Quadrants everywhere else: they are in DejaVu Sans Mono, xterm's fixed fonts
// and most monospace fonts, while sextants are in few (not DejaVu's); inside tmux or
// screen, and over ssh, the terminal drawing them is not known. Braille would be finer
// still (2 x 4 dots), but its dots do not join: a frame's edge becomes a dotted line.
pictures::SymbolSet symbol_set_for(const vpc::Environment& environment);

// The graphics screen's place: the PC's monitor shows it at 4:3 whatever its pixel count,
// in the top-left corner of the terminal.
struct PictureFit {
    int columns = 0;  // cells the picture covers
    int rows = 0;
    int width_px = 0;   // the picture's pixel size: the image sent, or the symbol art's
    int height_px = 0;  // grid (2 x 2 pixels a cell)
    bool operator==(const PictureFit&) const = default;
};

// text_area: the terminal's text area in pixels, zero when it does not say; a cell is
// then taken as twice as tall as wide, 8 x 16 pixels.
PictureFit fit_picture(ImageKind kind, int columns, int rows, vpc::PixelSize text_area);

}  // namespace frontends::tty
