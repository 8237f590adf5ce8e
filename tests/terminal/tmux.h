#pragma once
// The program in a real terminal emulator: tmux on a private socket, driven with
// send-keys, read back with capture-pane cell by cell.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace frontends::terminal::testing {

// A cell as tmux shows it. Colours: -1 the terminal's default, 0 to 255 indexed,
// direct colours as 0x1000000 + RGB; reverse video of two colours as the two swapped,
// as a person sees them (reverse stays only where a default colour is in it).
struct PaneCell {
    std::string ch = " ";  // UTF-8
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

struct PaneScreen {
    int columns = 0;
    int rows = 0;
    std::vector<PaneCell> cells;
    int cursor_column = 0;  // 1-based
    int cursor_row = 0;
    bool cursor_visible = false;

    const PaneCell& at(int column, int row) const {
        return cells[static_cast<std::size_t>(row - 1) * columns + (column - 1)];
    }
    std::string row_text(int row) const;  // the row's characters
    std::string text(int column, int row, int length) const;
    bool blank() const;       // spaces in default colours only
    bool uncoloured() const;  // the terminal's default colours only
    bool operator==(const PaneScreen&) const;
};

// capture-pane -e output: SGR sequences and UTF-8 text, one line a row.
PaneScreen parse_capture(const std::string& captured, int columns, int rows);

class TmuxRun {
public:
    // Starts the program in a new detached tmux session of columns x rows, in a fresh
    // folder holding the graphics driver file. environment: extra variables for the
    // program, which otherwise gets only PATH, HOME, TERM=tmux-256color and LANG=C.UTF-8.
    // program: filtresp unless given.
    TmuxRun(int columns, int rows, const std::map<std::string, std::string>& environment = {},
            const std::string& program = filtresp_path(), const std::vector<std::string>& arguments = {});
    ~TmuxRun();
    TmuxRun(const TmuxRun&) = delete;
    TmuxRun& operator=(const TmuxRun&) = delete;

    const TempFolder& folder() const { return program_.folder(); }

    void send_keys(const std::vector<std::string>& keys);  // tmux key names: F10, Tab, Enter
    void type(const std::string& text);                    // literal characters
    void send_bytes(const std::string& bytes);             // as they are, whatever TERM says
    void resize(int columns, int rows);
    PaneScreen capture();

    // Polls the screen until the condition holds; the last screen either way.
    std::optional<PaneScreen> wait_for(
        const std::function<bool(const PaneScreen&)>& condition,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(patient_timeout_ms));

    // The program's exit status as its shell saw it (128 + n after signal n), once it ended.
    std::optional<int> wait_for_exit() const { return program_.wait_for_exit(); }
    int program_pid();  // 0 while it is not running
    // The terminal's settings (stty -g) before the program started and after it ended.
    std::string stty_before() const { return program_.stty_before(); }
    std::string stty_after() const { return program_.stty_after(); }

private:
    CommandResult tmux(std::vector<std::string> arguments);

    ProgramFolder program_;
    std::string socket_;
    int columns_;
    int rows_;
};

bool tmux_available();

}  // namespace frontends::terminal::testing
