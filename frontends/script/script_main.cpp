#include "frontends/script/script_main.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "frontends/script/key_script.h"
#include "frontends/script/script_frontend.h"
#include "platform/machine.h"
#include "platform/settings.h"

namespace script {
namespace {

constexpr const char* usage =
    "usage: filtresp-script (--keys \"KEYS\" | --key-file FILE) [--dump-dir DIR] [--text-pictures]\n";

struct CommandLine {
    std::optional<std::string> keys;
    std::optional<std::string> key_file;
    std::string dump_dir = "dumps";
    bool text_pictures = false;  // text screens as PNG too, for docs
};

std::optional<CommandLine> parse_command_line(int argc, char** argv, std::string& error) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        std::string* target = nullptr;
        std::string value;
        if (option == "--text-pictures") {
            line.text_pictures = true;
            continue;
        }
        if (option == "--keys" || option == "--key-file" || option == "--dump-dir") {
            if (i + 1 == argc) {
                error = std::string(option) + " needs a value";
                return std::nullopt;
            }
            value = argv[++i];
        } else {
            error = "unknown argument '" + std::string(option) + "'";
            return std::nullopt;
        }
        if (option == "--keys") target = &line.keys.emplace();
        if (option == "--key-file") target = &line.key_file.emplace();
        if (option == "--dump-dir") target = &line.dump_dir;
        *target = std::move(value);
    }
    if (line.keys.has_value() == line.key_file.has_value()) {
        error = "give the keys with exactly one of --keys and --key-file";
        return std::nullopt;
    }
    return line;
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return text;
}

bool is_dump_name(const std::filesystem::path& name) {
    std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    if (extension == ".png" && stem.ends_with(".text")) stem.resize(stem.size() - 5);
    if (extension != ".txt" && extension != ".png") return false;
    if (stem == "final") return true;
    return !stem.empty() && stem.find_first_not_of("0123456789") == std::string::npos;
}

// A dump folder shows one run: the dumps of a longer earlier run would look like ours.
void remove_old_dumps(const std::filesystem::path& dir) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        if (entry.is_regular_file(ignored) && is_dump_name(entry.path().filename()))
            std::filesystem::remove(entry.path(), ignored);
}

int fail(const std::string& message, bool with_usage) {
    std::fprintf(stderr, "filtresp-script: %s\n", message.c_str());
    if (with_usage) std::fputs(usage, stderr);
    return usage_status;
}

}  // namespace

int run_script_main(int argc, char** argv, char** envp, int (*program)()) {
    std::string error;
    const auto line = parse_command_line(argc, argv, error);
    if (!line) return fail(error, true);

    const vpc::SettingsResult settings = vpc::settings_from(vpc::environment_of(envp));
    if (!settings.settings) return fail(settings.error, false);

    std::optional<std::string> script = line->keys;
    if (line->key_file) {
        script = read_file(*line->key_file);
        if (!script) return fail("cannot read the key file " + *line->key_file, false);
    }
    KeyScriptResult keys = parse_key_script(*script);
    if (!keys.keys) return fail(keys.error, false);

    std::error_code failure;
    std::filesystem::create_directories(line->dump_dir, failure);
    if (failure)
        return fail("cannot make the dump folder " + line->dump_dir + ": " + failure.message(), false);
    remove_old_dumps(line->dump_dir);

    std::optional<ScriptFrontend> frontend;
    std::optional<vpc::Machine> machine;
    try {
        frontend.emplace(std::move(*keys.keys), line->dump_dir, line->text_pictures);
        machine.emplace(*frontend, *settings.settings);
    } catch (const std::exception& e) {
        return fail(e.what(), false);
    }
    const vpc::MachineScope scope(*machine);
    const int status = program();
    machine->present();
    frontend->write_final_dump(machine->display());
    machine->printer().flush();
    frontend->report_printouts();
    return status;
}

}  // namespace script
