// The whole program in tmux: what a person sees, cell by cell, and the terminal as it
// was after every way of leaving.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tmux.h"

namespace frontends::terminal::testing {
namespace {

// The PC colours in tmux-256color's indices.
constexpr int black = 16;
constexpr int blue = 19;
constexpr int cyan = 37;
constexpr int light_grey = 248;
constexpr int white = 231;

// Fields of z^0: the numerator in columns 27 to 36, the denominator in 47 to 56, row 8.
constexpr int field_row = 8;
constexpr int numerator_column = 27;
constexpr int denominator_column = 47;

bool form_shown(const PaneScreen& screen) {
    return screen.rows >= 4 && screen.row_text(4).find("FILTER COEFFICIENTS") != std::string::npos;
}

bool asks_for_more(const PaneScreen& screen) {
    return screen.row_text(1).find("at least 80 x 25") != std::string::npos;
}

// The terminal takes in a screen in parts; the cursor is placed last.
bool form_ready(const PaneScreen& screen) {
    return form_shown(screen) && screen.cursor_column == numerator_column && screen.cursor_row == field_row;
}

bool inked(const PaneCell& cell) {
    return (cell.ch != " " && cell.foreground == white) || cell.background == white;
}

int inked_cells(const PaneScreen& screen, int row, int first_column, int last_column) {
    int count = 0;
    for (int column = first_column; column <= last_column; ++column)
        count += inked(screen.at(column, row)) ? 1 : 0;
    return count;
}

// The 640x480 screen as symbol art in an 80x25 pane of 1:2 cells: 67 columns at 4:3.
// The frame (119, 69)-(519, 369) lands in columns 13 and 55, rows 4 and 20; the curve
// of 1 (y = 169) in row 9, the phase of 0 (y = 219) in row 12.
constexpr int frame_left = 13, frame_right = 55, frame_top = 4, frame_bottom = 20;
constexpr int picture_columns = 67;

bool frame_shown(const PaneScreen& screen) {
    for (int row = frame_top + 1; row < frame_bottom; ++row)
        if (!inked(screen.at(frame_left, row)) || !inked(screen.at(frame_right, row))) return false;
    const int inner = frame_right - frame_left - 1;
    return inked_cells(screen, frame_top, frame_left + 1, frame_right - 1) == inner &&
           inked_cells(screen, frame_bottom, frame_left + 1, frame_right - 1) == inner;
}

bool row_crossed(const PaneScreen& screen, int row) {
    return inked_cells(screen, row, frame_left + 1, frame_right - 1) == frame_right - frame_left - 1;
}

void expect_terminal_restored(const TmuxRun& run) {
    EXPECT_FALSE(run.stty_before().empty());
    EXPECT_EQ(run.stty_after(), run.stty_before());
}

class Tmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(std::filesystem::exists(filtresp_path())) << filtresp_path();
    }
};

