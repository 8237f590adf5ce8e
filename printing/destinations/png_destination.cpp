#include <filesystem>
#include <string>
#include <vector>

#include "printing/destinations/destinations.h"
#include "printing/destinations/page_files.h"
#include "printing/writers/numbered_pages.h"
#include "printing/writers/page_files.h"

namespace printing {

namespace {

// Each page of each job as DIR/printout-N.png, numbered on from those in the folder at
// each job. The folder must exist: a name mistyped should not quietly become a new folder.
class PngDestination final : public vpc::PrinterDestination {
public:
    explicit PngDestination(const vpc::PrinterSetting& setting) : folder_(setting.target) {}

    vpc::Delivery deliver(std::string_view job) noexcept override {
        std::error_code failure;
        if (!std::filesystem::is_directory(folder_, failure))
            return {false, "the folder " + folder_ + " does not exist"};
        JobPages job_pages = render_job(job);
        if (!job_pages.error.empty()) return {false, job_pages.error};
        printing::NumberedPages numbered(folder_);
        if (std::string reason = numbered.scan(); !reason.empty()) return {false, std::move(reason)};
        // The job whole or none of it: the pages it put are taken back when one fails, as
        // the job is kept to be sent again.
        std::vector<std::string> put;
        vpc::Delivery delivery{true, {}};
        for (const auto& page : job_pages.pages) {
            const auto png = printing::page_png(page.bitmap);
            if (!png) {
                delivery = {false, "libpng cannot make the picture"};
                break;
            }
            std::string where;
            host::FileWrite written = numbered.put(*png, where);
            if (!written) {
                delivery = {false, std::move(written.reason)};
                break;
            }
            put.push_back(std::move(where));
        }
        if (!delivery.delivered)
            for (const std::string& path : put) std::filesystem::remove(path, failure);
        return delivery;
    }
    std::string where() const override { return folder_ + "/"; }

private:
    std::string folder_;
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> png_destination(const vpc::PrinterSetting& setting) {
    return std::make_unique<PngDestination>(setting);
}

}  // namespace printing
