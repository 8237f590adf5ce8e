#include "frontends/tty/tty_io.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace frontends::terminal {
namespace {

// The window size as a real terminal (a pseudo-terminal of the test's) reports it; a
// size no screen has is taken as the most one has.
TEST(WindowSize, IsTheTerminalsWithinAScreen) {
    struct Case {
        const char* name;
        winsize size;
        int columns, rows;
        vpc::PixelSize text_area;
    };
    const Case cases[] = {
        {"80 x 25 of 8 x 16 pixels", {25, 80, 640, 400}, 80, 25, {640, 400}},
        {"pixel size not given", {50, 132, 0, 0}, 132, 50, {0, 0}},
        {"an 8K screen of 4 x 8 pixels", {540, 1920, 7680, 4320}, 1920, 540, {7680, 4320}},
        {"65535 of everything", {65535, 65535, 65535, 65535}, 1920, 960, {7680, 7680}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int master = -1;
        int slave = -1;
        winsize size = c.size;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        const frontends::tty::WindowSize found = frontends::tty::window_size_of(slave);
        EXPECT_EQ(found.columns, c.columns);
        EXPECT_EQ(found.rows, c.rows);
        EXPECT_EQ(found.text_area, c.text_area);
        close(slave);
        close(master);
    }
}

}  // namespace
}  // namespace frontends::terminal
