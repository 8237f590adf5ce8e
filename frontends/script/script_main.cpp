/*
 * Sorts a command line into one of three runs and returns the process status: a batch into an
 * output folder, the views alone in the terminal, or a key script with a dump per key. Option
 * conflicts are refused through fail() before the program starts. The batch and the key script
 * wrap their own front end in a TypeAheadFrontend, put a machine on top and run the program on it;
 * the views alone need neither machine nor program. One SignalHold, made before anything else, is
 * shared by the two runs that have a machine.
 */
#include "frontends/script/script_main.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "frontends/common/launch.h"
#include "frontends/common/rounding_report.h"
#include "frontends/common/signal_hold.h"
#include "frontends/common/type_ahead.h"
#include "frontends/script/batch_frontend.h"
#include "frontends/script/key_script.h"
#include "frontends/script/script_frontend.h"
#include "frontends/script/show_views.h"
#include "frontends/tty/image_kind.h"
#include "host/escaped.h"
#include "host/whole_file.h"
#include "platform/machine.h"
#include "printing/destinations/destinations.h"

namespace frontends::script {
namespace {

// The names in the option table are the ones the functions below look up with launch.line.find(),
// so renaming an option means changing both.
frontends::common::ProgramText program_text() {
    return {
        "filtresp-script",
        "TYPE-AHEAD --out DIR [--show]\n"
        "       filtresp-script --coefficients FILE --show\n"
        "       filtresp-script [TYPE-AHEAD] (--keys KEYS | --key-file FILE)\n"
        "                       [--dump-dir DIR] [--text-pictures]",
        "filtresp without a screen. With --out: the filter typed ahead, plotted and\n"
        "printed; the pictures, printouts and response.csv written to DIR. With --show:\n"
        "the analysis's five views in this terminal, a key between (FILTRESP_IMAGE\n"
        "chooses sixel, kitty or symbols). Otherwise: the keys of a key script typed\n"
        "after the type-ahead, and the screen written out before every key (for tests\n"
        "and pictures).",
        {
            {"--out", "DIR", "batch: plots, printouts, response.csv, the analysis"},
            {"--show", "", "the five views in this terminal: a key the next, q ends"},
            {"--points", "N", "with --out/--show: grid, 0 to Nyquist (1024; 2..65536)"},
            {"--fs", "HZ", "with --out/--show: the sample rate, frequencies in Hz"},
            {"--samples", "N", "with --out/--show: impulse, step samples (64; 1..65536)"},
            {"--log-frequency", "", "with --out/--show: logarithmic frequency grid and axes"},
            {"--plots", "", "with --out: gnuplot draws plots.gp as PNG and SVG"},
            {"--quiet", "", "with --out: the summary in summary.txt only"},
            {"--exact", "", "with --out/--show: the coefficient file's own values"},
            {"--keys", "KEYS", "the keys to type after the type-ahead, as a key script"},
            {"--key-file", "FILE", "the same, from a file"},
            {"--dump-dir", "DIR", "where the screens go (default dumps)"},
            {"--text-pictures", "", "each text screen as a PNG too"},
        },
        "  FILTRESP_IMAGE  with --show: auto (the default), sixel, kitty or symbols\n",
        "with --out, printout-magnitude and printout-phase in DIR as PCL,\n"
        "PDF and PNG (FILTRESP_PRINTER is not used then); otherwise F1 sends a PCL job to\n"
        "FILTRESP_PRINTER, by default appended to prn.pcl in the current folder.\n",
    };
}

// An empty file gives an empty string, and only a file that cannot be opened or read gives
// nullopt, so the caller can tell the two apart. Reaching the end of the file does not set bad().
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return text;
}

// Returns the status as well as printing, so a caller can refuse and leave in one statement. The
// message is escaped because it may carry text from the command line, such as a path.
int fail(const std::string& message) {
    std::fprintf(stderr, "filtresp-script: %s\n", host::escaped(message).c_str());
    return usage_status;
}

// Succeeds when the folder is already there: create_directories() then returns false but sets no
// error, which is why the error code is tested and not the return value. The error string is
// touched only on failure.
bool make_folder(const std::string& dir, const char* what, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(dir, failure);
    if (failure) error = std::string("cannot make the ") + what + " " + dir + ": " + failure.message();
    return !failure;
}

// --show's image setting, for a run that shows; a bad one refused before anything runs.
struct ShowSetting {
    bool show = false;
    frontends::tty::ImageSetting image = frontends::tty::ImageSetting::automatic;
    // Empty unless the image setting was refused; run_script_main() stops on anything else.
    std::string error;
};

// The environment is looked at only with --show, so a bad image setting does not stop a run that
// shows nothing.
ShowSetting show_setting(const frontends::common::Launch& launch) {
    ShowSetting setting;
    setting.show = launch.line.find("--show") != nullptr;
    if (!setting.show) return setting;
    const frontends::tty::ImageSettingResult image = frontends::tty::image_setting_from(launch.environment);
    if (image.setting)
        setting.image = *image.setting;
    else
        setting.error = image.error;
    return setting;
}

// Runs the program on the typed-ahead filter and lets BatchFrontend turn the result into files.
// With --show as well, the views come last, and only after a batch that ended with status 0 and
// has an analysed filter.
int run_batch(frontends::common::Launch& launch, const std::string& out_dir, const ShowSetting& show,
              int (*program)(), frontends::common::SignalHold& signals) {
    for (const char* other : {"--keys", "--key-file", "--dump-dir", "--text-pictures"})
        if (launch.line.find(other) != nullptr) return fail(std::string(other) + " does not go with --out");
    if (launch.line.type_ahead.empty())
        return fail("--out needs the filter: --coefficients FILE, --again or --type KEYS");
    // Checked before the folder is made, so a refused option leaves nothing on the disk.
    const AnalysisRequestResult analysis = analysis_request(launch.line, launch.coefficients);
    if (!analysis.request) return fail(analysis.error);
    std::string error;
    if (!make_folder(out_dir, "output folder", error)) return fail(error);

    // The printer port writes both printouts here; they are split when the run is over.
    // A name of this run's own: two runs into one folder must not share it.
    const std::filesystem::path printer_file = host::create_own_file(out_dir, "printout.pcl", error);
    // Not through fail(): the command line was fine, so the run ends with batch_failed_status and
    // not the usage status.
    if (printer_file.empty()) {
        std::fprintf(stderr, "filtresp-script: %s\n", error.c_str());
        return batch_failed_status;
    }
    const std::filesystem::path keep_file = std::filesystem::path(out_dir) / "printout-undelivered.pcl";
    // Starts from a default setting so that nothing launch() put there, such as a printer from the
    // environment, survives beside the two paths set next.
    launch.settings.printer = vpc::PrinterSetting{};
    launch.settings.printer.target = printer_file.string();
    launch.settings.printer.keep_path = keep_file.string();

    // The keys move into the batch front end, which is why the TypeAheadFrontend around it gets an
    // empty list; passing them to both would type them twice.
    BatchFrontend batch(std::move(launch.type_ahead), out_dir, printer_file, keep_file, *analysis.request,
                        find_gnuplot(launch.environment), &signals);
    frontends::common::TypeAheadFrontend frontend(batch, {}, launch.state_file);
    vpc::Machine machine(frontend, launch.settings, printing::make_destination(launch.settings.printer));
    const vpc::MachineScope scope(machine);
    // The program runs inside this expression: its return value goes to end_run(), and that status
    // to finish(), whose answer is the one that counts from here on.
    const int status = batch.finish(machine.end_run(program()).status);
    // What was analysed, and so written: the filter read back from the form.
    if (!show.show || status != 0 || !batch.analysed()) return status;
    return show_views(analysis::make_report(*batch.analysed(), analysis.request->options), launch.environment,
                      show.image);
}

// --show without --out: the coefficient file's filter as the form would read it back
// (or its own values, --exact), shown without running the program or writing a file.
int run_show(const frontends::common::Launch& launch, const ShowSetting& show) {
    for (const char* other : {"--keys", "--key-file", "--dump-dir", "--text-pictures"})
        if (launch.line.find(other) != nullptr) return fail(std::string(other) + " does not go with --show");
    for (const char* other : {"--plots", "--quiet"})
        if (launch.line.find(other) != nullptr) return fail(std::string(other) + " goes with --out");
    // Exactly one type-ahead item, and that a coefficient file. A file followed by typed keys
    // makes two items and is refused, since no program runs here that could take the keys. The
    // size test comes first because front() needs an item.
    const bool file_alone =
        launch.line.type_ahead.size() == 1 &&
        launch.line.type_ahead.front().kind == frontends::common::TypeAheadKind::coefficients;
    if (!file_alone || !launch.coefficients)
        return fail(
            "--show needs the filter from --coefficients FILE alone, or --out DIR to read it back from "
            "the form");
    const AnalysisRequestResult analysis = analysis_request(launch.line, launch.coefficients);
    if (!analysis.request) return fail(analysis.error);
    const analysis::Filter filter = analysis.request->exact
                                        ? *analysis.request->exact
                                        : frontends::common::typed_filter(*launch.coefficients);
    return show_views(analysis::make_report(filter, analysis.request->options), launch.environment,
                      show.image);
}

}  // namespace

