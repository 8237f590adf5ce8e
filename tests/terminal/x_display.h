#pragma once
// An X server of a test's own, its clients under a time limit, and what a screenshot of
// a terminal window shows of a plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"
#include "tests/support/x_server.h"

namespace frontends::terminal::testing {

class XDisplay {
public:
    explicit XDisplay(const std::string& screen) : server_(screen) {}
    const std::string& display() const { return server_.display(); }
    std::string state() const { return server_.state(); }

    // Under a time limit: a client must not hang the test when the server does.
    CommandResult x(const std::vector<std::string>& argv) const {
        CommandResult result;
        result.status = server_.run(argv, &result.output);
        return result;
    }

    // The window with the title whose screenshot meets the condition, once there is one;
    // empty when none came. Every window of the title is tried: a terminal may map a
    // window of its own first and replace it.
    template <typename Condition>
    std::string window_showing(const std::string& title, const std::string& path, Condition condition) const {
        std::string found;
        wait_until([&] {
            const CommandResult search = x({"xdotool", "search", "--onlyvisible", "--name", title});
            for (std::size_t start = 0; start < search.output.size();) {
                const std::size_t end = std::min(search.output.find('\n', start), search.output.size());
                const std::string window = search.output.substr(start, end - start);
                start = end + 1;
                if (const auto image = screenshot(window, path);
                    !window.empty() && image && condition(*image)) {
                    found = window;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // Cut from the whole screen: a window that draws with OpenGL (kitty) now and then
    // reads back black when it is asked for alone.
    std::optional<RgbImage> screenshot(const std::string& window, const std::string& path) const {
        const CommandResult geometry = x({"xdotool", "getwindowgeometry", "--shell", window});
        if (geometry.status != 0) return std::nullopt;
        const auto value = [&](const std::string& name) {
            const std::size_t at = geometry.output.find(name + "=");
            return at == std::string::npos
                       ? std::string()
                       : geometry.output.substr(at + name.size() + 1,
                                                geometry.output.find('\n', at) - at - name.size() - 1);
        };
        const std::string crop = value("WIDTH") + "x" + value("HEIGHT") + "+" + value("X") + "+" + value("Y");
        if (x({"import", "-window", "root", "-crop", crop, "+repage", path}).status != 0) return std::nullopt;
        return read_png(path);
    }

    template <typename Condition>
    std::optional<RgbImage> wait_for(const std::string& window, const std::string& path,
                                     Condition condition) const {
        std::optional<RgbImage> found;
        wait_until([&] {
            found = screenshot(window, path);
            return found && condition(*found);
        });
        if (found && !condition(*found)) found.reset();
        return found;
    }

private:
    test_support::XServer server_;
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

inline bool white(const RgbImage& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return image.rgb[i] > 200 && image.rgb[i + 1] > 200 && image.rgb[i + 2] > 200;
}

inline int blue_pixels(const RgbImage& image) {
    int count = 0;
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
        count += image.rgb[i] < 100 && image.rgb[i + 1] < 100 && image.rgb[i + 2] > 150 ? 1 : 0;
    return count;
}

// Rows (or columns) of the area holding a white run of at least min_run pixels.
inline std::vector<int> long_runs(const RgbImage& image, const Rect& area, int min_run, bool horizontal) {
    std::vector<int> found;
    const int lines = horizontal ? area.height : area.width;
    const int length = horizontal ? area.width : area.height;
    for (int line = 0; line < lines; ++line) {
        int run = 0, longest = 0;
        for (int i = 0; i < length; ++i) {
            const bool lit = horizontal ? white(image, area.left + i, area.top + line)
                                        : white(image, area.left + line, area.top + i);
            run = lit ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= min_run) found.push_back(line);
    }
    return found;
}

// Each expected place has a line within a pixel, and there are no other lines.
inline void expect_lines_at(const std::vector<int>& found, const std::vector<double>& expected,
                            const char* what) {
    std::string listed;
    for (const int n : found) listed += std::to_string(n) + " ";
    for (const double place : expected)
        EXPECT_TRUE(
            std::any_of(found.begin(), found.end(), [&](int line) { return std::abs(line - place) <= 1.0; }))
            << what << " near " << place << "; lines at " << listed;
    for (const int line : found)
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                [&](double place) { return std::abs(line - place) <= 1.0; }))
            << what << ": an unexpected line at " << line;
}

}  // namespace frontends::terminal::testing
