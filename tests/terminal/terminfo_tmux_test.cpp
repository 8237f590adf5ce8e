// The program in tmux with TERM set to each type of the terminfo database whose keys begin
// with ESC (or the 8-bit CSI), its own arrows, F1 and F10 typed as raw bytes: the cursor
// moves, the help opens and closes, the plots come and the program ends, and the keys it
// received are the PC's (the form's keys kept for --again say which arrived).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "terminfo_database.h"
#include "tmux.h"

namespace frontends::terminal::testing {
namespace {

// One window's screen as captured: the rows as text without colours, and the cursor's place. A
// Pane made by default has no rows and its cursor at 0,0, a cell that does not exist.
struct Pane {
    std::vector<std::string> rows;
    int cursor_column = 0;  // 1-based
    int cursor_row = 0;
    // The row counts from 1, as the cursor does. A row that was not captured shows nothing, so an
    // empty Pane is no match and needs no check by the caller.
    bool shows(std::size_t row, std::string_view text) const {
        return row >= 1 && row <= rows.size() && rows[row - 1].find(text) != std::string::npos;
    }
    bool shows_anywhere(std::string_view text) const {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const std::string& row) { return row.find(text) != std::string::npos; });
    }
};

// One tmux server running the program in a window per terminal type, each with a state
// folder and an exit status file of its own. Every send and capture is one tmux call for
// all the windows it names, so hundreds of types cost a few hundred calls.
class TypeBatch {
public:
    using Command = std::vector<std::string>;

    // Window 0 belongs to the sleeping shell that opens the session, so entries[i] runs in window
    // i + 1. The process id and the batch number in the socket name give each batch a server of
    // its own, which lets batches run side by side.
    TypeBatch(const std::vector<const KeyedEntry*>& entries, const TempFolder& folder, int batch)
        : folder_(folder),
          socket_("filtresp-terminfo-" + std::to_string(getpid()) + "-" + std::to_string(batch)) {
        // The script has to be in the folder already: the windows start it as soon as they are
        // created.
        const std::string script = folder.file("run-type.sh");
        std::vector<Command> commands = {
            {"new-session", "-d", "-s", "main", "-x", "80", "-y", "25", "exec sleep 600"},
            {"set-option", "-g", "default-size", "80x25"},
        };
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The name ties a window to its files: entry 3 of batch 2 is "2-3", and the script
            // writes status-2-3 and state-2-3 for it.
            names_.push_back(std::to_string(batch) + "-" + std::to_string(i));
            commands.push_back(
                {"new-window", "-d", "-t", target(i),
                 "sh " + shell_quoted(script) + " " + shell_quoted(entries[i]->type) + " " + names_[i]});
        }
        tmux(commands);
    }
    // Ends the programs still running too, and the sleeps that hold the windows open.
    ~TypeBatch() { tmux({{"kill-server"}}); }
    TypeBatch(const TypeBatch&) = delete;
    TypeBatch& operator=(const TypeBatch&) = delete;

    // Types raw bytes into the named windows. With -H tmux takes each argument as a byte in
    // hexadecimal, so no key name is looked up and no sequence is translated: ESC [ A goes as 1b
    // 5b 41.
    void send(const std::vector<std::pair<std::size_t, std::string>>& bytes) {
        std::vector<Command> commands;
        for (const auto& [window, text] : bytes) {
            Command command = {"send-keys", "-t", target(window), "-H"};
            constexpr char digits[] = "0123456789abcdef";
            for (const char byte : text) {
                // Without the cast a byte such as 0x9B could be negative where char is signed, and
                // the shift would index before the digits.
                const auto value = static_cast<unsigned char>(byte);
                command.push_back({digits[value >> 4], digits[value & 15]});
            }
            commands.push_back(std::move(command));
        }
        tmux(commands);
    }

    // Asks for all the windows in one stream and takes it apart again. A marker line with window
    // and cursor goes before each pane's text: "@@filtresp 3 26 7" opens window 3 with the cursor
    // at column 27, row 8, and the lines up to the next marker are its rows.
    std::map<std::size_t, Pane> capture(const std::vector<std::size_t>& windows) {
        std::vector<Command> commands;
        for (const std::size_t window : windows) {
            commands.push_back({"display-message", "-p", "-t", target(window),
                                marker + std::to_string(window) + " #{cursor_x} #{cursor_y}"});
            commands.push_back({"capture-pane", "-p", "-t", target(window)});
        }
        std::map<std::size_t, Pane> panes;
        std::istringstream lines(tmux(commands));
        std::string line;
        // Points into the map, whose elements stay where they are when others are added. Lines
        // before the first marker belong to no window and are dropped.
        Pane* pane = nullptr;
        while (std::getline(lines, line)) {
            if (line.starts_with(marker)) {
                std::size_t window = 0;
                int x = 0, y = 0;
                std::istringstream(line.substr(marker.size())) >> window >> x >> y;
                pane = &panes[window];
                // tmux counts cursor cells from 0, Pane from 1.
                pane->cursor_column = x + 1;
                pane->cursor_row = y + 1;
            } else if (pane != nullptr) {
                pane->rows.push_back(line);
            }
        }
        return panes;
    }

    // The last step polls this: text appears only once the script has got past the program, so a
    // non-empty answer means that the program ended.
    std::string status(std::size_t window) const { return read_file(file("status-", window)); }
    // The path follows the XDG_STATE_HOME that the script sets for the window; both have to change
    // together.
    std::string form_keys(std::size_t window) const {
        return read_file(file("state-", window) + "/filtresp/form-keys");
    }

