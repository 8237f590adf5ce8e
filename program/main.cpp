#include <cstdint>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "program/filtresp.h"
#include "program/plot/plot.h"
#include "program/print/laserjet.h"
#include "program/textui/form.h"
#include "program/textui/primitives.h"

namespace {

// The status after a failed graphics start: the plots were never shown, so the run
// did not do what it was started for.
constexpr int graphics_failed_status = 1;

// The key wait on each plot screen: F1 prints, and then acts as the key that goes on.
void plot_key_wait() {
    while (!kbhit()) {
    }
    std::uint8_t ch = static_cast<std::uint8_t>(getch());
    if (ch == 0) {
        ch = static_cast<std::uint8_t>(getch());
        if (ch == 59) {
            LJ_Graphic();
        }
    }
}

}  // namespace

int filtresp::main() {
    double A[11] = {};
    double B[11] = {};
    char str[10];

    textmode(3);
    coeff_box();

    // The fields exist only as screen cells: through the numerator window, columns
    // 1..10 of row k + 1 hold A[k] and columns 21..30 hold B[k].
    window(form_numerator_column, form_first_row, 59, 18);
    for (int loop = 0; loop <= 10; ++loop) {
        for (int loop1 = 1; loop1 <= 10; ++loop1) {
            gotoxy(loop1, loop + 1);
            str[loop1 - 1] = static_cast<char>(read_char());
        }
        A[loop] = field_value(str);
        for (int loop1 = 1; loop1 <= 10; ++loop1) {
            gotoxy(loop1 + 20, loop + 1);
            str[loop1 - 1] = static_cast<char>(read_char());
        }
        B[loop] = field_value(str);
    }
    window(1, 1, 80, 25);
    clrscr();

    int gdriver = DETECT;
    int gmode = 0;
    initgraph(&gdriver, &gmode, "");
    const int errorcode = graphresult();
    if (errorcode != 0) {
        pc::printf("Graphics error: %s\n", grapherrormsg(errorcode));
        pc::printf("Press any key to halt:");
        getch();
        return graphics_failed_status;
    }
    const int maxx = getmaxx();
    const int maxy = getmaxy();
    const PlotFrame frame = frame_of(maxx, maxy);

    magnitude_screen(A, B, frame);
    plot_key_wait();
    phase_screen(A, B, frame, maxy);
    plot_key_wait();

    closegraph();
    textcolor(15);
    textbackground(0);
    clrscr();
    return 0;
}
