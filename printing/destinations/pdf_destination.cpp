#include <string>
#include <vector>

#include "host/whole_file.h"
#include "printing/destinations/destinations.h"
#include "printing/destinations/page_files.h"
#include "printing/writers/page_files.h"

namespace printing {

namespace {

// The run's printouts, one page a job, as one document that grows with each job. The
// whole document is written again each time, synced and moved into place, so the file
// is a whole PDF after every job, whatever ends the program or the system later. A file
// of that name from an earlier run is replaced at the first printout, keeping its
// permissions; a link is followed (the name is the user's), a device is refused.
class PdfDestination final : public vpc::PrinterDestination {
public:
    explicit PdfDestination(const vpc::PrinterSetting& setting) : path_(setting.target) {}

    vpc::Delivery deliver(std::string_view job) noexcept override {
        JobPages job_pages = render_job(job);
        if (!job_pages.error.empty()) return {false, job_pages.error};
        const std::size_t before = pages_.size();
        for (auto& page : job_pages.pages) pages_.push_back(std::move(page.bitmap));
        std::vector<const printing::Bitmap*> all;
        for (const auto& page : pages_) all.push_back(&page);
        const auto pdf = printing::pages_pdf(all);
        vpc::Delivery delivery{false, "cairo cannot make the PDF"};
        if (pdf) {
            host::FileWrite written =
                host::replace_file(path_, *pdf, {.follow_link = true, .regular_only = true});
            delivery = {written.written, std::move(written.reason)};
        }
        if (!delivery.delivered) pages_.resize(before);
        return delivery;
    }
    std::string where() const override { return path_; }

private:
    std::string path_;
    std::vector<printing::Bitmap> pages_;
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> pdf_destination(const vpc::PrinterSetting& setting) {
    return std::make_unique<PdfDestination>(setting);
}

}  // namespace printing
