// Type-ahead in a real terminal: --type, --coefficients and --again reach the screens a
// person reaches by typing, cell by cell; the command line is answered before the
// terminal is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tmux.h"

namespace frontends::terminal::testing {
namespace {

constexpr int field_row = 8;
constexpr int numerator_column = 27;
constexpr int denominator_column = 47;

// 1 + z^-1 over 1 typed in full: A[0], A[1] and B[0] hold 1, the cursor after B[0].
bool filter_typed(const PaneScreen& s) {
    return s.rows >= field_row + 1 && s.at(numerator_column, field_row).ch == "1" &&
           s.at(numerator_column, field_row + 1).ch == "1" && s.at(denominator_column, field_row).ch == "1" &&
           s.cursor_column == denominator_column + 1 && s.cursor_row == field_row;
}

// The magnitude plot in symbol art: the frame's left edge inked from row 5 to 19, the
// cursor hidden.
bool plot_shown(const PaneScreen& s) {
    if (s.cursor_visible) return false;
    for (int row = 5; row < 20; ++row)
        if (s.at(13, row).ch == " ") return false;
    return true;
}

class TypeAheadTmux : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(std::filesystem::exists(filtresp_path())) << filtresp_path();
    }
};

// The terminal takes a screen in parts: once the condition holds, the screen as it
// stays, two captures alike.
std::optional<PaneScreen> settled(TmuxRun& run, const std::function<bool(const PaneScreen&)>& condition) {
    std::optional<PaneScreen> last = run.wait_for(condition);
    for (int tries = 0; last && tries < 100; ++tries) {
        sleep_ms(30);
        const PaneScreen now = run.capture();
        if (now == *last) return last;
        last = now;
    }
    return std::nullopt;
}

struct Seen {
    PaneScreen form;
    PaneScreen plot;
};

