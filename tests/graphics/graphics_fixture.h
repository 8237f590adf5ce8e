#pragma once
// A graphics device started on a driver file written into a scratch folder, and the
// framebuffer read back as text art ('#' lit, '.' background).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/graphics_device.h"
#include "tests/support/graphics_rig.h"
#include "tests/support/pixel_art.h"
#include "tests/support/scratch_folder.h"

namespace graphics_test {

// The driver files and folders of the machine rig (tests/support/graphics_rig.h), for the
// graphics device alone.
inline constexpr const char* vga_640x480 = test_support::driver_640x480;

// A new folder of the test's own, with the driver file in it or without one.
inline test_support::ScratchFolder scratch_dir() { return test_support::ScratchFolder("graphics"); }
inline test_support::DriverFolder write_driver(const std::string& content) {
    return test_support::DriverFolder(content);
}

class GraphicsTest : public ::testing::Test {
protected:
    void start(const std::string& driver_file = vga_640x480) {
        int driver = 0, mode = 0;
        graphics.initgraph(&driver, &mode, write_driver(driver_file).path().c_str());
        ASSERT_TRUE(graphics.active()) << "code " << graphics.graphresult();
    }
    void SetUp() override { start(); }

    // Screen pixels (left, top) to (left + width - 1, top + height - 1), one string per row.
    std::string art(int left, int top, int width, int height) const {
        return test_support::pixel_art(graphics.framebuffer(), left, top, width, height,
                                       test_support::ArtStyle::lit);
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
