#pragma once
// terminfo's padding requests ("$<5>", "$<2*/>"): delays a terminal of the 1980s needed
// after a command at its baud rate, which ncurses' tputs turns into a pause or pad
// characters. Strings the front end writes itself (the cell writer's, the restore bytes)
// go without them: sent as they stand they would show as "$<5>" on the screen, and no
// terminal of today needs the delay.
#include <string>
#include <string_view>

namespace frontends::terminal {

std::string without_padding(std::string_view capability);

}  // namespace frontends::terminal
