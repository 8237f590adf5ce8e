#pragma once
// Rendering a job for the PDF and PNG destinations.
#include <string>
#include <string_view>
#include <vector>

#include "printing/paper/printout.h"

namespace printing {

// The job's pages, or the reason it cannot be drawn (its error, naming the offset).
struct JobPages {
    std::vector<printing::Page> pages;
    std::string error;
};
JobPages render_job(std::string_view job);

}  // namespace printing