// The form once the filter stands in it, and the magnitude plot after F10.
Seen form_and_plot(TmuxRun& run) {
    Seen seen;
    const auto form = settled(run, filter_typed);
    EXPECT_TRUE(form) << "the filter never stood in the form";
    if (form) seen.form = *form;
    run.send_keys({"F10"});
    const auto plot = settled(run, plot_shown);
    EXPECT_TRUE(plot) << "F10 did not plot";
    if (plot) seen.plot = *plot;
    run.send_keys({"Enter"});
    run.send_keys({"Enter"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    return seen;
}

TEST_F(TypeAheadTmux, ReachesTheScreensOfTyping) {
    const TempFolder state;
    const std::map<std::string, std::string> environment{{"XDG_STATE_HOME", state.path().string()}};
    Seen typed;
    {
        TmuxRun run(80, 25, environment);
        ASSERT_TRUE(run.wait_for([](const PaneScreen& s) { return s.cursor_column == numerator_column; }));
        run.type("1");
        run.send_keys({"Down"});
        run.type("1");
        run.send_keys({"Tab"});
        run.type("1");
        typed = form_and_plot(run);
    }
    const std::string file = state.file("filter.txt");
    std::ofstream(file) << "1 1  # 1 + z^-1\n1\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"--type", {"--type", "1 Down 1 Tab 1"}},
        {"--coefficients", {"--coefficients", file}},
        {"--again, after the typed run", {"--again"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxRun run(80, 25, environment, filtresp_path(), c.arguments);
        const Seen ahead = form_and_plot(run);
        EXPECT_EQ(ahead.form, typed.form);
        EXPECT_EQ(ahead.plot, typed.plot);
        EXPECT_EQ(run.stty_after(), run.stty_before());
    }
    // Standard input is the file; the keys come from the terminal all the same.
    SCOPED_TRACE("--coefficients - from a redirection");
    TmuxRun run(80, 25, environment, "/bin/sh",
                {"-c", "exec '" + filtresp_path() + "' --coefficients - < '" + file + "'"});
    const Seen ahead = form_and_plot(run);
    EXPECT_EQ(ahead.form, typed.form);
    EXPECT_EQ(ahead.plot, typed.plot);
    EXPECT_EQ(run.stty_after(), run.stty_before());
}

// The whole pass typed ahead: F1 prints on the magnitude plot and goes on, F10 goes on
// from the phase plot. Only the keys before the form's F10 are the form's.
TEST_F(TypeAheadTmux, AWholeRunTypedAheadKeepsOnlyTheFormsKeys) {
    const TempFolder state;
    TmuxRun run(80, 25, {{"XDG_STATE_HOME", state.path().string()}}, filtresp_path(),
                {"--type", "1 Down 1 Tab 1 F10 F1 F10"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    EXPECT_EQ(read_file(state.file("filtresp/form-keys")), "filtresp form keys 1\n1 Down 1 Tab 1\n");
    EXPECT_FALSE(read_file(run.folder().file("prn.pcl")).empty()) << "F1 printed the magnitude plot";
    EXPECT_EQ(run.stty_after(), run.stty_before());
}

// --loop: after the plots the program starts again with the form as at its F10, which
// plots the same, cell for cell; each pass prints where printouts go; F5 ends.
TEST_F(TypeAheadTmux, LoopGoesRoundUntilARunEndsOnTheForm) {
    const TempFolder state;
    const std::string file = state.file("filter.txt");
    std::ofstream(file) << "1 1\n1\n";
    TmuxRun run(80, 25, {{"XDG_STATE_HOME", state.path().string()}}, filtresp_path(),
                {"--loop", "--coefficients", file});
    std::vector<Seen> passes;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Seen seen;
        const auto form = settled(run, filter_typed);
        ASSERT_TRUE(form) << "the filter never stood in the form";
        seen.form = *form;
        run.send_keys({"F10"});
        const auto plot = settled(run, plot_shown);
        ASSERT_TRUE(plot) << "F10 did not plot";
        seen.plot = *plot;
        run.send_keys({"F1", "Enter", "Enter"});
        passes.push_back(seen);
    }
    EXPECT_EQ(passes[1].form, passes[0].form);
    EXPECT_EQ(passes[1].plot, passes[0].plot);
    ASSERT_TRUE(settled(run, filter_typed)) << "no third pass";
    run.send_keys({"F5"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    EXPECT_EQ(run.stty_after(), run.stty_before());
    const std::string printed = read_file(run.folder().file("prn.pcl"));
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.substr(0, printed.size() / 2), printed.substr(printed.size() / 2)) << "one job a pass";
}

// A pdf: destination holds the pages of every pass, not only the last pass's: the passes
// print to the one destination.
TEST_F(TypeAheadTmux, LoopKeepsEveryPassesPagesInOnePdf) {
    const TempFolder state;
    const std::string file = state.file("filter.txt");
    std::ofstream(file) << "1 1\n1\n";
    const std::string pdf = state.file("printouts.pdf");
    TmuxRun run(80, 25, {{"XDG_STATE_HOME", state.path().string()}, {"FILTRESP_PRINTER", "pdf:" + pdf}},
                filtresp_path(), {"--loop", "--coefficients", file});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(settled(run, filter_typed)) << "the filter never stood in the form";
        run.send_keys({"F10"});
        ASSERT_TRUE(settled(run, plot_shown)) << "F10 did not plot";
        run.send_keys({"F1", "Enter", "Enter"});
    }
    ASSERT_TRUE(settled(run, filter_typed)) << "no third pass";
    run.send_keys({"F5"});
    EXPECT_EQ(run.wait_for_exit(), 0);
    const std::string printed = read_file(pdf);
    int pages = 0;
    for (std::size_t at = printed.find("/Type /Page"); at != std::string::npos;
         at = printed.find("/Type /Page", at + 1))
        if (printed.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_EQ(pages, 2) << "one page a pass";
}

// A file the fields could not hold exactly: once the terminal is back, what the rounding
// cost, whether the program ended after its plots or by F5 on the form.
TEST_F(TypeAheadTmux, RoundingIsReportedOnceTheScreenIsBack) {
    const TempFolder folder;
    const std::string file = folder.file("unstable.txt");
    // A pole at radius 0.99999999999, typed as 1: onto the unit circle.
    std::ofstream(file) << "1 1\n1 -0.99999999999\n";
    const char* const endings[][3] = {{"F10", "Enter", "Enter"}, {"F5", "", ""}};
    for (const auto& keys : endings) {
        SCOPED_TRACE(keys[0]);
        TmuxRun run(80, 25, {}, filtresp_path(), {"--coefficients", file});
        ASSERT_TRUE(settled(run, [](const PaneScreen& s) {
            return s.rows > field_row && s.at(denominator_column + 1, field_row + 1).ch == "1";
        }));
        for (const char* key : keys)
            if (*key != '\0') run.send_keys({key});
        EXPECT_EQ(run.wait_for_exit(), 0);
        const PaneScreen screen = run.capture();
        std::string shown;
        for (int row = 1; row <= screen.rows; ++row) shown += screen.row_text(row) + "\n";
        EXPECT_NE(shown.find("filtresp: 1 of 4 coefficients rounded to fit ten characters"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("filtresp: warning: rounding moves a pole onto the unit circle"),
                  std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("FILTER COEFFICIENTS"), std::string::npos) << "said before the screen was back";
        EXPECT_EQ(run.stty_after(), run.stty_before());
    }
}

TEST_F(TypeAheadTmux, TheCommandLineIsAnsweredBeforeTheTerminalIsTouched) {
    const TempFolder folder;
    const std::string bad = folder.file("bad.txt");
    std::ofstream(bad) << "1.2.3\n1\n";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string text;  // in the pane after the program ended
    };
    const Case cases[] = {
        {"an unknown argument", {"--colour"}, 2, "filtresp: unknown argument '--colour'"},
        {"a number the file cannot hold",
         {"--coefficients", bad},
         2,
         "filtresp: " + bad + " line 1: '1.2.3' is not a number"},
        {"--again with no earlier run", {"--again"}, 2, "filtresp: --again: no earlier run to type again"},
        {"--version", {"--version"}, 0, "filtresp 1."},
        // Longer than the pane: its last line is what stays in view.
        {"--help", {"--help"}, 0, "MIT licence. More in man filtresp."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TmuxRun run(80, 25, {}, filtresp_path(), c.arguments);
        EXPECT_EQ(run.wait_for_exit(), c.status);
        const PaneScreen screen = run.capture();
        std::string shown;
        for (int row = 1; row <= screen.rows; ++row) shown += screen.row_text(row);
        EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
        EXPECT_EQ(run.stty_after(), run.stty_before());
    }
}

}  // namespace
}  // namespace frontends::terminal::testing
