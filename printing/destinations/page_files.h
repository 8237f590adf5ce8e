#pragma once
// Rendering a job for the PDF and PNG destinations, and putting a file in its place
// whole: written aside in the same folder, then moved or linked in by one system call.
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer_device.h"
#include "printing/paper/printout.h"

namespace printing {

// The job's pages, or the reason it cannot be drawn (its error, naming the offset).
struct JobPages {
    std::vector<printing::Page> pages;
    std::string error;
};
JobPages render_job(std::string_view job);

// Replaces path with bytes at once: a reader finds the old file or the new one, whole.
vpc::Delivery replace_whole(const std::string& path, const std::string& bytes);

// Puts bytes at path only if nothing is there (false, no reason, when something is).
bool create_whole(const std::string& path, const std::string& bytes, std::string& reason);

}  // namespace printing
