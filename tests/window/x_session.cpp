#include "x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "frontends/script/png_image.h"

namespace vpc::window::testing {

namespace {

std::vector<char*> c_strings(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int out_fd,
            const std::string& stderr_file = "/dev/null", const std::string& folder = "") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const auto args = c_strings(argv);
    const auto env = c_strings(environment);
    // The window front end blocks the signals it waits for; a child of a process that
    // ran one must still end on SIGTERM.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : 0;
}

void sleep_ms(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace

XServer::XServer(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                  "-noreset"},
                 {"PATH=/usr/bin:/bin"}, -1);
    close(fds[1]);
    pollfd wait{fds[0], POLLIN, 0};
    std::string number;
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

int XServer::run(std::vector<std::string> argv, std::string* output) const {
    int out[2] = {-1, -1};
    if (output != nullptr && pipe(out) != 0) return -1;
    const pid_t pid = spawn(argv, {"PATH=/usr/bin:/bin", "DISPLAY=" + display_}, out[1]);
    if (out[1] >= 0) close(out[1]);
    if (output != nullptr) {
        char buffer[4096];
        ssize_t count = 0;
        while ((count = read(out[0], buffer, sizeof buffer)) > 0)
            output->append(buffer, static_cast<std::size_t>(count));
        close(out[0]);
    }
    if (pid <= 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

WindowManager::WindowManager(const XServer& server)
    : pid_(spawn({"evilwm"}, {"PATH=/usr/bin:/bin", "DISPLAY=" + server.display()}, -1)) {
    ::Display* display = XOpenDisplay(server.display().c_str());
    if (display == nullptr) return;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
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
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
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
        window_ = found.substr(0, found.find('\n'));
        if (window_.empty()) sleep_ms(50);
    }
    return window_;
}

std::optional<WindowProgram::Ending> WindowProgram::wait_for_end(int timeout_ms) {
    for (int waited = 0; !ending_ && waited <= timeout_ms; waited += 20) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            ending_ = Ending{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                             WIFSIGNALED(status) ? WTERMSIG(status) : 0};
        else
            sleep_ms(20);
    }
    return ending_;
}

std::optional<Framebuffer> screenshot(const XServer& server, const std::string& window,
                                      const std::string& file) {
    if (server.run({"import", "-window", window, file}) != 0) return std::nullopt;
    return script::read_png(file);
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
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

std::optional<PixelSize> window_size(const XServer& server, const std::string& window) {
    ::Display* display = XOpenDisplay(server.display().c_str());
    if (display == nullptr) return std::nullopt;
    XWindowAttributes attributes{};
    const Status got = XGetWindowAttributes(display, static_cast<Window>(std::stoul(window)), &attributes);
    XCloseDisplay(display);
    if (got == 0) return std::nullopt;
    return PixelSize{attributes.width, attributes.height};
}

}  // namespace vpc::window::testing
