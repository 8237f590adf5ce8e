// A small program on the virtual PC that exercises each thing the scripted front end
// records, so its tests do not wait for the real program. The first key picks what it
// does:
//   e  echo: "ready", then each key as [code] or [0 scan] until q (status 7)
//   g  graphics: two short lines in the top left corner, one key, closegraph (status 0)
//   s  speaker: 500 Hz for 100 ms
//   p  printer: ESC E, a 0 byte, LF CR SUB
//   x  "bye", then exit(5) from inside the program
//   h  hangs without ever waiting for a key, as a program stuck in a loop would
#include "frontends/script/script_main.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "platform/speaker.h"

namespace {

int echo() {
    cprintf("ready");
    for (;;) {
        const int key = getch();
        if (key == 'q') return 7;
        if (key == 0)
            cprintf("[0 %d]", getch());
        else
            cprintf("[%d]", key);
    }
}

int graphics() {
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (const int error = graphresult(); error != 0) {
        cprintf("graphics error %d", error);
        getch();
        return 1;
    }
    line(0, 0, 11, 0);
    line(2, 1, 4, 3);
    getch();
    closegraph();
    cprintf("text again");
    return 0;
}

int scratch_program() {
    switch (getch()) {
        case 'e': return echo();
        case 'g': return graphics();
        case 's':
            sound(500);
            delay(100);
            nosound();
            return 0;
        case 'p': pc::fprintf(pc::stdprn, "%cE%c\n\r%c", 27, 0, 26); return 0;
        case 'x': cprintf("bye"); pc::exit(5);
        case 'h':
            for (volatile unsigned spin = 0;;) spin = spin + 1;
        default: return 9;
    }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
    return frontends::script::run_script_main(argc, argv, envp, scratch_program);
}
