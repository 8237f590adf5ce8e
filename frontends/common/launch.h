#pragma once
// Everything a front end's main does before it touches a terminal or a window: the
// command line (answering --help and --version), the machine's settings, the driver
// file's installed folder, the type-ahead read from its files. On anything but a run it
// has already written its one line (or the help) and gives the exit status.
//
//   const auto start = frontends::common::launch(argc, argv, envp, my_text);
//   if (!start.launch) return start.status;
//   MyFrontend own(...);
//   frontends::common::TypeAheadFrontend frontend(own, start.launch->type_ahead, start.launch->state_file);
//   vpc::Machine machine(frontend, start.launch->settings);
#include <filesystem>
#include <optional>
#include <vector>

#include "frontends/common/coefficient_file.h"
#include "frontends/common/command_line.h"
#include "frontends/common/key_script.h"
#include "platform/settings.h"

namespace frontends::common {

struct Launch {
    CommandLine line;
    vpc::Environment environment;
    vpc::Settings settings;
    std::vector<Key> type_ahead;
    std::optional<Coefficients> coefficients;         // --coefficients' file, as read
    std::optional<std::filesystem::path> state_file;  // where this run's form keys are kept
};

struct LaunchResult {
    std::optional<Launch> launch;
    int status = 0;
};

LaunchResult launch(int argc, char** argv, char** envp, const ProgramText& text);

struct TypeAheadResult {
    std::optional<std::vector<Key>> keys;
    std::string error;
    std::optional<Coefficients> coefficients{};  // when a coefficient file was among the sources
};

// The keys of every source, in order; reads the coefficient and state files.
TypeAheadResult load_type_ahead(const std::vector<TypeAheadSource>& sources,
                                const std::optional<std::filesystem::path>& state_file);

// The rounding report's lines for stderr, each after "program: ", when a coefficient
// file's values had to be rounded; empty otherwise. Said once the screen is back.
std::string rounding_lines(std::string_view program, const Launch& launch);

// Whether a source is "--coefficients -": standard input is then the file, not the keyboard.
bool reads_standard_input(const std::vector<TypeAheadSource>& sources);

// The folder of the running executable's installation that holds the graphics driver
// file: DATADIR/filtresp beside the installed executable's BINDIR, or the build folder
// for a build's own executable. Empty where it cannot be told.
std::optional<std::filesystem::path> installation_data_dir();

}  // namespace frontends::common
