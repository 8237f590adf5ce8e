#pragma once
// A graphics device started on a driver file written into a scratch folder of the build
// tree, and the framebuffer read back as text art ('#' lit, '.' background).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graphics_device.h"

namespace graphics_test {

inline constexpr const char* vga_640x480 = "FILTRESP-GRAPHICS-DRIVER 1\n2 640 480 16 10000\n";

// A folder of its own for the running test, emptied first.
inline std::filesystem::path scratch_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const auto dir = std::filesystem::path(FILTRESP_BUILD_DIR) / "tests_graphics_scratch" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::filesystem::path write_driver(const std::string& content) {
    const auto dir = scratch_dir();
    std::ofstream(dir / "EGAVGA.BGI", std::ios::binary) << content;
    return dir;
}

class GraphicsTest : public ::testing::Test {
protected:
    void start(const std::string& driver_file = vga_640x480) {
        int driver = 0, mode = 0;
        graphics.initgraph(&driver, &mode, write_driver(driver_file).c_str());
        ASSERT_TRUE(graphics.active()) << "code " << graphics.graphresult();
    }
    void SetUp() override { start(); }

    // Screen pixels (left, top) to (left + width - 1, top + height - 1), one string per row.
    std::string art(int left, int top, int width, int height) const {
        std::string out;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) out += graphics.framebuffer().at(x, y) ? '#' : '.';
            out += '\n';
        }
        return out;
    }
    std::string row(int y, int left, int width) const { return art(left, y, width, 1).substr(0, width); }
    int lit_pixels() const {
        int n = 0;
        for (auto p : graphics.framebuffer().pixels) n += p != 0;
        return n;
    }

    vpc::Graphics graphics;
};

}  // namespace graphics_test