private:
    static inline const std::string marker = "@@filtresp ";
    std::string target(std::size_t window) const { return "main:" + std::to_string(window + 1); }
    std::string file(const std::string& prefix, std::size_t window) const {
        return folder_.file(prefix + names_[window]);
    }
    // The commands in as few tmux calls as its limit on a command line allows; their
    // output, in order.
    std::string tmux(const std::vector<Command>& commands) {
        // A cleared environment and an empty configuration keep the user's own tmux settings, and
        // any session the test is run from, out of the result.
        const std::vector<std::string> start = {
            "env", "-i", "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "tmux", "-L", socket_, "-f", "/dev/null"};
        std::string output;
        std::vector<std::string> argv = start;
        std::size_t length = 0;
        // Does nothing while argv holds only the prefix, so neither an empty list nor the first
        // command starts a tmux without a command.
        const auto flush = [&] {
            if (argv.size() > start.size()) output += run(argv).output;
            argv = start;
            length = 0;
        };
        for (const Command& command : commands) {
            std::size_t size = 0;
            // Eight bytes more for each word leave room for what surrounds it. Ten bytes sent to
            // main:12 make 14 words of 40 characters, counted as 40 + 112 = 152, so 52 such
            // commands share a call.
            for (const std::string& word : command) size += word.size() + 8;
            // Flushing before the command is added keeps commands whole. One larger than the limit
            // still goes, in a call of its own. A marker and its pane may land in different calls,
            // which does no harm because the outputs are joined in order.
            if (length + size > 8000) flush();
            // A semicolon as a word of its own is how tmux separates commands; it stands only
            // between two of them.
            if (argv.size() > start.size()) argv.push_back(";");
            argv.insert(argv.end(), command.begin(), command.end());
            length += size;
        }
        flush();
        return output;
    }

    const TempFolder& folder_;
    std::string socket_;
    std::vector<std::string> names_;
};

// Cells of the form: the numerator field of z^0 at column 27 of row 8; two Downs, an Up,
// two Rights and a Left end one row lower and one column right.
constexpr int field_column = 27, field_row = 8;

// The cursor and the first eight rows, enough in a failure message to tell the form, the help and
// a garbled screen apart.
std::string describe(const Pane& pane) {
    std::string text = "cursor " + std::to_string(pane.cursor_column) + "," + std::to_string(pane.cursor_row);
    for (std::size_t row = 0; row < pane.rows.size() && row < 8; ++row) text += "\n  | " + pane.rows[row];
    return text;
}

// The text is the name of the failed step, a semicolon and the screen; for an entry that passed
// the steps but not the checks after them, it is what was wrong.
struct Outcome {
    std::string failure;  // empty: every step passed
};

