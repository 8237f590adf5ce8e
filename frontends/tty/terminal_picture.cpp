#include "frontends/tty/terminal_picture.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "frontends/tty/key_decoder.h"
#include "frontends/tty/tty_io.h"
#include "host/clock.h"
#include "host/fd_io.h"
#include "pictures/images.h"

namespace frontends::tty {

namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The sixteen PC colours as the sixteen ANSI ones every colour terminal has: the PC
// counts blue, green, red as bits 0, 1, 2; ANSI red, green, blue.
std::string colour_sequence(std::uint8_t foreground, std::uint8_t background) {
    constexpr int ansi_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const auto code = [&](std::uint8_t colour, int dark, int bright) {
        return std::to_string((colour & 8 ? bright : dark) + ansi_of[colour & 7]);
    };
    return "\x1b[" + code(foreground, 30, 90) + ";" + code(background, 40, 100) + "m";
}

std::string symbol_text(const pictures::SymbolPicture& art) {
    std::string out;
    for (int row = 0; row < art.rows; ++row) {
        std::string shown;
        for (int column = 0; column < art.columns; ++column) {
            const auto& cell = art.at(column, row);
            const std::string colours = colour_sequence(cell.foreground, cell.background);
            if (colours != shown) out += colours;
            shown = colours;
            append_utf8(out, cell.ch);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace

// Awaited half a second, the terminal in raw mode meanwhile so the answer is neither
// echoed nor left for the shell. The signals that would end or stop the program (Ctrl-C,
// Ctrl-Z, a kill) wait meanwhile: one ends the wait at once, the modes are put back, and
// then it takes its course, so the shell never gets a terminal without echo and line
// editing.
std::optional<std::string> ask_device_attributes() {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) return std::nullopt;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
    sigset_t ending{};
    sigemptyset(&ending);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&ending, number);
    sigset_t previous{};
    ::sigprocmask(SIG_BLOCK, &ending, &previous);
    const int arrived = ::signalfd(-1, &ending, SFD_CLOEXEC | SFD_NONBLOCK);
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    host::write_all(STDOUT_FILENO, "\x1b[c");
    KeyDecoder decoder;
    const std::int64_t deadline = host::now_ms() + 500;
    while (!decoder.device_attributes()) {
        const std::int64_t left = deadline - host::now_ms();
        // The signal is only looked at, never taken: it stays pending for its default.
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {arrived, POLLIN, 0}};
        if (left <= 0 || ::poll(fds, arrived >= 0 ? 2 : 1, static_cast<int>(left)) <= 0) break;
        if ((fds[1].revents & POLLIN) != 0) break;
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) break;
        decoder.feed(std::string_view(chunk, static_cast<std::size_t>(got)), 0);
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (arrived >= 0) ::close(arrived);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return decoder.device_attributes();
}

Terminal terminal_of(const vpc::Environment& environment, ImageSetting setting) {
    Terminal terminal;
    std::optional<std::string> attributes;
    if (setting == ImageSetting::automatic) attributes = ask_device_attributes();
    terminal.kind = choose_image_kind(environment, setting, attributes);
    terminal.symbols = symbol_set_for(environment);
    const WindowSize size = window_size_of(STDOUT_FILENO);
    if (size.columns > 0 && size.rows > 0) {
        terminal.columns = size.columns;
        terminal.rows = size.rows;
        if (size.text_area.width_px > 0 && size.text_area.height_px > 0)
            terminal.cell_px = {size.text_area.width_px / size.columns, size.text_area.height_px / size.rows};
    }
    return terminal;
}

bool at_a_terminal() { return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1; }

PictureFit fit_above_a_line(const Terminal& terminal, double width, double height) {
    const int columns = std::max(terminal.columns, 1);
    const int rows = std::max(terminal.rows - 1, 1);
    const int cell_w = std::max(terminal.cell_px.width_px, 1);
    const int cell_h = std::max(terminal.cell_px.height_px, 1);
    double width_px = columns * cell_w;
    double height_px = width_px * height / width;
    if (height_px > rows * cell_h) {
        height_px = rows * cell_h;
        width_px = height_px * width / height;
    }
    PictureFit fit;
    fit.columns = std::clamp(static_cast<int>(width_px / cell_w + 0.5), 1, columns);
    fit.rows = std::clamp(static_cast<int>(height_px / cell_h + 0.5), 1, rows);
    fit.width_px = std::max(static_cast<int>(width_px), 1);
    fit.height_px = std::max(static_cast<int>(height_px), 1);
    return fit;
}

std::string picture_bytes(const vpc::Framebuffer& picture, std::span<const vpc::GraphicsText> texts,
                          const Terminal& terminal, const PictureFit& fit, int number) {
    switch (terminal.kind) {
        case ImageKind::sixel: return pictures::sixel_image(picture) + "\n";
        case ImageKind::kitty: {
            std::string out = pictures::kitty_image(picture, fit.columns, fit.rows);
            // The terminal front end's one image is number 1, each new one taking its
            // place; pictures shown here stand one below the other, each its own.
            if (const auto id = out.find("i=1,"); id != std::string::npos)
                out.replace(id, 4, "i=" + std::to_string(number) + ",");
            // The image is placed at the cursor and the cursor stays there: the rows it
            // covers are left below it.
            return out + std::string(static_cast<std::size_t>(fit.rows), '\n');
        }
        case ImageKind::symbols: {
            pictures::SymbolArt art;
            return symbol_text(
                pictures::symbol_art(art, picture, texts, fit.columns, fit.rows, terminal.symbols));
        }
    }
    return {};
}

}  // namespace frontends::tty
