#pragma once
// The command line every front end shares: type-ahead (--type, --coefficients, --again),
// --help and --version, and a front end's own options beside them. Parsing decides only;
// launch() in launch.h does the reading and the writing for a main.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontends::common {

struct OwnOption {
    std::string_view name;         // "--out"
    std::string_view value;        // "DIR", or empty for a switch
    std::string_view description;  // one line for --help
};

// What --help says about one executable besides the shared options.
struct ProgramText {
    std::string_view name;      // "filtresp", as errors start
    std::string_view synopsis;  // after "usage: NAME "
    std::string_view summary;   // a line or two: what it is
    std::vector<OwnOption> options{};
    std::string_view settings{};   // its own environment variables, a line each ("  NAME  meaning")
    std::string_view printouts{};  // where F1's printouts go, when not the printer port's default
};

enum class TypeAheadKind { keys, coefficients, again };

struct TypeAheadSource {
    TypeAheadKind kind = TypeAheadKind::keys;
    std::string value;  // the key script or the file's name; empty for --again
};

struct CommandLine {
    std::vector<TypeAheadSource> type_ahead;  // in the order given: typed in that order
    struct Given {
        std::string name;
        std::string value;  // empty for a switch
    };
    std::vector<Given> own;  // the front end's options, in the order given

    const Given* find(std::string_view name) const;  // the last one given
};

struct ParseResult {
    std::optional<CommandLine> line;  // run with it; otherwise end with status...
    int status = 0;
    std::string out;    // ... after this on standard output (--help, --version)
    std::string error;  // ... or this one line on standard error
};

inline constexpr int usage_status = 2;

ParseResult parse_command_line(int argc, const char* const* argv, const ProgramText& text);

std::string help_text(const ProgramText& text);
std::string version_text(const ProgramText& text);

}  // namespace frontends::common
