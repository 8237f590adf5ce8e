/*
 * Turns the environment into checked printer settings or a one-line error. environment_of makes a
 * map of the raw entries, settings_from passes it to printer_setting_from, and that reads the
 * timeout first and then hands the half-filled setting by value to printer_from, which picks the
 * kind from the prefix. A refusal at any step travels back as an empty optional with its message,
 * so a partly filled setting never reaches the caller. Nothing here opens a file, queue or
 * connection.
 */
#include "platform/settings.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <tuple>

namespace vpc {

namespace {

// Shown when a scheme is unknown; it has to list the same prefixes that printer_from tests.
constexpr std::string_view kinds_hint =
    "a path, cups:QUEUE, socket://HOST[:PORT], pdf:PATH, png:DIR or |COMMAND";

// Messages start with a verb because the variable's name goes in front: "names no host" reads as
// "FILTRESP_PRINTER names no host".
PrinterSettingResult refused(std::string message) {
    return {std::nullopt, "FILTRESP_PRINTER " + std::move(message)};
}

// CUPS refuses queue names with blanks, slashes, '#' or control characters, and longer
// than 127 bytes; saying so here beats a job kept back at the first printout.
bool valid_queue(std::string_view queue) {
    // An empty queue passes, since "cups:" alone means the default queue. Bytes above 127 pass
    // too: the unsigned cast keeps them from comparing as negative and so below 32.
    if (queue.size() > 127) return false;
    for (const char c : queue) {
        const auto code = static_cast<unsigned char>(c);
        if (code <= 32 || code == 127 || c == '/' || c == '\\' || c == '#' || c == '?' || c == '\'' ||
            c == '"')
            return false;
    }
    return true;
}

// The whole text must be the number. from_chars accepts no blank or sign here, and "9100x" is
// refused because parsing stops before the end; "70000" parses but fails the range test.
std::optional<std::uint16_t> port_number(std::string_view text) {
    unsigned value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc{} || end != text.data() + text.size() || value == 0 ||
        value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Splits the address into host and optional port; without a port the setting keeps the one it came
// with.
PrinterSettingResult socket_setting(std::string_view address, PrinterSetting setting) {
    setting.kind = PrinterKind::socket;
    std::string_view host = address;
    std::string_view port;
    if (address.starts_with('[')) {  // [::1]:9100
        const auto close = address.find(']');
        if (close == std::string_view::npos) return refused("has an IPv6 address without its closing ]");
        // For "[::1]:9100" the bracket closes at index 4, so the host is the 3 characters "::1"
        // and the rest is ":9100". The brackets are not stored; where() puts them back.
        host = address.substr(1, close - 1);
        const std::string_view rest = address.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':'))
            return refused("has text after the address: " + std::string(rest));
        if (!rest.empty()) port = rest.substr(1);
        if (!rest.empty() && port.empty()) return refused("names no port after the colon");
    } else if (const auto colon = address.rfind(':'); colon != std::string_view::npos) {
        host = address.substr(0, colon);
        port = address.substr(colon + 1);
        if (port.empty()) return refused("names no port after the colon");
    }
    if (host.empty()) return refused("names no host: socket://HOST[:PORT]");
    // Catches a path, a user name or a blank left in the host, such as "office/raw" or
    // "me@office".
    if (host.find_first_of("/ \t?#@") != std::string_view::npos)
        return refused("socket://" + std::string(address) + " is not HOST[:PORT]");
    if (!port.empty()) {
        const auto number = port_number(port);
        if (!number) return refused("port " + std::string(port) + " is not a number from 1 to 65535");
        setting.port = *number;
    }
    setting.target = std::string(host);
    return {setting, {}};
}

// One decision for the whole variable: the kind from its prefix, the rest its target.
PrinterSettingResult printer_from(std::string_view value, PrinterSetting setting) {
    // Set but empty is an error, while an absent variable never gets here and keeps the default
    // file.
    if (value.empty()) return refused("is set but empty: name a file or device for the printer port");
    setting.named = true;
    // Tested before everything else, so a command that contains "://" or begins like another kind
    // is still a command. Only the bar is removed; blanks after it stay in the target.
    if (value.starts_with('|')) {
        const std::string_view command = value.substr(1);
        if (command.find_first_not_of(" \t") == std::string_view::npos)
            return refused("names no command after |");
        setting.kind = PrinterKind::command;
        setting.target = std::string(command);
        return {setting, {}};
    }
    if (value.starts_with("cups:")) {
        const std::string_view queue = value.substr(5);
        if (!valid_queue(queue))
            return refused("names the CUPS queue \"" + std::string(queue) +
                           "\", which CUPS does not allow (no blanks, /, \\, #, ?, quotes)");
        setting.kind = PrinterKind::cups;
        setting.target = std::string(queue);
        return {setting, {}};
    }
    if (value.starts_with("socket://")) return socket_setting(value.substr(9), setting);
    // Both kinds need a non-empty target and differ only in prefix, kind and the noun for the
    // message: "pdf:out.pdf" gives the target "out.pdf".
    for (const auto& [prefix, kind, what] :
         {std::tuple{std::string_view("pdf:"), PrinterKind::pdf, "PDF file"},
          std::tuple{std::string_view("png:"), PrinterKind::png, "folder"}}) {
        if (!value.starts_with(prefix)) continue;
        if (value.size() == prefix.size())
            return refused("names no " + std::string(what) + " after " + std::string(prefix));
        setting.kind = kind;
        setting.target = std::string(value.substr(prefix.size()));
        return {setting, {}};
    }
    // ipp://, lpd://, http:// look like destinations this port does not know; a file by
    // that name is more likely a mistake than a wish (./ipp://x still names one).
    if (const auto scheme = value.find("://"); scheme != std::string_view::npos && scheme > 0 &&
                                               value.substr(0, scheme).find('/') == std::string_view::npos)
        return refused("kind " + std::string(value.substr(0, scheme + 3)) + " is not known: use " +
                       std::string(kinds_hint));
    // Whatever no prefix claimed is a path, taken as it stands.
    setting.kind = PrinterKind::file;
    setting.target = std::string(value);
    return {setting, {}};
}

// Whole seconds, 1 to 3600: a wait shorter than a second fails real printers, and one
// longer than an hour is a hang by another name.
std::optional<int> timeout_from(std::string_view text) {
    // Signed, so "-5" parses and then fails the range test; "1.5" stops at the point and is
    // refused. "10" gives 10000 ms, and the largest result, 3600000, fits an int.
    int seconds = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || status != std::errc{} || end != text.data() + text.size() || seconds < 1 ||
        seconds > 3600)
        return std::nullopt;
    return seconds * 1000;
}

}  // namespace

