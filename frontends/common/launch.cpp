/*
 * Carries the command line through parsing, settings, driver folder, state path and type-ahead, in
 * that order, and stops at the first step that fails. Failures travel up as an empty optional with
 * a message; launch() alone hands them to refuse(), which prints one line and yields the exit
 * status. load_type_ahead() turns each source into keys and appends them, so scripts, coefficient
 * files and saved form keys become one stream. Coefficients that were read also stay in the
 * Launch, where rounding_lines() later turns them into text.
 */
#include "frontends/common/launch.h"

#include <algorithm>
#include <cstdio>

#include "frontends/common/coefficient_file.h"
#include "frontends/common/rounding_report.h"
#include "frontends/common/state_file.h"
#include "host/escaped.h"
#include "host/small_file.h"

namespace frontends::common {
namespace {

constexpr std::size_t max_coefficient_file_bytes = 64 * 1024;

// Returns the status, so a caller can print and build its LaunchResult in one expression. The
// precision is needed because a string_view need not end in a null.
int refuse(std::string_view name, const std::string& message) {
    // The message quotes what was given (a setting, a file's bytes): escaped.
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(),
                 host::escaped(message).c_str());
    return usage_status;
}

// Sets error for each failure named here and leaves it alone on success.
std::optional<std::string> read_coefficient_file(const std::string& path, std::string& error) {
    host::SmallFile file = host::read_small_file(path, max_coefficient_file_bytes);
    switch (file.failure) {
        case host::SmallFileFailure::none: return std::move(file.bytes);
        case host::SmallFileFailure::folder:
        case host::SmallFileFailure::not_regular: error = "cannot read " + path + ": not a file"; break;
        case host::SmallFileFailure::too_large: error = path + ": too large for a coefficient file"; break;
        case host::SmallFileFailure::missing:
        case host::SmallFileFailure::system: error = "cannot read " + path + ": " + file.error_text(); break;
    }
    return std::nullopt;
}

// "-": what standard input holds up to its end, as numpy or a shell pipe hands it over.
std::optional<std::string> read_standard_input(std::string& error) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        text.append(buffer, got);
        // Checked after each chunk, so endless input is dropped at most 4096 bytes past the limit.
        // Sixteen full chunks make 65536 bytes and still pass; one byte more is refused.
        if (text.size() > max_coefficient_file_bytes) {
            error = "standard input: too large for a coefficient file";
            return std::nullopt;
        }
        // A short count means the end or a failure; only ferror, asked below, tells them apart.
        if (got < sizeof buffer) break;
    }
    if (std::ferror(stdin) != 0) {
        error = "cannot read standard input";
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::string rounding_lines(std::string_view program, const Launch& launch) {
    if (!launch.coefficients) return {};
    const std::optional<RoundingReport> report = rounding_report(*launch.coefficients);
    return report ? rounding_text(*report, std::string(program) + ": ") : std::string();
}

bool reads_standard_input(const std::vector<TypeAheadSource>& sources) {
    return std::any_of(sources.begin(), sources.end(), [](const TypeAheadSource& source) {
        return source.kind == TypeAheadKind::coefficients && source.value == "-";
    });
}

// The first source that fails ends the load: keys gathered so far are dropped and later sources
// are not opened.
TypeAheadResult load_type_ahead(const std::vector<TypeAheadSource>& sources,
                                const std::optional<std::filesystem::path>& state_file) {
    std::vector<Key> keys;
    std::optional<Coefficients> coefficients;
    for (const TypeAheadSource& source : sources) {
        std::vector<Key> more;
        if (source.kind == TypeAheadKind::keys) {
            KeyScriptResult parsed = parse_key_script(source.value);
            if (!parsed.keys) return {std::nullopt, "--type: " + parsed.error};
            more = std::move(*parsed.keys);
        } else if (source.kind == TypeAheadKind::coefficients) {
            std::string error;
            const bool standard_input = source.value == "-";
            const std::optional<std::string> text =
                standard_input ? read_standard_input(error) : read_coefficient_file(source.value, error);
            if (!text) return {std::nullopt, "--coefficients: " + error};
            const CoefficientsResult parsed =
                parse_coefficients(standard_input ? "standard input" : source.value, *text);
            if (!parsed.coefficients) return {std::nullopt, parsed.error};
            more = keys_of(*parsed.coefficients);
            coefficients = parsed.coefficients;
        } else {
            if (!state_file)
                return {std::nullopt,
                        "--again: neither XDG_STATE_HOME nor HOME names a folder for the state"};
            StateResult state = read_state_file(*state_file);
            if (!state.keys) return {std::nullopt, state.error};
            more = std::move(*state.keys);
        }
        keys.insert(keys.end(), more.begin(), more.end());
    }
    return {std::move(keys), {}, std::move(coefficients)};
}

LaunchResult launch(int argc, char** argv, char** envp, const ProgramText& text) {
    ParseResult parsed = parse_command_line(argc, argv, text);
    if (!parsed.line) {
        if (!parsed.error.empty()) return {std::nullopt, refuse(text.name, parsed.error)};
        // A closed or full standard output is a failure --help must not hide.
        const bool written =
            std::fwrite(parsed.out.data(), 1, parsed.out.size(), stdout) == parsed.out.size();
        // fwrite may only fill stdio's buffer, so a full disk can show up first at the flush; both
        // must succeed for the parser's status to stand.
        return {std::nullopt, written && std::fflush(stdout) == 0 ? parsed.status : 1};
    }

    Launch launch;
    launch.line = std::move(*parsed.line);
    launch.environment = vpc::environment_of(envp);
    vpc::SettingsResult settings = vpc::settings_from(launch.environment);
    if (!settings.settings) return {std::nullopt, refuse(text.name, settings.error)};
    launch.settings = std::move(*settings.settings);
    // Appended after the directories from the settings, so those keep their place in front.
    if (const auto data_dir = installation_data_dir())
        launch.settings.driver_directories.push_back(data_dir->string());

    launch.state_file = state_file_path(launch.environment);
    // A missing state path is no error by itself; it is refused only if a source needs the saved
    // keys.
    TypeAheadResult keys = load_type_ahead(launch.line.type_ahead, launch.state_file);
    if (!keys.keys) return {std::nullopt, refuse(text.name, keys.error)};
    launch.type_ahead = std::move(*keys.keys);
    launch.coefficients = std::move(keys.coefficients);
    return {std::move(launch), 0};
}

std::optional<std::filesystem::path> installation_data_dir() {
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    const std::filesystem::path bin_dir = executable.parent_path();
    // Compares the folders themselves, not their spelling. If the build folder does not exist, the
    // call reports an error and returns false, which leads on to the installed layout.
    if (std::filesystem::equivalent(bin_dir, FILTRESP_BUILD_DIR, ec)) return bin_dir;
    // Purely textual: /usr/bin with ../share/filtresp would become /usr/share/filtresp, whether or
    // not it exists.
    return (bin_dir / FILTRESP_RELATIVE_DATA_DIR).lexically_normal();
}

}  // namespace frontends::common
