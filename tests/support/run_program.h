#pragma once
// Runs a program as a person would: a fresh folder holding the driver file, the
// scripted front end as a subprocess with given keys and environment, under a timeout;
// then everything it left is read back: exit status, output, the display at every key,
// the speaker log and the printer's bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/console_device.h"
#include "platform/graphics_device.h"
#include "platform/settings.h"
#include "tests/support/pixel_art.h"

namespace test_support {

// Where the graphics driver file lies. none: in neither the run folder nor the
// installation: the program runs as a copy outside the build, whose installation has
// none. installation: not in the run folder, only in the build folder, the build's own.
enum class DriverFile { standard, given, none, installation };

struct RunOptions {
    std::string keys{};                        // a key script: "1 Down 1 Tab 1 F10 Enter Enter"
    std::vector<std::string> arguments{};      // before --keys: type-ahead, --out ...
    bool script_keys = true;                   // pass --keys and --dump-dir dumps
    DriverFile driver = DriverFile::standard;  // standard: the build's EGAVGA.BGI
    std::string driver_text{};                 // EGAVGA.BGI's content for DriverFile::given
    vpc::Environment environment{};            // the child's whole environment
    std::string printer_file = "prn.pcl";      // read back after the run; relative to the run folder
    std::filesystem::path program{};           // empty: the build's filtresp-script
    int timeout_ms = 60000;                    // then the child is killed
    bool keep_dir = false;                     // leave the run folder for a person to look at
    std::filesystem::path standard_input{};    // the child's standard input; empty: /dev/null
    std::uint64_t file_size_limit_bytes = 0;   // the child's ulimit -f, as a full disk stops writes; 0: none
};

struct Dump {
    std::string name;  // "0001" ... or "final"
    vpc::TextScreen text;
    std::optional<vpc::Framebuffer> graphics;  // present when graphics was showing
};

struct ProgramRun {
    int exit_status = -1;  // -1 when a signal ended the program
    int signal = 0;        // the signal that ended it, or 0
    bool timed_out = false;
    std::string out;
    std::string err;
    std::vector<Dump> dumps;  // one per key taken, in order: dumps[0] is the screen the first key met
    std::optional<Dump> final_dump;
    std::vector<std::string> speaker;  // "tone 500", "pause 100", "tone 0"
    std::string printer;               // the printer file's bytes; empty when none was written
    std::filesystem::path dir;         // the run folder (gone unless keep_dir)

    // Status, signal and stderr in one line, for a failure message.
    std::string summary() const;
};

// Throws std::runtime_error when the run cannot be set up or a dump does not read back.
ProgramRun run_program(const RunOptions& options);

// Fixtures that show a fault at a glance.
// The character bytes of screen row `row` (1-based), columns from..to; code 0 stays 0,
// so an erased cell and a blank one differ.
std::string text_row(const vpc::TextScreen& screen, int row, int from_column = 1, int to_column = 80);
// The attributes of the same cells as two hex digits each, separated by spaces.
std::string attr_row(const vpc::TextScreen& screen, int row, int from_column = 1, int to_column = 80);

}  // namespace test_support
