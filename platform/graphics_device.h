#pragma once
// The graphics library's state and operations over an in-memory framebuffer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

struct GraphicsMode {
    int number = 0;
    int width_px = 0;
    int height_px = 0;
    int colours = 16;
    int x_aspect = 10000;  // getaspectratio's xasp; yasp is always 10000
};

// The driver file is a small text format of ours; see platform/README.md.
std::optional<std::vector<GraphicsMode>> parse_driver_file(std::string_view text);

struct Framebuffer {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> pixels;  // colour numbers, row after row

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width_px + x]; }
};

class Graphics {
public:
    Graphics() noexcept;

    bool active() const noexcept { return active_; }
    const Framebuffer& framebuffer() const noexcept { return framebuffer_; }
    std::uint64_t version() const noexcept { return version_; }  // grows with every change

    void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) noexcept;
    int graphresult() noexcept;
    const char* grapherrormsg(int errorcode) noexcept;
    int getmaxx() const noexcept;
    int getmaxy() const noexcept;
    void setviewport(int left, int top, int right, int bottom, int clip) noexcept;
    void clearviewport() noexcept;
    void rectangle(int left, int top, int right, int bottom) noexcept;
    void line(int x1, int y1, int x2, int y2) noexcept;
    void setlinestyle(int linestyle, unsigned upattern, int thickness) noexcept;
    void settextjustify(int horiz, int vert) noexcept;
    void settextstyle(int font, int direction, int charsize) noexcept;
    void outtextxy(int x, int y, std::string_view text) noexcept;
    void getaspectratio(int* xasp, int* yasp) const noexcept;
    unsigned getpixel(int x, int y) const noexcept;
    void closegraph() noexcept;

private:
    bool active_ = false;
    Framebuffer framebuffer_;
    std::uint64_t version_ = 1;
    // further state (mode, viewport, styles, error code, message text) is the
    // implementation's
};

}  // namespace vpc