TEST_F(Tmux, FormTypingHelpPlotsPrintoutAndTheEnd) {
    TmuxRun run(80, 25);
    const auto start = run.wait_for(form_ready);
    ASSERT_TRUE(start) << "the form never appeared";
    const PaneCell& corner = start->at(20, 3);
    EXPECT_EQ(corner.ch, "╔");
    EXPECT_EQ(corner.foreground, white);
    EXPECT_EQ(corner.background, blue);
    EXPECT_EQ(start->at(numerator_column, field_row).background, light_grey) << "the current field";
    EXPECT_EQ(start->at(numerator_column, field_row).foreground, blue);
    EXPECT_EQ(start->at(denominator_column, field_row).background, blue);
    EXPECT_EQ(start->at(1, 1).background, light_grey) << "the screen outside the box";
    EXPECT_EQ(start->at(61, 4).background, black) << "the box's shadow";
    EXPECT_EQ(start->cursor_column, numerator_column);
    EXPECT_EQ(start->cursor_row, field_row);
    EXPECT_TRUE(start->cursor_visible);

    // Each wait is for the whole change, cursor included: tmux may show the cells of a
    // redraw before the cursor has moved, and a loaded machine lets it be seen so.
    run.type("1");
    const auto typed = run.wait_for([](const PaneScreen& s) {
        return s.at(numerator_column, field_row).ch == "1" && s.cursor_column == numerator_column + 1;
    });
    ASSERT_TRUE(typed) << "1 not typed into the field";

    run.send_keys({"Tab"});
    const auto tabbed = run.wait_for([](const PaneScreen& s) {
        return s.at(denominator_column, field_row).background == light_grey &&
               s.cursor_column == denominator_column;
    });
    ASSERT_TRUE(tabbed) << "Tab did not move to the denominator";
    EXPECT_EQ(tabbed->at(numerator_column, field_row).background, blue) << "the field left, normal video";
    EXPECT_EQ(tabbed->at(numerator_column, field_row).foreground, light_grey);

    run.send_keys({"F1"});
    const auto help = run.wait_for([](const PaneScreen& s) {
        return s.row_text(5).find("HELP SCREEN") != std::string::npos && !s.cursor_visible;
    });
    ASSERT_TRUE(help) << "F1 did not open the help, its cursor hidden";
    EXPECT_EQ(help->at(35, 5).background, cyan);
    EXPECT_EQ(help->at(35, 5).foreground, white);
    run.send_keys({"Enter"});
    const auto closed = run.wait_for([&](const PaneScreen& s) { return s == *tabbed; });
    EXPECT_TRUE(closed) << "the form is not back as it was after the help";

    // The help polls kbhit, asleep with no time limit: a lone Escape must still become
    // a key once its 50 ms are up.
    run.send_keys({"F1"});
    ASSERT_TRUE(run.wait_for(
        [](const PaneScreen& s) { return s.row_text(5).find("HELP SCREEN") != std::string::npos; }));
    run.send_keys({"Escape"});
    EXPECT_TRUE(run.wait_for([&](const PaneScreen& s) { return s == *tabbed; }))
        << "Escape did not close the help";

    run.type("1");
    ASSERT_TRUE(
        run.wait_for([](const PaneScreen& s) { return s.at(denominator_column, field_row).ch == "1"; }));
    run.send_keys({"F10"});
    const auto magnitude = run.wait_for([](const PaneScreen& s) { return !form_shown(s) && frame_shown(s); });
    ASSERT_TRUE(magnitude) << "no plot frame where the framebuffer has it:\n"
                           << run.capture().row_text(frame_top);
    EXPECT_TRUE(row_crossed(*magnitude, 9)) << "the magnitude of 1 across the frame";
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(inked_cells(*magnitude, row, picture_columns + 1, 80), 0)
            << "right of the picture, row " << row;

    run.send_keys({"F1"});
    const auto phase = run.wait_for(
        [](const PaneScreen& s) { return frame_shown(s) && row_crossed(s, 12) && !row_crossed(s, 9); });
    ASSERT_TRUE(phase) << "F1 did not go on to the phase screen";
    const std::string job = read_file(run.folder().file("prn.pcl"));
    EXPECT_TRUE(
        job.starts_with("\x1b"
                        "E"))
        << "no printer job in prn.pcl";
    EXPECT_NE(job.find("\x1b*rB"), std::string::npos);

    run.send_keys({"Enter"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    EXPECT_TRUE(run.capture().blank());
    expect_terminal_restored(run);
}

TEST_F(Tmux, F5OnTheFormEndsWithStatusZero) {
    TmuxRun run(80, 25);
    ASSERT_TRUE(run.wait_for(form_ready));
    run.send_keys({"F5"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    EXPECT_TRUE(run.capture().blank());
    expect_terminal_restored(run);
}

// Every way out that is not the program's own leaves the terminal as it was found and
// tells the shell which signal ended the program.
TEST_F(Tmux, SignalsAndCtrlCRestoreTheTerminal) {
    struct Case {
        const char* name;
        int signal_number;  // sent to the program; 0: Ctrl-C typed
        int status;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGINT", SIGINT, 128 + SIGINT},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},
        {"abort", SIGABRT, 128 + SIGABRT},
        {"a crash", SIGSEGV, 128 + SIGSEGV},
        {"Ctrl-C typed", 0, 128 + SIGINT},
        {"SIGQUIT from outside", SIGQUIT, 128 + SIGQUIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxRun run(80, 25);
        ASSERT_TRUE(run.wait_for(form_ready));
        run.type("12");
        ASSERT_TRUE(run.wait_for(
            [](const PaneScreen& s) { return s.at(numerator_column + 1, field_row).ch == "2"; }));
        if (c.signal_number != 0) {
            const int pid = run.program_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, c.signal_number), 0);
        } else {
            run.send_keys({"C-c"});
        }
        EXPECT_EQ(run.wait_for_exit(), c.status);
        // The shell may say how the program ended; nothing of the program's is left.
        EXPECT_TRUE(run.capture().uncoloured()) << "the main screen is back";
        expect_terminal_restored(run);
    }
}

// The restore counts as done only once signals wait: a SIGQUIT that came just before
// (sent by a preloaded library as the restore begins) still finds the terminal to put back.
TEST_F(Tmux, ASignalAsTheRestoreBeginsStillFindsTheTerminalToPutBack) {
    // verify_asan_link_order: a sanitized build wants its runtime first, the preload is.
    TmuxRun run(80, 25, {{"LD_PRELOAD", SIGNAL_IN_RESTORE}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    ASSERT_TRUE(run.wait_for(form_ready));
    run.send_keys({"F5"});
    EXPECT_EQ(run.wait_for_exit(), 128 + SIGQUIT) << "the preloaded signal did not come";
    EXPECT_TRUE(run.capture().uncoloured()) << "the main screen is back";
    expect_terminal_restored(run);
}

// Ctrl-Space sends NUL, the PC's Ctrl-@: 0 and a scan code of 3, which is not Ctrl-C.
TEST_F(Tmux, CtrlSpaceIsAKeyNotAnInterrupt) {
    TmuxRun run(80, 25);
    ASSERT_TRUE(run.wait_for(form_ready));
    run.send_keys({"C-Space"});
    run.type("1");
    EXPECT_TRUE(run.wait_for([](const PaneScreen& s) { return s.at(numerator_column, field_row).ch == "1"; }))
        << "the program ended at Ctrl-Space";
    run.send_keys({"F5"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    expect_terminal_restored(run);
}

TEST_F(Tmux, LargerTerminalShowsTheScreenInTheTopLeftCorner) {
    TmuxRun small(80, 25);
    const auto reference = small.wait_for(form_ready);
    ASSERT_TRUE(reference);
    TmuxRun large(100, 32);
    const auto screen = large.wait_for(form_ready);
    ASSERT_TRUE(screen);
    for (int row = 1; row <= 32; ++row) {
        for (int column = 1; column <= 100; ++column) {
            const PaneCell& cell = screen->at(column, row);
            if (row <= 25 && column <= 80) {
                const PaneCell& expected = reference->at(column, row);
                ASSERT_EQ(cell.ch, expected.ch) << column << "," << row;
                ASSERT_EQ(cell.background, expected.background) << column << "," << row;
                ASSERT_EQ(cell.foreground, expected.foreground) << column << "," << row;
            } else {
                ASSERT_EQ(cell.ch, " ") << column << "," << row;
                ASSERT_EQ(cell.background, -1)
                    << "outside the screen: the terminal's own colours, " << column << "," << row;
            }
        }
    }
    EXPECT_EQ(screen->cursor_column, numerator_column);
    EXPECT_EQ(screen->cursor_row, field_row);
}

// What a person sees: a blank's foreground colour, boldness and blinking show nothing
// (erasing a cell leaves the terminal's own foreground, writing a space the pen's).
// Empty when the screens look the same, else where they first differ.
std::string visible_difference(const PaneScreen& a, const PaneScreen& b) {
    if (a.columns != b.columns || a.rows != b.rows) return "the size";
    if (a.cursor_column != b.cursor_column || a.cursor_row != b.cursor_row ||
        a.cursor_visible != b.cursor_visible)
        return "the cursor";
    for (int row = 1; row <= a.rows; ++row)
        for (int column = 1; column <= a.columns; ++column) {
            const PaneCell& x = a.at(column, row);
            const PaneCell& y = b.at(column, row);
            const bool shown = x.ch != " " || x.reverse;
            if (x.ch != y.ch || x.background != y.background || x.reverse != y.reverse ||
                (shown && (x.foreground != y.foreground || x.bold != y.bold || x.blink != y.blink)))
                return "column " + std::to_string(column) + ", row " + std::to_string(row) + ": '" + x.ch +
                       "' " + std::to_string(x.foreground) + " on " + std::to_string(x.background) +
                       ", then '" + y.ch + "' " + std::to_string(y.foreground) + " on " +
                       std::to_string(y.background);
        }
    return {};
}

// Only changed cells are sent, in as few bytes as the terminal type allows (erased
// rather than written blanks, colours kept from cell to cell): after moves, typing and
// the help, the screen is exactly what a whole redraw (forced by a resize) paints, in
// terminal types with and without background colour erase, in 256 and in 8 colours.
TEST_F(Tmux, ChangedCellsPaintWhatAWholeRedrawPaints) {
    for (const char* type : {"tmux-256color", "xterm-256color", "xterm", "screen"}) {
        SCOPED_TRACE(type);
        TmuxRun run(80, 25, {{"TERM", type}});
        ASSERT_TRUE(run.wait_for(form_ready));
        run.type("1");
        run.send_keys({"Down"});
        run.type("-2.5");
        run.send_keys({"Tab"});
        run.type("3");
        run.send_keys({"Enter", "Up", "BSpace", "Left"});
        run.send_keys({"F1"});
        ASSERT_TRUE(run.wait_for(
            [](const PaneScreen& s) { return s.row_text(5).find("HELP SCREEN") != std::string::npos; }));
        run.send_keys({"Enter", "Down"});
        const auto typed = run.wait_for([](const PaneScreen& s) {
            return s.row_text(5).find("HELP SCREEN") == std::string::npos && s.cursor_row == field_row + 1 &&
                   s.cursor_column == denominator_column;
        });
        ASSERT_TRUE(typed) << "the keys did not all arrive";
        const PaneScreen before = run.capture();

        run.resize(81, 25);
        ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.columns == 81; }));
        run.resize(80, 25);
        const auto redrawn =
            run.wait_for([&](const PaneScreen& s) { return visible_difference(before, s).empty(); });
        EXPECT_TRUE(redrawn) << "a whole redraw differs at " << visible_difference(before, run.capture());
        run.send_keys({"F5"});
        EXPECT_EQ(run.wait_for_exit(), 0);
    }
}

TEST_F(Tmux, TooSmallAskForMoreAndResizingBackShowsTheSameForm) {
    TmuxRun run(80, 25);
    ASSERT_TRUE(run.wait_for(form_ready));
    run.type("1.5");
    const auto before =
        run.wait_for([](const PaneScreen& s) { return s.at(numerator_column + 2, field_row).ch == "5"; });
    ASSERT_TRUE(before);

    run.resize(60, 20);
    const auto message = run.wait_for([](const PaneScreen& s) {
        return s.columns == 60 && s.row_text(1).find("at least 80 x 25") != std::string::npos &&
               !s.cursor_visible;
    });
    ASSERT_TRUE(message) << "no message with the cursor hidden: " << run.capture().row_text(1);
    run.type("9");  // unseen keys change nothing

    run.resize(80, 25);
    const auto after = run.wait_for([&](const PaneScreen& s) { return s == *before; });
    EXPECT_TRUE(after) << "the form changed across the resize:\n" << run.capture().row_text(field_row);
    run.send_keys({"F5"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    expect_terminal_restored(run);
}

// Texts of the plots as characters where they stand, at the scale of the pane; the
// frame and the curve (|H| = 1, phase 0) as symbols where the framebuffer has them.
TEST_F(Tmux, PlotTextsAreCharactersInTheirCells) {
    struct Label {
        const char* text;
        int column, row;  // of the first character
        bool vertical = false;
    };
    struct Edges {
        int left, right, top, bottom;
    };
    struct Size {
        int columns, rows;
        Edges frame;
        int curve_row, zero_row;
        const std::vector<Label>& magnitude;
        const std::vector<Label>& phase;
        std::vector<Label> gone;  // on the phase screen
    };
    // 80 x 25: the picture is 67 x 25 cells of 9.55 x 19.2 pixels; 80 x 24: 64 x 24 of
    // 10 x 20. A text's row holds its middle; a right-justified one ends in the cell of
    // its last character's middle, a centred one is centred on its point.
    const std::vector<Label> magnitude_25 = {
        {"1.5", 9, 4},
        {"1.0", 9, 9},
        {"0.5", 9, 15},
        {"0.0", 9, 20},
        {"Magnitude", 5, 8, true},
        {"0", 13, 20},
        {"0.2", 20, 20},
        {"0.4", 29, 20},
        {"1", 55, 20},
        {"Normalized Frequency = f/fN", 21, 21},
        {"F1 for PRINTOUT      ENTER to continue", 15, 22},
        {"0.6", 37, 20},
        {"0.8", 45, 20},
    };
    const std::vector<Label> phase_25 = {
        {"1.57", 8, 4},          {"0.0", 9, 12},  {"-1.57", 7, 20},
        {"RADIANS", 5, 9, true}, {"0.2", 20, 20}, {"F1 for PRINTOUT      ENTER to continue", 15, 22},
        {"0", 13, 20},           {"0.4", 29, 20}, {"0.6", 37, 20},
        {"0.8", 45, 20},         {"1", 55, 20},   {"Normalized Frequency = f/fN", 21, 21},
    };
    // At 80 x 24 the bottom labels would end against the 0 under the frame's corner and
    // read "0.00" and "-1.570": drawn after it, they stand a cell further left.
    const std::vector<Label> magnitude_24 = {
        {"1.5", 9, 4},
        {"1.0", 9, 9},
        {"0.5", 9, 14},
        {"0.0", 8, 19},
        {"Magnitude", 5, 7, true},
        {"0", 12, 19},
        {"0.2", 19, 19},
        {"0.4", 27, 19},
        {"1", 52, 19},
        {"Normalized Frequency = f/fN", 19, 20},
        {"F1 for PRINTOUT      ENTER to continue", 14, 21},
        {"0.6", 35, 19},
        {"0.8", 43, 19},
    };
    const std::vector<Label> phase_24 = {
        {"1.57", 8, 4},          {"0.0", 9, 11},  {"-1.57", 6, 19},
        {"RADIANS", 5, 8, true}, {"0.2", 19, 19}, {"F1 for PRINTOUT      ENTER to continue", 14, 21},
        {"0", 12, 19},           {"0.4", 27, 19}, {"0.6", 35, 19},
        {"0.8", 43, 19},         {"1", 52, 19},   {"Normalized Frequency = f/fN", 19, 20},
    };
    const Size sizes[] = {
        {80,
         25,
         {13, 55, 4, 20},
         9,
         12,
         magnitude_25,
         phase_25,
         {{"1.0", 9, 9}, {"0.5", 9, 15}, {"Magnitude", 5, 8, true}}},
        {80,
         24,
         {12, 52, 4, 19},
         9,
         11,
         magnitude_24,
         phase_24,
         {{"1.0", 9, 9}, {"0.5", 9, 14}, {"Magnitude", 5, 7, true}}},
    };
    const auto shows = [](const PaneScreen& s, const Label& label) {
        const std::string text = label.text;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int column = label.column + (label.vertical ? 0 : static_cast<int>(i));
            const int row = label.row + (label.vertical ? static_cast<int>(i) : 0);
            if (column > s.columns || row > s.rows || s.at(column, row).ch != text.substr(i, 1)) return false;
        }
        return true;
    };
    // Its own word: the cells before and after it, as it is read, hold no character of
    // another text (a blank, or the symbols of a line).
    const auto own_word = [](const PaneScreen& s, const Label& label) {
        const int length = static_cast<int>(std::string(label.text).size());
        const int before_column = label.vertical ? label.column : label.column - 1;
        const int before_row = label.vertical ? label.row - 1 : label.row;
        const int after_column = label.vertical ? label.column : label.column + length;
        const int after_row = label.vertical ? label.row + length : label.row;
        const auto apart = [&](int column, int row) {
            if (column < 1 || row < 1 || column > s.columns || row > s.rows) return true;
            const std::string& ch = s.at(column, row).ch;
            return ch == " " || static_cast<unsigned char>(ch[0]) >= 0x80;
        };
        return apart(before_column, before_row) && apart(after_column, after_row);
    };
    const auto edges = [](const PaneScreen& s, const Size& size) {
        for (int row = size.frame.top + 1; row < size.frame.bottom; ++row)
            if (!inked(s.at(size.frame.left, row)) || !inked(s.at(size.frame.right, row))) return false;
        return inked_cells(s, size.frame.top, size.frame.left + 1, size.frame.right - 1) ==
               size.frame.right - size.frame.left - 1;
    };
    const auto crossed = [](const PaneScreen& s, const Size& size, int row) {
        return inked_cells(s, row, size.frame.left + 1, size.frame.right - 1) ==
               size.frame.right - size.frame.left - 1;
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
        TmuxRun run(size.columns, size.rows);
        ASSERT_TRUE(run.wait_for(form_ready));
        run.type("1");
        run.send_keys({"Tab"});
        run.type("1");
        ASSERT_TRUE(
            run.wait_for([](const PaneScreen& s) { return s.at(denominator_column, field_row).ch == "1"; }));
        run.send_keys({"F10"});
        const auto magnitude = run.wait_for([&](const PaneScreen& s) {
            return !form_shown(s) && edges(s, size) && crossed(s, size, size.curve_row) &&
                   std::all_of(size.magnitude.begin(), size.magnitude.end(),
                               [&](const Label& label) { return shows(s, label); });
        });
        if (!magnitude) {
            const PaneScreen s = run.capture();
            for (const Label& label : size.magnitude)
                EXPECT_TRUE(shows(s, label))
                    << label.text << " in row " << label.row << ": " << s.row_text(label.row);
            FAIL() << "no magnitude plot with its frame, |H| = 1 and its texts in place";
        }
        for (const Label& label : size.magnitude)
            EXPECT_TRUE(own_word(*magnitude, label)) << label.text << " runs into another text, row "
                                                     << label.row << ": " << magnitude->row_text(label.row);
        EXPECT_EQ(magnitude->at(size.magnitude[2].column - 1, size.magnitude[2].row).ch, " ")
            << "no blot before 0.5";
        EXPECT_EQ(magnitude->at(size.magnitude[9].column - 1, size.magnitude[9].row).ch, " ")
            << "no blot before Normalized";

        run.send_keys({"Enter"});
        const auto phase = run.wait_for([&](const PaneScreen& s) {
            return edges(s, size) && crossed(s, size, size.zero_row) && !crossed(s, size, size.curve_row) &&
                   std::all_of(size.phase.begin(), size.phase.end(),
                               [&](const Label& label) { return shows(s, label); }) &&
                   std::none_of(size.gone.begin(), size.gone.end(),
                                [&](const Label& label) { return shows(s, label); });
        });
        if (!phase) {
            const PaneScreen s = run.capture();
            for (const Label& label : size.phase)
                EXPECT_TRUE(shows(s, label))
                    << label.text << " in row " << label.row << ": " << s.row_text(label.row);
            for (const Label& label : size.gone) EXPECT_FALSE(shows(s, label)) << label.text << " is cleared";
            FAIL() << "no phase plot with its frame, the phase of 0 and its texts in place";
        }
        for (const Label& label : size.phase)
            EXPECT_TRUE(own_word(*phase, label)) << label.text << " runs into another text, row " << label.row
                                                 << ": " << phase->row_text(label.row);
        run.send_keys({"Enter"});
        EXPECT_EQ(run.wait_for_exit(), 0);
    }
}

// Most terminals open at 80 x 24, as does a tmux window in an 80 x 25 terminal; the
// program's screens leave row 25 blank, so nothing is missing there.
TEST_F(Tmux, At80x24TheFormTypingHelpAndF5Work) {
    TmuxRun full(80, 25);
    const auto reference = full.wait_for(form_ready);
    ASSERT_TRUE(reference);
    TmuxRun run(80, 24);
    const auto start = run.wait_for(form_ready);
    ASSERT_TRUE(start) << "the form never appeared:\n" << run.capture().row_text(1);
    for (int row = 1; row <= 24; ++row)
        for (int column = 1; column <= 80; ++column) {
            const PaneCell& cell = start->at(column, row);
            const PaneCell& expected = reference->at(column, row);
            ASSERT_EQ(cell.ch, expected.ch) << column << "," << row;
            ASSERT_EQ(cell.background, expected.background) << column << "," << row;
            ASSERT_EQ(cell.foreground, expected.foreground) << column << "," << row;
        }

    run.type("2.5");
    const auto typed = run.wait_for([](const PaneScreen& s) {
        return s.text(numerator_column, field_row, 3) == "2.5" && s.cursor_column == numerator_column + 3;
    });
    ASSERT_TRUE(typed) << "2.5 not typed, the cursor after it: " << run.capture().row_text(field_row);

    run.send_keys({"F1"});
    const auto help = run.wait_for(
        [](const PaneScreen& s) { return s.row_text(5).find("HELP SCREEN") != std::string::npos; });
    ASSERT_TRUE(help) << "F1 did not open the help:\n" << run.capture().row_text(1);
    EXPECT_FALSE(asks_for_more(*help));
    run.send_keys({"Enter"});
    EXPECT_TRUE(run.wait_for([&](const PaneScreen& s) { return s == *typed; }))
        << "the form is not back as it was after the help";

    run.send_keys({"F5"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    EXPECT_TRUE(run.capture().blank());
    expect_terminal_restored(run);
}

// The message stands in only while a row that does not fit shows something: here text
// and the cursor on row 25, then (after a key) only the hidden cursor.
TEST_F(Tmux, TextOnTheLastRowAsksForMoreUntilTheRowIsBlank) {
    TmuxRun run(80, 24, {}, LAST_ROW_PROGRAM);
    const auto message =
        run.wait_for([](const PaneScreen& s) { return asks_for_more(s) && !s.cursor_visible; });
    ASSERT_TRUE(message) << run.capture().row_text(1);

    run.resize(80, 25);
    // The cursor is placed last, after the cells.
    const auto whole = run.wait_for([](const PaneScreen& s) {
        return s.rows == 25 && s.row_text(25).starts_with("text on the last row") && s.cursor_row == 25;
    });
    ASSERT_TRUE(whole) << "no text and cursor on row 25: " << run.capture().row_text(25);
    run.resize(80, 24);
    ASSERT_TRUE(run.wait_for(asks_for_more)) << "row 25 holds text: " << run.capture().row_text(1);
    run.resize(80, 25);
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.rows == 25 && !asks_for_more(s); }));

    run.type("x");
    ASSERT_TRUE(
        run.wait_for([](const PaneScreen& s) { return s.row_text(1).starts_with("row 25 is blank"); }));
    run.resize(80, 24);
    const auto cut = run.wait_for([](const PaneScreen& s) {
        return s.rows == 24 && s.row_text(1).starts_with("row 25 is blank") && !s.cursor_visible;
    });
    ASSERT_TRUE(cut) << "a blank last row was not let go, the cursor hidden:\n" << run.capture().row_text(1);
    run.type("x");
    EXPECT_EQ(run.wait_for_exit(), 0);
    expect_terminal_restored(run);
}

// The key decoder follows the terminal type's keyboard: with TERM=cons25, "ESC [ M" is F1.
TEST_F(Tmux, ScoFunctionKeysWhereTheTerminalTypeHasThem) {
    TmuxRun run(80, 25, {{"TERM", "cons25"}});
    ASSERT_TRUE(run.wait_for(form_shown)) << run.capture().row_text(4);
    run.send_bytes("\x1b[M");
    EXPECT_TRUE(run.wait_for([](const PaneScreen& s) {
        return s.row_text(5).find("HELP SCREEN") != std::string::npos;
    })) << "ESC [ M did not open the help";
    run.send_keys({"Enter"});
    ASSERT_TRUE(run.wait_for([](const PaneScreen& s) {
        return form_shown(s) && s.row_text(5).find("HELP") == std::string::npos;
    }));
    run.send_bytes("\x1b[Q");  // F5
    EXPECT_EQ(run.wait_for_exit(), 0);
    expect_terminal_restored(run);
}

// Wrong settings are the caller's to fix: one line, status 2, and the terminal untouched.
TEST_F(Tmux, WrongSettingsAreRefusedBeforeTheTerminalIsTouched) {
    // A state file whose keys hold escape sequences: quoted in the line, never obeyed.
    const TempFolder state;
    std::filesystem::create_directories(state.path() / "filtresp");
    write_file(state.file("filtresp/form-keys"), "filtresp form keys 1\n\x1b[2J\x1b]2;owned\x07\n");
    struct Case {
        const char* name;
        std::map<std::string, std::string> environment;
        std::string message;
        std::vector<std::string> arguments = {};
    };
    const Case cases[] = {
        {"an unknown image kind",
         {{"FILTRESP_IMAGE", "png"}},
         "filtresp: FILTRESP_IMAGE is 'png': use auto, sixel, kitty or symbols"},
        {"an image kind holding escape sequences",
         {{"FILTRESP_IMAGE", "\x1b[2J\x1b]2;owned\x07"}},
         "filtresp: FILTRESP_IMAGE is '\\x1b[2J\\x1b]2;owned\\x07': use auto, sixel, kitty or symbols"},
        {"an empty printer", {{"FILTRESP_PRINTER", ""}}, "filtresp: FILTRESP_PRINTER is set but empty"},
        {"an unknown terminal type",
         {{"TERM", "no-such-terminal"}},
         "filtresp: terminal type 'no-such-terminal' is not in the terminfo database"},
        {"a terminal that cannot place the cursor",
         {{"TERM", "dumb"}},
         "filtresp: terminal type 'dumb' cannot place the cursor"},
        {"a damaged state file",
         {{"XDG_STATE_HOME", state.path().string()}},
         "filtresp: --again: " + state.file("filtresp/form-keys") +
             " is damaged: key script: '\\x1b[2J\\x1b]2;owned\\x07'",
         {"--again"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wide enough for a line naming a file deep in the build folder.
        TmuxRun run(200, 25, c.environment, filtresp_path(), c.arguments);
        EXPECT_EQ(run.wait_for_exit(), 2);
        const PaneScreen screen = run.capture();
        // One line, which the terminal may wrap at its width.
        EXPECT_TRUE((screen.row_text(1) + screen.row_text(2)).starts_with(c.message)) << screen.row_text(1);
        EXPECT_TRUE(screen.row_text(3).find_first_not_of(' ') == std::string::npos) << "one line only";
        expect_terminal_restored(run);
    }
}

TEST(Terminal, WithoutATerminalTheProgramSaysSoAndEnds) {
    const CommandResult result = run({"env", "-i", "TERM=xterm", filtresp_path()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "filtresp: standard input and output must be a terminal\n");
}

}  // namespace
}  // namespace frontends::terminal::testing