// Runs the steps for every entry of the batch at once; an entry that fails a step is
// left out of the ones after it.
std::vector<Outcome> run_batch(const std::vector<const KeyedEntry*>& entries, const TempFolder& folder,
                               int batch, int wait_ms) {
    TypeBatch tmux(entries, folder, batch);
    std::vector<Outcome> outcomes(entries.size());
    // Sends each entry its keys, then captures the windows still waiting until done accepts them
    // or the time is up. The entries share one deadline, so a step lasts as long as its slowest
    // entry, and a single dead window costs the whole wait_ms.
    const auto step = [&](const std::string& name, const std::function<std::string(const KeyedEntry&)>& keys,
                          const std::function<bool(std::size_t, const Pane&)>& done) {
        std::vector<std::size_t> waiting;
        std::vector<std::pair<std::size_t, std::string>> bytes;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (outcomes[i].failure.empty()) {
                waiting.push_back(i);
                // No keys means that the step only waits, as the first one does for the form.
                if (const std::string text = keys(*entries[i]); !text.empty()) bytes.emplace_back(i, text);
            }
        tmux.send(bytes);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        std::map<std::size_t, Pane> last;
        while (!waiting.empty()) {
            // Only the waiting windows are captured, so when the loop ends, last holds the newest
            // screen of each entry about to be reported.
            last = tmux.capture(waiting);
            std::erase_if(waiting, [&](std::size_t i) { return done(i, last[i]); });
            // The time is checked after a capture, so a window gets at least one look even if
            // sending used up the whole wait.
            if (waiting.empty() || std::chrono::steady_clock::now() > deadline) break;
            sleep_ms(50);
        }
        // The test compares what stands before the semicolon with the step of a known failure, so
        // the names given to step are also keys of that list.
        for (const std::size_t i : waiting) outcomes[i].failure = name + "; " + describe(last[i]);
    };
    const auto none = [](const KeyedEntry&) { return std::string(); };
    const auto key = [](const char* name) {
        return [name](const KeyedEntry& entry) { return entry.strings.at(name); };
    };
    // The cursor has to be in the field as well as the title on screen: the arrows of the next
    // step are counted from that cell.
    step("no form", none, [](std::size_t, const Pane& pane) {
        return pane.shows(4, "FILTER COEFFICIENTS") && pane.cursor_column == field_column &&
               pane.cursor_row == field_row;
    });
    step(
        "the arrows did not move the cursor",
        [](const KeyedEntry& entry) {
            // All six go in one burst, so the program must also find where one sequence ends and
            // the next begins. From 27,8 the rows go 9, 10, 9 and the columns 28, 29, 28. Without
            // the Up the cursor would end in row 10, without the Left in column 29.
            const EntryStrings& s = entry.strings;
            return s.at("kcud1") + s.at("kcud1") + s.at("kcuu1") + s.at("kcuf1") + s.at("kcuf1") +
                   s.at("kcub1");
        },
        [](std::size_t, const Pane& pane) {
            return pane.cursor_column == field_column + 1 && pane.cursor_row == field_row + 1;
        });
    step("F1 did not open the help", key("kf1"),
         [](std::size_t, const Pane& pane) { return pane.shows(5, "HELP SCREEN"); });
    // Enter is a plain carriage return for every type, not a string of the entry.
    step(
        "Enter did not close the help", [](const KeyedEntry&) { return std::string("\r"); },
        [](std::size_t, const Pane& pane) {
            // The cursor must be back at 28,9, where the arrows left it, not at the field where
            // the form starts.
            return pane.shows(4, "FILTER COEFFICIENTS") && !pane.shows(5, "HELP SCREEN") &&
                   pane.cursor_column == field_column + 1 && pane.cursor_row == field_row + 1;
        });
    // The axis label is looked for as text in the pane, so a plot sent as an image does not pass.
    step("F10 did not plot", key("kf10"),
         [](std::size_t, const Pane& pane) { return pane.shows_anywhere("Normalized Frequency = f/fN"); });
    // The status file decides here, not the pane, which stays open because the script goes on to
    // sleep.
    step(
        "two Enters did not end the program", [](const KeyedEntry&) { return std::string("\r\r"); },
        [&](std::size_t i, const Pane&) { return !tmux.status(i).empty(); });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!outcomes[i].failure.empty()) continue;
        // The newline comes from the script's echo.
        if (tmux.status(i) != "0\n") outcomes[i].failure = "exit status " + tmux.status(i);
        const std::string keys = tmux.form_keys(i);
        // A right cursor does not prove that the right keys arrived; this list does. It holds the
        // keys from the first Down to the Enter that closed the help, and neither F10 nor the last
        // two Enters.
        if (keys != "filtresp form keys 1\nDown Down Up Right Right Left F1 Enter\n")
            outcomes[i].failure = "the form received other keys: " + keys;
    }
    return outcomes;
}

