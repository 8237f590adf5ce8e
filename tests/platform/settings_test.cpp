/*
 * Checks how an environment becomes settings: the printer's destination, its timeout, and the map
 * built from a raw envp array. The first two tests run tables through vpc::settings_from, whose
 * result holds either settings or an error text, and compare that text word for word because the
 * user sees it. The last test covers vpc::environment_of, which produces the kind of map that
 * settings_from takes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"

namespace platform_test {
namespace {

TEST(Settings, PrinterDestinationComesFromFiltrespPrinter) {
    using K = vpc::PrinterKind;
    struct Case {
        const char* name;
        // The marker is needed because an unset variable and an empty one differ: the first gives
        // the default file, the second is an error.
        std::string value;  // of FILTRESP_PRINTER; "-" leaves it unset
        K kind;
        std::string target;  // empty with an error
        std::uint16_t port;
        std::string where;
        std::string error;
    };
    const Case cases[] = {
        {"nothing set: the default file, not named", "-", K::file, "prn.pcl", 9100, "prn.pcl", ""},
        {"a device", "/dev/usb/lp0", K::file, "/dev/usb/lp0", 9100, "/dev/usb/lp0", ""},
        {"a file with blanks", "my job.pcl", K::file, "my job.pcl", 9100, "my job.pcl", ""},
        {"a colon alone is still a file", "c:job.pcl", K::file, "c:job.pcl", 9100, "c:job.pcl", ""},
        {"a CUPS queue", "cups:office", K::cups, "office", 9100, "CUPS queue office", ""},
        {"the default CUPS queue", "cups:", K::cups, "", 9100, "the default CUPS queue", ""},
        {"a network printer", "socket://10.0.0.5", K::socket, "10.0.0.5", 9100, "socket://10.0.0.5:9100", ""},
        {"with its port", "socket://printer.lan:9101", K::socket, "printer.lan", 9101,
         "socket://printer.lan:9101", ""},
        {"an IPv6 address", "socket://[::1]:9102", K::socket, "::1", 9102, "socket://[::1]:9102", ""},
        {"a PDF", "pdf:out/plots.pdf", K::pdf, "out/plots.pdf", 9100, "out/plots.pdf", ""},
        {"PNG pages", "png:pages", K::png, "pages", 9100, "pages/", ""},
        {"a command, kept as typed", "|lpr -l -P office", K::command, "lpr -l -P office", 9100,
         "|lpr -l -P office", ""},
        {"set but empty", "", K::file, "", 0, "",
         "FILTRESP_PRINTER is set but empty: name a file or device for the printer port"},
        {"a queue CUPS refuses", "cups:my queue", K::file, "", 0, "",
         "FILTRESP_PRINTER names the CUPS queue \"my queue\", which CUPS does not allow (no blanks, /, \\, "
         "#, ?, "
         "quotes)"},
        {"no host", "socket://:9100", K::file, "", 0, "",
         "FILTRESP_PRINTER names no host: socket://HOST[:PORT]"},
        {"port 0", "socket://h:0", K::file, "", 0, "",
         "FILTRESP_PRINTER port 0 is not a number from 1 to 65535"},
        {"port too large", "socket://h:65536", K::file, "", 0, "",
         "FILTRESP_PRINTER port 65536 is not a number from 1 to 65535"},
        {"no port after the colon", "socket://h:", K::file, "", 0, "",
         "FILTRESP_PRINTER names no port after the colon"},
        {"a path after the port", "socket://h:9100/x", K::file, "", 0, "",
         "FILTRESP_PRINTER port 9100/x is not a number from 1 to 65535"},
        {"unclosed IPv6", "socket://[::1", K::file, "", 0, "",
         "FILTRESP_PRINTER has an IPv6 address without its closing ]"},
        {"pdf: without a file", "pdf:", K::file, "", 0, "", "FILTRESP_PRINTER names no PDF file after pdf:"},
        {"png: without a folder", "png:", K::file, "", 0, "", "FILTRESP_PRINTER names no folder after png:"},
        {"| without a command", "|  ", K::file, "", 0, "", "FILTRESP_PRINTER names no command after |"},
        {"a kind this port does not know", "ipp://printer/ipp/print", K::file, "", 0, "",
         "FILTRESP_PRINTER kind ipp:// is not known: use a path, cups:QUEUE, socket://HOST[:PORT], pdf:PATH, "
         "png:DIR "
         "or |COMMAND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vpc::Environment environment{{"HOME", "/root"}};
        // The empty string passes this test and is stored, so the "set but empty" row does reach
        // settings_from as a variable with no text.
        if (c.value != "-") environment["FILTRESP_PRINTER"] = c.value;
        const vpc::SettingsResult result = vpc::settings_from(environment);
        EXPECT_EQ(result.error, c.error);
        // Settings must be there exactly when no error is expected. Being an ASSERT, a mismatch
        // ends the whole test, not just this row.
        ASSERT_EQ(result.settings.has_value(), c.error.empty());
        // Rows with an error stop here, so their kind, target, port and where are fillers that
        // nothing compares.
        if (!result.settings) continue;
        const vpc::PrinterSetting& printer = result.settings->printer;
        EXPECT_EQ(printer.kind, c.kind);
        EXPECT_EQ(printer.target, c.target);
        // The port is compared for every kind, so destinations without a network port must still
        // carry the default 9100.
        EXPECT_EQ(printer.port, c.port);
        EXPECT_EQ(printer.where(), c.where);
        // Tells a file the user chose from the default one, even if both have the same name.
        EXPECT_EQ(printer.named, c.value != "-");
    }
}

TEST(Settings, PrinterTimeoutIsWholeSecondsFromOneToAnHour) {
    struct Case {
        const char* value;
        int timeout_ms;  // 0: refused
    };
    const Case cases[] = {{"1", 1000}, {"30", 30000}, {"3600", 3600000}, {"0", 0},  {"3601", 0},
                          {"-5", 0},   {"1.5", 0},    {"", 0},           {" 5", 0}, {"5s", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Seconds go in and milliseconds come out: "30" gives 30000. The bounds 1 and 3600 are
        // accepted, their neighbours 0 and 3601 refused.
        const auto result = vpc::settings_from({{"FILTRESP_PRINTER_TIMEOUT", c.value}});
        ASSERT_EQ(result.settings.has_value(), c.timeout_ms != 0) << result.error;
        if (result.settings) {
            EXPECT_EQ(result.settings->printer.timeout_ms, c.timeout_ms);
        } else {
            // The value is quoted as it was typed, so the leading blank of " 5" can be seen in the
            // message.
            EXPECT_EQ(result.error, "FILTRESP_PRINTER_TIMEOUT is \"" + std::string(c.value) +
                                        "\": give whole seconds from 1 to 3600");
        }
    }
    // With nothing set the timeout is ten seconds.
    EXPECT_EQ(vpc::settings_from({}).settings->printer.timeout_ms, 10000);
}

TEST(Settings, EnvironmentOfSplitsAtTheFirstEqualsAndKeepsTheFirstOfTwins) {
    std::vector<std::string> entries = {"A=1", "B=x=y", "NO_EQUALS", "EMPTY=", "A=2"};
    std::vector<char*> envp;
    // envp points into the strings themselves, so entries must not grow or change while envp is in
    // use.
    for (auto& entry : entries) envp.push_back(entry.data());
    // The null pointer is how environment_of finds the end of the array.
    envp.push_back(nullptr);
    // "B=x=y" is cut at its first equals sign, NO_EQUALS is dropped, EMPTY stays with an empty
    // value, and A keeps 1 although A=2 comes later.
    const vpc::Environment expected = {{"A", "1"}, {"B", "x=y"}, {"EMPTY", ""}};
    EXPECT_EQ(vpc::environment_of(envp.data()), expected);
    EXPECT_TRUE(vpc::environment_of(nullptr).empty());
}

}  // namespace
}  // namespace platform_test
