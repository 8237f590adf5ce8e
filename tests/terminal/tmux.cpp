/*
 * Runs the program in a tmux server of its own, types keys into it and turns what tmux captures
 * into a grid of cells with colours and attributes. A capture is text with SGR sequences; the
 * parser carries a pen through it and stamps the pen on each character. Waiting is done by
 * capturing again and again until a condition holds. The server lives as long as the TmuxRun
 * object.
 */
#include "tmux.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <utility>

namespace frontends::terminal::testing {

namespace {

// An empty parameter counts as 0, so "1;;31" gives 1, 0, 31. The <= lets an empty string through
// once and gives a single 0, which makes ESC [ m the reset it should be.
std::vector<int> sgr_numbers(std::string_view parameters) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start <= parameters.size()) {
        const std::size_t end = std::min(parameters.find_first_of(";:", start), parameters.size());
        int value = 0;
        std::from_chars(parameters.data() + start, parameters.data() + end, value);
        numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

// Changes only what the codes name, the rest of the pen stays. Colours are 0 to 7, the bright ones
// 8 to 15 (code 91 gives 9), and -1 is the terminal's default.
void apply_sgr(std::string_view parameters, PaneCell& pen) {
    const std::vector<int> n = sgr_numbers(parameters);
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int code = n[i];
        if (code == 0)
            pen = PaneCell{};
        else if (code == 1)
            pen.bold = true;
        else if (code == 5)
            pen.blink = true;
        else if (code == 7)
            pen.reverse = true;
        else if (code == 22)
            pen.bold = false;
        else if (code == 25)
            pen.blink = false;
        else if (code == 27)
            pen.reverse = false;
        else if (code >= 30 && code <= 37)
            pen.foreground = code - 30;
        else if (code >= 40 && code <= 47)
            pen.background = code - 40;
        else if (code >= 90 && code <= 97)
            pen.foreground = code - 90 + 8;
        else if (code >= 100 && code <= 107)
            pen.background = code - 100 + 8;
        else if (code == 39)
            pen.foreground = -1;
        else if (code == 49)
            pen.background = -1;
        else if (code == 38 || code == 48) {
            // 38;5;196 gives 196; 38;2;255;0;0 gives 0x1FF0000, where the added 0x1000000 keeps
            // direct colours apart from palette numbers. The index skips the operands, or the 5
            // would be taken for blink.
            int colour = -1;
            if (i + 2 < n.size() && n[i + 1] == 5) {
                colour = n[i + 2];
                i += 2;
            } else if (i + 4 < n.size() && n[i + 1] == 2) {
                colour = 0x1000000 + (n[i + 2] << 16) + (n[i + 3] << 8) + n[i + 4];
                i += 4;
            }
            (code == 38 ? pen.foreground : pen.background) = colour;
        }
    }
}

// Together with the process id it gives every session of this process its own socket, also when
// several are open at once.
std::atomic<int> sessions_started{0};

std::string variables_of(const std::map<std::string, std::string>& environment) {
    // The program's environment is cleared by the script, so TMUX has to be handed on by name; the
    // pane's shell fills in its value. Only the values of the map are quoted, its names go in as
    // they are.
    std::string variables = "TERM=tmux-256color TMUX=\"$TMUX\"";
    for (const auto& [name, value] : environment) variables += " " + name + "=" + shell_quoted(value);
    return variables;
}

}  // namespace

std::string PaneScreen::row_text(int row) const { return text(1, row, columns); }

// Column and row count from 1. What would run past the right edge is cut off, so the text can be
// shorter than asked.
std::string PaneScreen::text(int column, int row, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= columns; ++c) out += at(c, row).ch;
    return out;
}

// The foreground does not matter, as a space shows none of it, but a space in reverse video is a
// visible block.
bool PaneScreen::blank() const {
    for (const PaneCell& cell : cells)
        if (cell.ch != " " || cell.background != -1 || cell.reverse) return false;
    return true;
}

bool PaneScreen::uncoloured() const {
    for (const PaneCell& cell : cells)
        if (cell.foreground != -1 || cell.background != -1 || cell.reverse) return false;
    return true;
}

bool PaneScreen::operator==(const PaneScreen& other) const {
    // Comparing the sizes first keeps the loop below inside the other screen's cells.
    if (columns != other.columns || rows != other.rows || cursor_column != other.cursor_column ||
        cursor_row != other.cursor_row || cursor_visible != other.cursor_visible)
        return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const PaneCell& a = cells[i];
        const PaneCell& b = other.cells[i];
        if (a.ch != b.ch || a.foreground != b.foreground || a.background != b.background ||
            a.bold != b.bold || a.blink != b.blink || a.reverse != b.reverse)
            return false;
    }
    return true;
}

