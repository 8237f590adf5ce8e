// The machine's settings from an environment of any content: one line of "NAME=value"
// an entry, as envp holds them. Either settings or a one-line error.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> entries(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            entries.emplace_back();
        else if (data[i] != 0)  // envp's strings end at a NUL
            entries.back() += static_cast<char>(data[i]);
    }
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const vpc::SettingsResult result = vpc::settings_from(vpc::environment_of(envp.data()));
    FUZZ_CHECK(result.settings.has_value() == result.error.empty());
    return 0;
}
