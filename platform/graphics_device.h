#pragma once
// The graphics library's state and operations over an in-memory framebuffer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace vpc {

struct GraphicsMode {
    int number = 0;
    int width_px = 0;
    int height_px = 0;
    int colours = 16;
    int x_aspect = 10000;  // getaspectratio's xasp; yasp is always 10000
    bool operator==(const GraphicsMode&) const = default;
};

// The driver file is a small text format of ours; see platform/README.md.
struct DriverFileResult {
    std::optional<std::vector<GraphicsMode>> modes;  // absent when the file is invalid
    std::string error;  // then the line and what is wrong in it, for a person: "line 2: ..."
};
DriverFileResult parse_driver_file(std::string_view text);

// Text from outside, quoted, with every byte that is not printable ASCII (and the quote
// and backslash) as \xNN, cut after longest bytes: safe to show in a terminal.
std::string printable(std::string_view text, std::size_t longest = 40);

class Graphics {
public:
    Graphics() noexcept;
    // driver_directories: searched in order after the folder initgraph is given.
    explicit Graphics(std::vector<std::string> driver_directories) noexcept;

    bool active() const noexcept { return active_; }
    const Framebuffer& framebuffer() const noexcept { return framebuffer_; }
    // The texts drawn since graphics started that are still on the screen, oldest first.
    const std::vector<GraphicsText>& texts() const noexcept { return texts_; }
    // Grows with every change of what is shown: pixels, the mode, graphics on or off.
    std::uint64_t version() const noexcept { return version_; }

    void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver) noexcept;
    int graphresult() noexcept;
    const char* grapherrormsg(int errorcode) noexcept;
    // Why the last initgraph failed, for a person, in one line: the driver file's line
    // and what is wrong in it, or the system's error; empty after a start that worked.
    // The PC's messages (grapherrormsg) name no cause, and the program shows only those.
    const std::string& failure_reason() const noexcept { return failure_reason_; }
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
    struct Viewport {
        int left = 0;
        int top = 0;
        int right = -1;
        int bottom = -1;
        bool clip = true;
    };
    struct TextSettings {
        int horiz = 0;  // 0 left, 1 centre, 2 right
        int vert = 2;   // 0 bottom, 1 centre, 2 top
        int direction = 0;
        int size = 1;
    };

    bool refuse_unless_active() noexcept;
    void changed(bool pixels_changed) noexcept;
    bool forget_texts_under(std::int64_t left, std::int64_t top, std::int64_t right,
                            std::int64_t bottom) noexcept;

    std::vector<std::string> driver_directories_;
    bool active_ = false;
    Framebuffer framebuffer_;
    std::uint64_t version_ = 1;
    GraphicsMode mode_;
    int result_ = 0;
    std::string message_;  // grapherrormsg's text for a code without a fixed one
    std::string failure_reason_;
    Viewport viewport_;
    std::uint8_t colour_ = 15;
    std::uint16_t line_pattern_ = 0xFFFF;
    TextSettings text_;
    std::vector<GraphicsText> texts_;
};

}  // namespace vpc
