// The program's graphics calls, handed to the graphics device of the installed machine.
#include "platform/graphics.h"
#include "platform/machine.h"

namespace {

// Fetched afresh for each call rather than kept, so a change of installed machine takes effect at
// the next graphics call. With no machine installed, the program aborts here.
vpc::Graphics& device() noexcept { return vpc::this_machine().graphics(); }

}  // namespace

// Driver and mode stay pointers all the way down, so the device can both read the request and
// write back its choice.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) noexcept {
    device().initgraph(graphdriver, graphmode, pathtodriver);
}
// initgraph returns nothing itself; a program asks here how it went and can pass the code to
// grapherrormsg for words.
int graphresult() noexcept { return device().graphresult(); }
const char* grapherrormsg(int errorcode) noexcept { return device().grapherrormsg(errorcode); }
int getmaxx() noexcept { return device().getmaxx(); }
int getmaxy() noexcept { return device().getmaxy(); }
void setviewport(int left, int top, int right, int bottom, int clip) noexcept {
    device().setviewport(left, top, right, bottom, clip);
}
void clearviewport() noexcept { device().clearviewport(); }
void rectangle(int left, int top, int right, int bottom) noexcept {
    device().rectangle(left, top, right, bottom);
}
void line(int x1, int y1, int x2, int y2) noexcept { device().line(x1, y1, x2, y2); }
void setlinestyle(int linestyle, unsigned upattern, int thickness) noexcept {
    device().setlinestyle(linestyle, upattern, thickness);
}
void settextjustify(int horiz, int vert) noexcept { device().settextjustify(horiz, vert); }
void settextstyle(int font, int direction, int charsize) noexcept {
    device().settextstyle(font, direction, charsize);
}
void outtextxy(int x, int y, const char* textstring) noexcept {
    // Building a string_view from a null pointer is undefined, so null becomes an empty text.
    // Otherwise the view refers to the caller's own characters, up to the terminating zero.
    device().outtextxy(x, y, textstring == nullptr ? std::string_view{} : std::string_view{textstring});
}
void getaspectratio(int* xasp, int* yasp) noexcept { device().getaspectratio(xasp, yasp); }
unsigned getpixel(int x, int y) noexcept { return device().getpixel(x, y); }
void closegraph() noexcept { device().closegraph(); }
