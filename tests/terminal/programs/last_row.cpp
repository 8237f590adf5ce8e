// A program of the tests' own, in a terminal as filtresp runs there: its screen holds
// text on row 25 until the first key, then only the hidden cursor stands on that row.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>

#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {

int last_row_screen() {
    textmode(3);
    gotoxy(1, 25);
    cprintf("text on the last row");
    getch();
    gotoxy(1, 25);
    cprintf("                    ");
    gotoxy(1, 1);
    cprintf("row 25 is blank");
    _setcursortype(0);
    gotoxy(1, 25);
    getch();
    return 0;
}

}  // namespace

int main(int, char**, char** envp) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const vpc::Environment environment = vpc::environment_of(envp);
    const vpc::SettingsResult settings = vpc::settings_from(environment);
    const auto term = environment.find("TERM");
    if (!settings.settings || term == environment.end()) return 2;
    try {
        frontends::terminal::TerminalSession session(STDIN_FILENO, STDOUT_FILENO, term->second);
        frontends::terminal::TerminalFrontend frontend(session, STDIN_FILENO, STDOUT_FILENO, environment,
                                                       frontends::tty::ImageSetting::symbols);
        vpc::Machine machine(frontend, *settings.settings);
        const vpc::MachineScope scope(machine);
        return last_row_screen();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "last_row: %s\n", error.what());
        return 2;
    }
}
