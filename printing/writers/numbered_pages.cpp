/*
 * Stores pages under the next unused number in a folder. scan() keeps in highest_ the largest
 * number that printout_number() finds among the names there, and put() counts on from it until a
 * file is created. Without a scan first, put() would start trying at 1.
 */
#include "printing/writers/numbered_pages.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>

namespace printing {

std::int64_t printout_number(std::string_view name) {
    constexpr std::string_view prefix = "printout-";
    constexpr std::string_view suffix = ".png";
    // The length test turns away "printout-.png", which has no digits.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size())
        return 0;
    std::int64_t number = 0;
    const char* begin = name.data() + prefix.size();
    const char* end = name.data() + name.size() - suffix.size();
    const auto [stop, status] = std::from_chars(begin, end, number);
    // The digits must reach the suffix: "printout-12.png" gives 12, "printout-12a.png" gives 0.
    return status == std::errc{} && stop == end && number > 0 ? number : 0;
}

std::string NumberedPages::scan() noexcept {
    try {
        highest_ = 0;
        std::error_code failure;
        // increment(failure), not ++, which throws on a read error.
        for (std::filesystem::directory_iterator entry(folder_, failure);
             !failure && entry != std::filesystem::directory_iterator(); entry.increment(failure))
            highest_ = std::max(highest_, printout_number(entry->path().filename().string()));
        if (failure) return "cannot read the folder " + folder_ + ": " + failure.message();
        return {};
    } catch (...) {
        return "out of memory";
    }
}

host::FileWrite NumberedPages::put(std::string_view png, std::string& where) noexcept {
    try {
        for (;;) {
            // Checked before the increment, which would overflow.
            if (highest_ == std::numeric_limits<std::int64_t>::max())
                return {false, "no printout number is left after printout-" + std::to_string(highest_) +
                                   ".png in " + folder_};
            ++highest_;
            where = folder_ + "/printout-" + std::to_string(highest_) + ".png";
            host::FileWrite written = host::create_file(where, png);
            // A failure without a reason moves on to the next number; one with a reason is
            // returned at once.
            if (written || !written.reason.empty()) return written;
        }
    } catch (...) {
        return {false, "out of memory"};
    }
}

}  // namespace printing