std::string PrinterSetting::where() const {
    switch (kind) {
        case PrinterKind::file: return target;
        case PrinterKind::cups: return target.empty() ? "the default CUPS queue" : "CUPS queue " + target;
        case PrinterKind::socket: {
            const bool v6 = target.find(':') != std::string::npos;
            return "socket://" + (v6 ? "[" + target + "]" : target) + ":" + std::to_string(port);
        }
        case PrinterKind::pdf: return target;
        case PrinterKind::png: return target + "/";
        case PrinterKind::command: return "|" + target;
    }
    return target;
}

PrinterSettingResult printer_setting_from(const Environment& environment) {
    PrinterSetting setting;
    // Checked even when no printer is named, because the timeout stays in the setting returned for
    // the default file.
    if (const auto timeout = environment.find("FILTRESP_PRINTER_TIMEOUT"); timeout != environment.end()) {
        const auto ms = timeout_from(timeout->second);
        if (!ms)
            return {std::nullopt, "FILTRESP_PRINTER_TIMEOUT is \"" + timeout->second +
                                      "\": give whole seconds from 1 to 3600"};
        setting.timeout_ms = *ms;
    }
    const auto printer = environment.find("FILTRESP_PRINTER");
    if (printer == environment.end()) return {setting, {}};
    return printer_from(printer->second, setting);
}

SettingsResult settings_from(const Environment& environment) {
    PrinterSettingResult printer = printer_setting_from(environment);
    // The error passes on unchanged; it already names the variable at fault.
    if (!printer.setting) return {std::nullopt, std::move(printer.error)};
    Settings settings;
    settings.printer = std::move(*printer.setting);
    return {settings, {}};
}

// The first of two entries with the same name wins, as getenv finds it.
Environment environment_of(char** envp) {
    Environment environment;
    // A null envp gives an empty map.
    for (char** entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
        const char* const name = *entry;
        const char* equals = std::strchr(name, '=');
        if (equals == nullptr) continue;
        // Splits at the first "=", so "A=b=c" is A with the value "b=c". emplace leaves an
        // existing entry alone; assigning through [] would let the last one win.
        environment.emplace(std::string(name, equals), std::string(equals + 1));
    }
    return environment;
}

}  // namespace vpc