// Settles the mode first and returns early for the other two; the rest is the key-script run. The
// held signals are declared first and so destroyed last, after the front end that keeps a pointer
// to them.
int run_script_main(int argc, char** argv, char** envp, int (*program)()) {
    // Held from the start, before any thread: a signal never cuts a file short, and a
    // printout or gnuplot waiting gives way to it at once.
    frontends::common::SignalHold signals;
    frontends::common::LaunchResult start = frontends::common::launch(argc, argv, envp, program_text());
    if (!start.launch) return start.status;
    frontends::common::Launch& launch = *start.launch;
    const ShowSetting show = show_setting(launch);
    if (!show.error.empty()) return fail(show.error);
    // Tested before --show, so a command line with both becomes a batch that shows its result
    // afterwards.
    if (const auto* out = launch.line.find("--out"))
        return run_batch(launch, out->value, show, program, signals);
    if (show.show) return run_show(launch, show);

    // Reached only with neither --out nor --show, where no analysis is made that these options
    // could affect.
    for (const char* analysis_option : analysis_option_names)
        if (launch.line.find(analysis_option) != nullptr)
            return fail(std::string(analysis_option) + " goes with --out");
    const auto* keys_option = launch.line.find("--keys");
    const auto* key_file = launch.line.find("--key-file");
    if (keys_option != nullptr && key_file != nullptr)
        return fail("give the keys with one of --keys and --key-file");
    if (keys_option == nullptr && key_file == nullptr && launch.line.type_ahead.empty())
        return fail("give the keys with --keys or --key-file, or a filter to type ahead");

    // With type-ahead alone the script is the empty string and takes the same path through the
    // parser.
    std::optional<std::string> script = keys_option != nullptr ? keys_option->value : std::string();
    if (key_file != nullptr) {
        script = read_file(key_file->value);
        if (!script) return fail("cannot read the key file " + key_file->value);
    }
    KeyScriptResult keys = parse_key_script(*script);
    if (!keys.keys) return fail(keys.error);
    // Typed ahead here means first in the script, so those keys have their dumps too.
    std::vector<Key> all = std::move(launch.type_ahead);
    // Dump numbers run through both parts: with three keys typed ahead and two in the script, 0001
    // to 0003 show the screens the typed-ahead keys met, and 0004 and 0005 those of the script.
    all.insert(all.end(), keys.keys->begin(), keys.keys->end());

    const auto* dump_option = launch.line.find("--dump-dir");
    const std::string dump_dir = dump_option != nullptr ? dump_option->value : "dumps";
    std::string error;
    if (!make_folder(dump_dir, "dump folder", error)) return fail(error);

    // An optional, so that the constructor can throw inside the try while the front end lives on
    // to the end of the function.
    std::optional<ScriptFrontend> script_frontend;
    try {
        script_frontend.emplace(std::move(all), dump_dir, launch.line.find("--text-pictures") != nullptr,
                                &signals);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    // Has to be queued before the program asks for its first key; any later and the removal would
    // take this run's own dumps with it.
    script_frontend->remove_old_dumps();
    // No keys here: the typed-ahead ones are already at the head of the script.
    frontends::common::TypeAheadFrontend frontend(*script_frontend, {}, launch.state_file);
    vpc::Machine machine(frontend, launch.settings,
                         printing::make_destination(launch.settings.printer, signals.interruption()));
    const vpc::MachineScope scope(machine);
    const vpc::RunEnd end = machine.end_run(program());
    // Waits for the queued dumps, so they are written before the end is reported or a signal ends
    // the process. A run that ends in ScriptFrontend::input_ended() exits there with
    // out_of_keys_status and never gets here.
    script_frontend->write_final_dump(machine.display());
    vpc::report_run_end("filtresp-script", end);
    if (const int signal_number = signals.ending_signal(); signal_number != 0) {
        // A process ended by a signal does not flush its stdio buffers, so output still waiting
        // would be lost.
        std::fflush(stdout);
        host::end_by_signal(signal_number);
    }
    return end.status;
}

}  // namespace frontends::script
