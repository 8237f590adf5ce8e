/*
 * Turns argv into a ParseResult and builds the --help and --version texts as strings, printing
 * nothing itself. The parser walks the arguments once, sorting them into type-ahead sources and
 * the front end's own options, and returns at the first refusal or request for a text. The table
 * of shared options feeds only the help; the parser compares those names itself, so a new shared
 * option has to be added in both places.
 */
#include "frontends/common/command_line.h"

#include <algorithm>

#include "frontends/common/build_info.h"

namespace frontends::common {
namespace {

struct SharedOption {
    std::string_view name;
    std::string_view value;
    std::string_view description;
};

// The order counts: help_text prints the first three under type-ahead and the last two under
// "Options:", by index.
constexpr SharedOption shared_options[] = {
    {"--type", "KEYS", "these keys: F1..F12, Enter, Tab, Up, Down, #NNN, 1.5 ..."},
    {"--coefficients", "FILE",
     "numerator, then denominator coefficients, as scipy,\n"
     "                        numpy, Octave or MATLAB write them; - for standard input"},
    {"--again", "", "the keys typed on the last run's form, up to its F10"},
    {"--help", "", "this text"},
    {"--version", "", "the version and the commit it was built from"},
};

// Descriptions start at column 24, or two blanks after a longer name: "  --coefficients FILE" is
// 21 characters, 23 with the gap, so it is padded to 24. Later lines of a description carry their
// own 24 blanks.
std::string option_line(std::string_view name, std::string_view value, std::string_view description) {
    std::string line = "  ";
    line.append(name);
    if (!value.empty()) line.append(" ").append(value);
    line.resize(std::max<std::size_t>(line.size() + 2, 24), ' ');
    return line.append(description).append("\n");
}

// The pointer leads into text.options, so it holds only while that vector is unchanged; null when
// the front end has no such option.
const OwnOption* own_option(const ProgramText& text, std::string_view name) {
    const auto found = std::find_if(text.options.begin(), text.options.end(),
                                    [&](const OwnOption& option) { return option.name == name; });
    return found == text.options.end() ? nullptr : &*found;
}

}  // namespace

// Searched from the back, so a repeated option's last value wins. Null when it was not given.
const CommandLine::Given* CommandLine::find(std::string_view name) const {
    const auto found =
        std::find_if(own.rbegin(), own.rend(), [&](const Given& given) { return given.name == name; });
    return found == own.rend() ? nullptr : &*found;
}

ParseResult parse_command_line(int argc, const char* const* argv, const ProgramText& text) {
    const std::string name(text.name);
    // Every refusal leaves line empty and carries usage_status, with the hint at --help on the
    // same single line.
    const auto refuse = [&](const std::string& why) {
        return ParseResult{std::nullopt, usage_status, {}, why + " (" + name + " --help lists the options)"};
    };
    CommandLine line;
    bool coefficients_given = false;
    bool again_given = false;
    // Left to right from 1, past the program's name. An unknown argument ahead of --help is
    // therefore refused before --help is seen.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // --help and --version answer at once, whatever else the line holds.
        if (option == "--help") return {std::nullopt, 0, help_text(text), {}};
        if (option == "--version") return {std::nullopt, 0, version_text(text), {}};
        const bool shared_with_value = option == "--type" || option == "--coefficients";
        const OwnOption* const own = own_option(text, option);
        if (!shared_with_value && option != "--again" && own == nullptr)
            return refuse("unknown argument '" + std::string(option) + "'");
        // An own option with an empty value text is a switch and leaves the next argument alone.
        const bool takes_value = shared_with_value || (own != nullptr && !own->value.empty());
        std::string value;
        if (takes_value) {
            // Whatever follows is the value, even with dashes in front: "--type --help" makes
            // "--help" the key script.
            if (i + 1 == argc) return refuse(std::string(option) + " needs a value");
            value = argv[++i];
        }
        // Own options are tested first, so one that shares a name with --again lands in own, not
        // in type_ahead.
        if (own != nullptr) {
            line.own.push_back({std::string(option), std::move(value)});
        } else if (option == "--type") {
            line.type_ahead.push_back({TypeAheadKind::keys, std::move(value)});
        } else {
            // Both fill the form from its start; after one another the second would type
            // over the first from wherever its cursor was left.
            bool& given = option == "--again" ? again_given : coefficients_given;
            if (given) return refuse(std::string(option) + " is given twice");
            given = true;
            // Checked after the flag is set, so it catches the pair in either order. --type has no
            // such limit and may repeat or stand beside either.
            if (coefficients_given && again_given)
                return refuse("--coefficients and --again both fill the form");
            line.type_ahead.push_back(
                {option == "--again" ? TypeAheadKind::again : TypeAheadKind::coefficients, std::move(value)});
        }
    }
    return {std::move(line), 0, {}, {}};
}

std::string help_text(const ProgramText& text) {
    std::string help = "usage: " + std::string(text.name) + " " + std::string(text.synopsis) + "\n" +
                       std::string(text.summary) +
                       "\n\nType-ahead: typed into the form before your own keys, "
                       "exactly as if typed.\n";
    for (int i = 0; i < 3; ++i)
        help += option_line(shared_options[i].name, shared_options[i].value, shared_options[i].description);
    help += "\nOptions:\n";
    for (const OwnOption& option : text.options)
        help += option_line(option.name, option.value, option.description);
    // The table's remaining two, --help and --version, after the front end's own.
    for (int i = 3; i < 5; ++i)
        help += option_line(shared_options[i].name, shared_options[i].value, shared_options[i].description);
    help += "\nSettings read from the environment (a wrong value: one line, status 2):\n";
    help +=
        "  FILTRESP_PRINTER      where printouts go: a file or device (default prn.pcl),\n"
        "                        cups:QUEUE, socket://HOST:PORT, pdf:FILE, png:DIR, |CMD\n"
        "  FILTRESP_PRINTER_TIMEOUT  how long a printer may take no byte\n";
    help += text.settings;
    help +=
        "  XDG_STATE_HOME, HOME  --again's keys: $XDG_STATE_HOME/filtresp/form-keys,\n"
        "                        or ~/.local/state/filtresp/form-keys\n";
    help += "\nPrintouts: ";
    help += text.printouts.empty() ? std::string_view(
                                         "F1 on a plot appends a PCL job to prn.pcl in the\n"
                                         "current folder, or to FILTRESP_PRINTER.\n")
                                   : text.printouts;
    help += "Graphics driver file: EGAVGA.BGI in the current folder, else the installation's.\n";
    help += "\nMIT licence. More in man " + std::string(text.name) + ".\n";
    return help;
}

std::string version_text(const ProgramText& text) {
    return std::string(text.name) + " " + project_version() + " (commit " + source_commit() + ")\n";
}

}  // namespace frontends::common
