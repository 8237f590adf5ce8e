#pragma once
// Text from outside the program (a file's bytes, a setting, another program's words) as it
// may reach a terminal, for every line and note the program writes outside the PC's own
// screen: printable ASCII stands as it is, every other byte becomes \xNN. No byte of it
// can then move the cursor, clear the screen, retitle the window or make the terminal
// answer back; UTF-8 letters show as their bytes too, which keeps the rule one rule.
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// also: printable bytes that are to be shown as \xNN as well (a quote around the text).
// Past longest bytes the text is cut, and "..." follows.
std::string escaped(std::string_view text, std::size_t longest = std::string_view::npos,
                    std::string_view also = {});

}  // namespace host