// The types whose screens tmux cannot show, or that fail for another reason than their
// keys: the step at which each fails, and why. Their keys are decoded all the same (the
// decoder's test takes every entry); these are run too, and must fail as said.
struct KnownFailure {
    // Must be the name of a step in run_batch, letter for letter. The reason is only printed.
    const char* step;
    const char* reason;
};

// Keyed by the type's name. The list is checked both ways: a listed type has to fail at the step
// given, and one that is not listed has to pass, so an entry that starts to work must be taken
// out.
const std::map<std::string, KnownFailure>& known_failures() {
    static const KnownFailure vt52 = {
        "no form",
        "VT52 cursor addressing, ESC Y and the row and column as characters, which tmux "
        "does not emulate: the form's rows come out wherever the cursor happens to be"};
    static const KnownFailure c1 = {
        "no form",
        "8-bit controls: its strings begin with the C1 CSI 0x9B, which tmux, reading "
        "UTF-8, does not take as CSI: the cursor is never placed"};
    static const KnownFailure vip = {
        "no form",
        "cursor addressing ESC [ rrr ccc f, three digits each without a separator, "
        "which tmux reads as one number"};
    // Types that fail for the same cause share one of the values above; the others carry their
    // own.
    static const std::map<std::string, KnownFailure> failures = {
        {"bq300-8-pc", c1},
        {"bq300-8-pc-rv", c1},
        {"bq300-8-pc-w", c1},
        {"bq300-8-pc-w-rv", c1},
        {"dwk", vt52},
        {"emu", {"no form", "cursor addressing ESC E row ; column ;, which tmux does not emulate"}},
        {"ibm3151", vt52},
        {"ibm3161", vt52},
        {"ibm3161-C", vt52},
        {"ibm3162", vt52},
        {"ibm3164", vt52},
        {"mgr-linux", {"no form", "the MGR window system's cursor addressing, ESC column ; row M"}},
        {"mgr-sun", {"no form", "the MGR window system's cursor addressing, ESC column ; row M"}},
        {"minitel1b-80",
         {"no form",
          "the Minitel's own controls show as characters in tmux (\"@A\" in the first field) and the "
          "cursor stands two columns right and a row lower"}},
        {"ofcons", c1},
        {"pc6300plus",
         {"no form",
          "cursor addressing with numbers padded by a space (ESC [ %2d ; %2d H), which tmux does not take "
          "inside a control sequence"}},
        {"pe7000c",
         {"no form", "Perkin-Elmer cursor addressing, ESC S and the row and column as characters"}},
        {"pe7000m",
         {"no form", "Perkin-Elmer cursor addressing, ESC S and the row and column as characters"}},
        {"st52", vt52},
        {"st52-color", vt52},
        {"stv52", vt52},
        {"stv52pc", vt52},
        {"tt52", vt52},
        {"tw100",
         {"no form",
          "tmux shows a blank pane: the entry mixes the VT52's controls (ESC B down, ESC e, ESC f for the "
          "cursor) with ANSI ones, and its colours come out white on white"}},
        {"tw52", vt52},
        {"tw52-m", vt52},
        {"vip", vip},
        {"vip-H", vip},
        {"vip-Hw", vip},
        {"vip-w", vip},
        {"visa50",
         {"the arrows did not move the cursor",
          "the entry gives Down the string of Up, ESC [ A: Down arrives as Up"}},
        {"vt100-s",
         {"no form",
          "a VT100 with a status line on top: its cup counts rows from the row below it, so the form "
          "stands a row lower than the screen's"}},
        {"vt220-8bit", c1},
        {"xterm-kitty",
         {"F10 did not plot",
          "TERM names kitty: the plot is sent as a kitty graphics image, which tmux drops"}},
    };
    return failures;
}

