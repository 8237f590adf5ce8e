#pragma once
// The pixel graphics library, as the program calls it. All drawing coordinates are
// relative to the current viewport; colour 0 is the background.

inline constexpr int DETECT = 0;

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) noexcept;
int graphresult() noexcept;  // last error code, then reset to 0
const char* grapherrormsg(int errorcode) noexcept;
int getmaxx() noexcept;
int getmaxy() noexcept;
void setviewport(int left, int top, int right, int bottom, int clip) noexcept;
void clearviewport() noexcept;
void rectangle(int left, int top, int right, int bottom) noexcept;
void line(int x1, int y1, int x2, int y2) noexcept;
void setlinestyle(int linestyle, unsigned upattern, int thickness) noexcept;
void settextjustify(int horiz, int vert) noexcept;
void settextstyle(int font, int direction, int charsize) noexcept;
void outtextxy(int x, int y, const char* textstring) noexcept;
void getaspectratio(int* xasp, int* yasp) noexcept;
unsigned getpixel(int x, int y) noexcept;
void closegraph() noexcept;
