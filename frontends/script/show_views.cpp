#include "frontends/script/show_views.h"

#include <unistd.h>

#include <cstdio>
#include <iterator>

#include "frontends/tty/pager.h"
#include "frontends/tty/terminal_picture.h"
#include "host/fd_io.h"
#include "pictures/analysis_views.h"

namespace frontends::script {

namespace {

// The font twice as large where a picture is tall enough that 8-pixel characters would
// be small print: a high-resolution terminal's sixel or kitty image.
int text_size_for(int height_px) { return height_px >= 720 ? 2 : 1; }

// The view as the terminal shows it, above its line. Symbol art is drawn a character's
// 8 x 16 pixels a cell, so every text of the view lands in cells of its own and is written
// as characters; images are drawn at the pixels they are shown at.
std::string view_bytes(const analysis::Report& report, pictures::View view,
                       const frontends::tty::Terminal& terminal, int number) {
    const frontends::tty::PictureFit fit = frontends::tty::fit_above_a_line(terminal, 4.0, 3.0);
    if (terminal.kind == frontends::tty::ImageKind::symbols) {
        const pictures::ViewPicture drawn =
            pictures::view_picture(report, view, fit.columns * 8, fit.rows * 16);
        return frontends::tty::picture_bytes(drawn.picture, drawn.texts, terminal, fit, number);
    }
    const pictures::ViewPicture drawn =
        pictures::view_picture(report, view, fit.width_px, fit.height_px, text_size_for(fit.height_px));
    return frontends::tty::picture_bytes(drawn.picture, {}, terminal, fit, number);
}

std::string view_title(std::size_t view, std::size_t views) {
    return std::to_string(view) + "/" + std::to_string(views) + " " +
           pictures::view_name(pictures::all_views[view - 1]);
}

}  // namespace

std::string view_line(std::size_t view, std::size_t views, frontends::tty::ImageKind kind, bool last) {
    std::string line = view_title(view, views);
    if (!last) return line + ": a key for the next, q or Escape ends";
    if (kind == frontends::tty::ImageKind::symbols)
        line += "; symbol art: --out DIR writes them sharp in report.html";
    return line;
}

int show_views(const analysis::Report& report, const vpc::Environment& environment,
               frontends::tty::ImageSetting setting) {
    // What a batch run said (its summary) stands above the views, not after them.
    std::fflush(stdout);
    const frontends::tty::Terminal terminal = frontends::tty::terminal_of(environment, setting);
    constexpr std::size_t views = std::size(pictures::all_views);
    const auto picture = [&](std::size_t i) {
        return view_bytes(report, pictures::all_views[i], terminal, static_cast<int>(i) + 1);
    };
    const auto line = [&](std::size_t i, bool last) { return view_line(i + 1, views, terminal.kind, last); };
    if (frontends::tty::at_a_terminal()) {
        const int ending = frontends::tty::show_paged(terminal.kind, views, picture, line);
        if (ending > 0) return frontends::tty::end_by(ending);
        return ending < 0 ? show_failed_status : 0;
    }
    for (std::size_t i = 0; i < views; ++i)
        if (!host::write_all(STDOUT_FILENO, view_title(i + 1, views) + "\n" + picture(i)))
            return show_failed_status;
    return 0;
}

}  // namespace frontends::script
