#pragma once
// Pages as DIR/printout-N.png, N going on from the highest already in the folder, so an
// earlier run's pages are never written over, and each name taken by one call that
// refuses a name already there (two programs numbering into one folder at once).
#include <cstdint>
#include <string>
#include <string_view>

#include "host/whole_file.h"

namespace printing {

class NumberedPages {
public:
    explicit NumberedPages(std::string folder) : folder_(std::move(folder)) {}

    // Reads the folder for its highest number, once before the first put; the reason
    // when the folder cannot be read to its end (the highest may be in what was not).
    std::string scan() noexcept;

    // The page as the next free printout-N.png, whole; its path in where on success.
    host::FileWrite put(std::string_view png, std::string& where) noexcept;

private:
    std::string folder_;
    std::int64_t highest_ = 0;
};

// The N of printout-N.png, or 0 when name is none (a number past 64 bits included: no
// page is numbered so).
std::int64_t printout_number(std::string_view name);

}  // namespace printing
