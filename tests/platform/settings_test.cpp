#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"

namespace platform_test {
namespace {

TEST(Settings, PrinterDestinationComesFromFiltrespPrinter) {
    struct Case {
        const char* name;
        vpc::Environment environment;
        std::string printer_path;  // empty: refused
        std::string error;
    };
    const Case cases[] = {
        {"nothing set", {{"HOME", "/root"}}, "prn.pcl", ""},
        {"a device", {{"FILTRESP_PRINTER", "/dev/usb/lp0"}}, "/dev/usb/lp0", ""},
        {"a file with blanks", {{"FILTRESP_PRINTER", "my job.pcl"}}, "my job.pcl", ""},
        {"set but empty",
         {{"FILTRESP_PRINTER", ""}},
         "",
         "FILTRESP_PRINTER is set but empty: name a file or device for the printer port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const vpc::SettingsResult result = vpc::settings_from(c.environment);
        EXPECT_EQ(result.error, c.error);
        ASSERT_EQ(result.settings.has_value(), !c.printer_path.empty());
        if (result.settings) {
            EXPECT_EQ(result.settings->printer_path, c.printer_path);
        }
    }
}

TEST(Settings, EnvironmentOfSplitsAtTheFirstEqualsAndKeepsTheFirstOfTwins) {
    std::vector<std::string> entries = {"A=1", "B=x=y", "NO_EQUALS", "EMPTY=", "A=2"};
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const vpc::Environment expected = {{"A", "1"}, {"B", "x=y"}, {"EMPTY", ""}};
    EXPECT_EQ(vpc::environment_of(envp.data()), expected);
    EXPECT_TRUE(vpc::environment_of(nullptr).empty());
}

}  // namespace
}  // namespace platform_test