// Writes the script, sorts the entries into batches, runs these on two threads and judges the
// results only after both have ended.
TEST(TerminfoTmux, EveryTypeWhoseKeysBeginWithEscapeMovesHelpsAndPlots) {
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(std::filesystem::exists(filtresp_path())) << filtresp_path();
    const std::vector<KeyedEntry> entries = escape_keyed_entries();
    // A small database would let the test pass after trying next to nothing.
    ASSERT_GT(entries.size(), 500u) << "is ncurses-term installed?";

    // Windows per tmux server, and so programs running at once in a batch.
    constexpr std::size_t batch_size = 40;
    TempFolder folder;
    std::filesystem::copy_file(std::string(FILTRESP_BUILD_DIR) + "/EGAVGA.BGI", folder.file("EGAVGA.BGI"));
    // The script keeps each window's command short: tmux refuses a command line of more
    // than 16 KB.
    const std::string dir = shell_quoted(folder.path().string());
    // The script takes the type as $1 and the window's name as $2. The status goes to a relative
    // path, hence the cd first. The last sleep keeps the window, and with it the final screen,
    // after the program has ended.
    write_file(folder.file("run-type.sh"), "cd " + dir + " || exit 1\nenv -i PATH=/usr/bin:/bin HOME=" + dir +
                                               " LANG=C.UTF-8 TERM=\"$1\" XDG_STATE_HOME=" + dir +
                                               "/\"state-$2\" FILTRESP_PRINTER=\"prn-$2\" " +
                                               shell_quoted(filtresp_path()) +
                                               "\necho $? > \"status-$2\"\nexec sleep 600\n");
    // The known failures apart, with a short wait: they are meant to fail.
    const std::map<std::string, KnownFailure>& known = known_failures();
    struct Batch {
        std::vector<const KeyedEntry*> entries;
        int wait_ms = patient_timeout_ms / 2;
    };
    std::vector<Batch> batches;
    // Two passes over the entries, the ordinary types first, so that a batch never mixes the two
    // kinds.
    for (const bool failing : {false, true})
        for (const KeyedEntry& entry : entries) {
            if (known.contains(entry.type) != failing) continue;
            // A batch's kind is read from its wait, which works as long as 3000 is less than
            // patient_timeout_ms / 2. With 90 ordinary types and 36 known failures the batches
            // hold 40, 40, 10 and 36.
            if (batches.empty() || batches.back().entries.size() == batch_size ||
                (batches.back().wait_ms < patient_timeout_ms / 2) != failing)
                batches.push_back({{}, failing ? 3000 : patient_timeout_ms / 2});
            // The pointers stay good because entries is const and outlives the threads.
            batches.back().entries.push_back(&entry);
        }
    // A few tmux servers at once: most of a step is waiting for the programs and tmux.
    std::vector<std::vector<Outcome>> results(batches.size());
    // The next batch nobody has taken. As next++ is atomic and gives the old value, no two threads
    // get the same batch; each writes only its own element of results, which has its full size
    // beforehand, so no lock is needed.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back([&] {
            for (std::size_t b = next++; b < batches.size(); b = next++)
                results[b] = run_batch(batches[b].entries, folder, static_cast<int>(b), batches[b].wait_ms);
        });
    for (std::thread& worker : workers) worker.join();
    // Catches a listed name that the database does not have, which would otherwise go unnoticed
    // since no result would ever be compared with it.
    for (const auto& [type, failure] : known)
        EXPECT_TRUE(
            std::any_of(entries.begin(), entries.end(), [&](const KeyedEntry& e) { return e.type == type; }))
            << type << " is listed, but no entry of the database whose keys begin with ESC";
    int failed = 0;
    for (std::size_t b = 0; b < batches.size(); ++b)
        for (std::size_t i = 0; i < batches[b].entries.size(); ++i) {
            const std::string& type = batches[b].entries[i]->type;
            const std::string& failure = results[b][i].failure;
            failed += failure.empty() ? 0 : 1;
            // A listed type that passes has an empty failure, which does not begin with the step
            // either, so it is reported as working.
            if (const auto listed = known.find(type); listed == known.end())
                EXPECT_EQ(failure, "") << type;
            else
                EXPECT_TRUE(failure.starts_with(std::string(listed->second.step) + ";"))
                    << type << " is listed as failing with \"" << listed->second.step << "\" ("
                    << listed->second.reason << "), but " << (failure.empty() ? "it works" : failure);
        }
    std::printf("%zu terminal types, %d of them known failures\n", entries.size(), failed);
}

}  // namespace
}  // namespace frontends::terminal::testing
