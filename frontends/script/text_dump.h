#pragma once
// The text screen as a file that serves both a person and a test. The first part is the
// screen framed, characters as UTF-8 through code page 437; the rest is exact: 25 lines
// of character codes and 25 lines of attributes (two hex digits a cell), the cursor, and
// whether graphics was showing. frontends/README.md gives the layout.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/whole_file.h"
#include "platform/display.h"

namespace frontends::script {

// graphics: the framebuffer on show at the time, or null in text mode.
std::string format_text_dump(const vpc::TextScreen& screen, const vpc::Framebuffer* graphics);
std::optional<vpc::TextScreen> parse_text_dump(std::string_view text);

// Put in place whole, never through a link planted at the path.
host::FileWrite write_text_dump(const std::filesystem::path& path, const vpc::TextScreen& screen,
                                const vpc::Framebuffer* graphics);
std::optional<vpc::TextScreen> read_text_dump(const std::filesystem::path& path);

}  // namespace frontends::script
