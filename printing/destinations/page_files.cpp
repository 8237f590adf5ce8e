/*
 * Turns a job into pages or a reason: a failed render returns an empty page list.
 */
#include "printing/destinations/page_files.h"

namespace printing {

JobPages render_job(std::string_view job) {
    printing::Rendered rendered = printing::render(job);
    if (!rendered.ok()) return {{}, "the job is not a printout this program can draw: " + rendered.error};
    return {std::move(rendered.pages), {}};
}

}  // namespace printing
