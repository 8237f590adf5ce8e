#pragma once
// The settings of the virtual PC, read from the environment once, before anything is
// drawn. Decisions only: the environment arrives as a map, nothing here calls getenv.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vpc {

using Environment = std::map<std::string, std::string>;

// Where the printer port's jobs go (FILTRESP_PRINTER).
enum class PrinterKind {
    file,     // a path: appended to the file or device
    cups,     // cups:QUEUE, cups: for the default queue: a raw job on that queue
    socket,   // socket://HOST[:PORT]: a printer's raw port, one connection a job
    pdf,      // pdf:PATH: one page a job in a PDF document
    png,      // png:DIR: DIR/printout-N.png a job
    command,  // |COMMAND: each job on the standard input of the command
};

struct PrinterSetting {
    PrinterKind kind = PrinterKind::file;
    // The path, queue (empty: the default queue), host, PDF path, PNG folder or command.
    std::string target = "prn.pcl";
    std::uint16_t port = 9100;  // socket only: the raw port printers listen on
    // Named in FILTRESP_PRINTER: a link or device there is the user's own choice. The
    // default name is never followed through a symbolic link.
    bool named = false;
    // How long a destination may take no byte, and a command may run on after its job,
    // before the job counts as undeliverable (FILTRESP_PRINTER_TIMEOUT).
    int timeout_ms = 10000;
    // Where jobs no destination took are kept: a file in the current folder. Not read
    // from the environment; tests point it into a folder of their own.
    std::string keep_path = "prn-undelivered.pcl";

    // For people: "prn.pcl", "CUPS queue office", "socket://10.0.0.5:9100", ...
    std::string where() const;
};

struct Settings {
    PrinterSetting printer;
    // Where initgraph looks for the driver file when the folder the program names has
    // none: the installation's data folder, which the front end knows.
    std::vector<std::string> driver_directories{};
};

struct SettingsResult {
    std::optional<Settings> settings;
    std::string error;  // one line naming the variable, when settings is empty
};

SettingsResult settings_from(const Environment& environment);

// FILTRESP_PRINTER alone: the destination, or a one-line error.
struct PrinterSettingResult {
    std::optional<PrinterSetting> setting;
    std::string error;
};
PrinterSettingResult printer_setting_from(const Environment& environment);

Environment environment_of(char** envp);

}  // namespace vpc
