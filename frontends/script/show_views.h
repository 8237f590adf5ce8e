#pragma once
// filtresp-script --show: the analysis's five views in the terminal, as the printout
// viewer shows its pages: a sixel or kitty image where the terminal has one, symbol art
// elsewhere, a view at a time with a key between. Into a file or a pipe, every view one
// below the other.
#include <cstddef>
#include <string>

#include "analysis/report_files.h"
#include "frontends/tty/image_kind.h"
#include "platform/settings.h"

namespace frontends::script {

// The line under view `view` (from 1) of `views`, named: which view it is, and while more
// follow, the keys; `last` for the line it ends on, also after q.
std::string view_line(std::size_t view, std::size_t views, frontends::tty::ImageKind kind, bool last);

// 0 when every view was shown or q ended it; the signal's status when a signal ended it
// (raised once the terminal is back); show_failed_status when standard output cannot be
// written.
inline constexpr int show_failed_status = 4;
int show_views(const analysis::Report& report, const vpc::Environment& environment,
               frontends::tty::ImageSetting setting);

}  // namespace frontends::script
