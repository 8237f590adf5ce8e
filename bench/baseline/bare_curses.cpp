// The least a curses program does: start ncursesw, draw one line, wait for a key in
// getch, end. The baseline for the terminal front end's start, memory and idle figures.
#include <ncurses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    mvaddstr(0, 0, "BARE CURSES READY");
    refresh();
    getch();
    endwin();
    return 0;
}