// Cells that the capture does not reach stay default blanks. The pen is not reset at a line's end,
// so an attribute set in one row still holds in the next.
PaneScreen parse_capture(const std::string& captured, int columns, int rows) {
    PaneScreen screen;
    screen.columns = columns;
    screen.rows = rows;
    screen.cells.assign(static_cast<std::size_t>(columns) * rows, PaneCell{});
    PaneCell pen;
    int row = 1;
    int column = 1;
    std::size_t i = 0;
    while (i < captured.size() && row <= rows) {
        const unsigned char byte = static_cast<unsigned char>(captured[i]);
        if (byte == '\n') {
            ++row;
            column = 1;
            ++i;
            continue;
        }
        if (byte == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
            // A control sequence ends at the first byte from 0x40 to 0x7E. Only those ending in m
            // count, others are skipped. If the text stops before that byte, i passes the end and
            // the loop is over.
            std::size_t end = i + 2;
            while (end < captured.size() && (captured[end] < 0x40 || captured[end] > 0x7E)) ++end;
            if (end < captured.size() && captured[end] == 'm')
                apply_sgr(std::string_view(captured).substr(i + 2, end - i - 2), pen);
            i = end + 1;
            continue;
        }
        // The lead byte tells how many bytes the UTF-8 character has; whatever its length, it
        // takes one column.
        std::size_t length = 1;
        if (byte >= 0xF0)
            length = 4;
        else if (byte >= 0xE0)
            length = 3;
        else if (byte >= 0xC0)
            length = 2;
        // Characters beyond the last column are read but not stored; storing them would overwrite
        // the start of the next row.
        if (column <= columns) {
            PaneCell cell = pen;
            cell.ch = captured.substr(i, length);
            // Two colours swapped under reverse video are what a person sees in them.
            if (cell.reverse && cell.foreground != -1 && cell.background != -1) {
                std::swap(cell.foreground, cell.background);
                cell.reverse = false;
            }
            screen.cells[static_cast<std::size_t>(row - 1) * columns + (column - 1)] = cell;
        }
        ++column;
        i += length;
    }
    return screen;
}

bool tmux_available() { return program_exists("tmux"); }

TmuxRun::TmuxRun(int columns, int rows, const std::map<std::string, std::string>& environment,
                 const std::string& program, const std::vector<std::string>& arguments)
    : program_(variables_of(environment), program, arguments),
      socket_("filtresp-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions_started++)),
      columns_(columns),
      rows_(rows) {
    // The members come first, so the script exists before the session starts it.
    tmux({"new-session", "-d", "-s", "main", "-x", std::to_string(columns), "-y", std::to_string(rows),
          "bash " + shell_quoted(program_.script())});
}

TmuxRun::~TmuxRun() { tmux({"kill-server"}); }

// Every call names the socket again, since each is a new tmux client that finds the server only by
// it.
CommandResult TmuxRun::tmux(std::vector<std::string> arguments) {
    std::vector<std::string> argv = {"env",   "-i", "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "tmux", "-L",
                                     socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv);
}

// For keys by tmux's names, such as Enter or Up; type sends its text literally, so there "Enter"
// is five letters.
void TmuxRun::send_keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"send-keys", "-t", "main"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
}

void TmuxRun::type(const std::string& text) { tmux({"send-keys", "-t", "main", "-l", text}); }

// For sequences that tmux must not interpret: each byte goes as two hexadecimal digits, 0x1B as
// 1b.
void TmuxRun::send_bytes(const std::string& bytes) {
    std::vector<std::string> arguments = {"send-keys", "-t", "main", "-H"};
    constexpr char digits[] = "0123456789abcdef";
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        arguments.push_back({digits[value >> 4], digits[value & 15]});
    }
    tmux(arguments);
}

void TmuxRun::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    // Kept as the size that capture falls back on.
    columns_ = columns;
    rows_ = rows;
}

PaneScreen TmuxRun::capture() {
    const CommandResult cursor =
        tmux({"display-message", "-p", "-t", "main",
              "#{cursor_x} #{cursor_y} #{cursor_flag} #{pane_width} #{pane_height}"});
    // The size comes from tmux itself; the values set here stand if its answer cannot be read.
    int x = 0, y = 0, visible = 0, width = columns_, height = rows_;
    std::sscanf(cursor.output.c_str(), "%d %d %d %d %d", &x, &y, &visible, &width, &height);
    // -e keeps the colours as escape sequences and -N the spaces at the ends of rows, which may
    // carry a background.
    PaneScreen screen =
        parse_capture(tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"}).output, width, height);
    screen.cursor_column = x + 1;
    screen.cursor_row = y + 1;
    screen.cursor_visible = visible != 0;
    return screen;
}

// The condition is tried before the clock, so even a timeout of zero looks at the screen once.
std::optional<PaneScreen> TmuxRun::wait_for(const std::function<bool(const PaneScreen&)>& condition,
                                            std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        PaneScreen screen = capture();
        if (condition(screen)) return screen;
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        sleep_ms(40);
    }
}

// Looks up the children of the pane's process in /proc. The number is read up to the first space,
// so the first child listed counts; with no child the result is 0, which callers must not take for
// a process.
int TmuxRun::program_pid() {
    const CommandResult shell = tmux({"display-message", "-p", "-t", "main", "#{pane_pid}"});
    const std::string shell_pid = shell.output.substr(0, shell.output.find('\n'));
    const std::string children = read_file("/proc/" + shell_pid + "/task/" + shell_pid + "/children");
    int pid = 0;
    std::from_chars(children.data(), children.data() + children.size(), pid);
    return pid;
}

}  // namespace frontends::terminal::testing
