#pragma once
// What the window tests need of X: the program in a server of their own as a person
// starts it, its window found, seen and closed as a window manager would.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "pictures/monitor.h"
#include "platform/display.h"
#include "tests/support/x_server.h"

namespace frontends::window::testing {

using XServer = test_support::XServer;

// A window manager on the server (evilwm, small and of Debian's), ready once it has
// said so on the root window; ended with the object.
class WindowManager {
public:
    explicit WindowManager(const XServer& server);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool ready() const { return ready_; }

private:
    pid_t pid_ = 0;
    bool ready_ = false;
};

// filtresp-window started in folder (which holds the driver file), with DISPLAY and the
// given variables only, its stderr kept in folder/stderr. Killed with the object if it
// is still running.
class WindowProgram {
public:
    WindowProgram(const XServer& server, const std::string& folder, const std::vector<std::string>& variables,
                  const std::vector<std::string>& arguments = {});
    ~WindowProgram();
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    pid_t pid() const { return pid_; }
    // The window's X id once it is mapped, waiting up to timeout_ms.
    std::string window(int timeout_ms = 20000);

    struct Ending {
        int exit_status = -1;  // when it exited
        int signal = 0;        // when a signal ended it
    };
    std::optional<Ending> wait_for_end(int timeout_ms = 20000);

private:
    const XServer& server_;
    pid_t pid_ = 0;
    std::string window_;
    std::optional<Ending> ending_;
};

// The colour the window shows at x, y when it puts source at place: the monitor's
// picture scaled to its 4:3 place, black around it.
int expected_colour(const vpc::Framebuffer& source, pictures::PictureRect place, int x, int y);

// The screenshot shows source where the window puts it.
bool shows(const vpc::Framebuffer& shot, const vpc::Framebuffer& source);

// The window as a picture of PC colour numbers; empty when a pixel is not one of them.
std::optional<vpc::Framebuffer> screenshot(const XServer& server, const std::string& window,
                                           const std::string& file);

// What a window manager sends when the user clicks the window's close button.
bool send_close(const XServer& server, const std::string& window);

// The window's size, as X has it.
std::optional<vpc::PixelSize> window_size(const XServer& server, const std::string& window);

}  // namespace frontends::window::testing
