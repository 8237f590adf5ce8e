/*
 * Starts a window manager and the program under test as child processes on a given X server, then
 * finds, photographs, measures and closes the program's window. Both process classes launch their
 * child when constructed and reap it when destroyed, so the server has to outlive them. The free
 * functions share no connection: they either open a display for one request or run a command-line
 * tool. The window id passes between them as decimal text, which WindowProgram::window() obtains
 * and caches.
 */
#include "x_session.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "frontends/script/png_image.h"

namespace frontends::window::testing {

namespace {

using test_support::spawn;

void sleep_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

WindowManager::WindowManager(const XServer& server)
    : pid_(spawn({"evilwm"}, {"PATH=/usr/bin:/bin", "DISPLAY=" + server.display()}, -1)) {
    ::Display* display = XOpenDisplay(server.display().c_str());
    if (display == nullptr) return;
    // False creates the atom if it does not exist yet, so the loop can start polling before the
    // window manager has named it.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // At most 400 tries, 50 ms apart; if none succeeds, ready_ stays false and the constructor
    // still returns normally.
    for (int waited = 0; !ready_ && waited < 20000; waited += 50) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                               &type, &format, &items, &left, &data) == Success &&
            items > 0)
            ready_ = true;
        if (data != nullptr) XFree(data);
        if (!ready_) sleep_ms(50);
    }
    XCloseDisplay(display);
}

WindowManager::~WindowManager() {
    // A pid of 0 or below must not reach kill, which would signal a whole process group or more.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the child is reaped and leaves no
    // zombie.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

WindowProgram::WindowProgram(const XServer& server, const std::string& folder,
                             const std::vector<std::string>& variables,
                             const std::vector<std::string>& arguments)
    : server_(server) {
    std::vector<std::string> environment = {
        "PATH=/usr/bin:/bin", "DISPLAY=" + server.display(), "HOME=" + folder,
        "LSAN_OPTIONS=print_suppressions=0:suppressions=" FILTRESP_LSAN_SUPPRESSIONS};
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<std::string> argv = {std::string(FILTRESP_BUILD_DIR) + "/filtresp-window"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = spawn(argv, environment, -1, folder + "/stderr", folder);
}

WindowProgram::~WindowProgram() {
    // Once wait_for_end has reaped the child, its pid may belong to another process and must not
    // be signalled.
    if (pid_ <= 0 || ending_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string WindowProgram::window(int timeout_ms) {
    for (int waited = 0; window_.empty() && waited < timeout_ms; waited += 50) {
        std::string found;
        server_.run(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_), "--name", "^filtresp$"},
            &found);
        // The search prints one id per line and the first is kept: "4194307\n4194310\n" gives
        // "4194307". Empty output leaves window_ empty, so the loop tries again.
        window_ = found.substr(0, found.find('\n'));
        if (window_.empty()) sleep_ms(50);
    }
    return window_;
}

std::optional<WindowProgram::Ending> WindowProgram::wait_for_end(int timeout_ms) {
    // With <= a timeout of 0 still polls once. A stored ending skips the loop, so later calls
    // return the same result.
    for (int waited = 0; !ending_ && waited <= timeout_ms; waited += 20) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        // An exit with status 3 gives {3, 0}; a death by SIGKILL gives {-1, 9}.
        if (done == pid_)
            ending_ = Ending{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                             WIFSIGNALED(status) ? WTERMSIG(status) : 0};
        else
            sleep_ms(20);
    }
    return ending_;
}

int expected_colour(const vpc::Framebuffer& source, pictures::PictureRect place, int x, int y) {
    // The far edges are exclusive: a place at x 40, 640 wide, covers 40 to 679.
    const bool inside = x >= place.x_px && x < place.x_px + place.width_px && y >= place.y_px &&
                        y < place.y_px + place.height_px;
    return inside ? source.at(pictures::nearest_source(x - place.x_px, place.width_px, source.width_px),
                              pictures::nearest_source(y - place.y_px, place.height_px, source.height_px))
                  : 0;
}

bool shows(const vpc::Framebuffer& shot, const vpc::Framebuffer& source) {
    const pictures::PictureRect place =
        pictures::fit_monitor({source.width_px, source.height_px}, {shot.width_px, shot.height_px});
    for (int y = 0; y < shot.height_px; ++y)
        for (int x = 0; x < shot.width_px; ++x)
            if (shot.at(x, y) != expected_colour(source, place, x, y)) return false;
    return true;
}

std::optional<vpc::Framebuffer> screenshot(const XServer& server, const std::string& window,
                                           const std::string& file) {
    if (server.run({"import", "-window", window, file}) != 0) return std::nullopt;
    return frontends::script::read_png(file);
}

bool send_close(const XServer& server, const std::string& window) {
    ::Display* display = XOpenDisplay(server.display().c_str());
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::stoul(window));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    // Waits until the server has processed the request before the connection closes. The result
    // tells only that the event was sent, not that the program closed.
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

std::optional<vpc::PixelSize> window_size(const XServer& server, const std::string& window) {
    ::Display* display = XOpenDisplay(server.display().c_str());
    if (display == nullptr) return std::nullopt;
    XWindowAttributes attributes{};
    const Status got = XGetWindowAttributes(display, static_cast<Window>(std::stoul(window)), &attributes);
    XCloseDisplay(display);
    if (got == 0) return std::nullopt;
    return vpc::PixelSize{attributes.width, attributes.height};
}

}  // namespace frontends::window::testing
