#include <charconv>
#include <filesystem>
#include <string>

#include "printing/destinations/destinations.h"
#include "printing/destinations/page_files.h"
#include "printing/writers/page_files.h"

namespace printing {

namespace {

// The number after printout- in name, or 0 when name is not printout-N.png.
int printout_number(const std::string& name) {
    constexpr std::string_view prefix = "printout-";
    constexpr std::string_view suffix = ".png";
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size())
        return 0;
    int number = 0;
    const char* begin = name.data() + prefix.size();
    const char* end = name.data() + name.size() - suffix.size();
    const auto [stop, status] = std::from_chars(begin, end, number);
    return status == std::errc{} && stop == end && number > 0 ? number : 0;
}

// Each page of each job as DIR/printout-N.png, N going on from the highest already in
// the folder, so that an earlier run's printouts are never written over. The folder must
// exist: a name mistyped should not quietly become a new folder.
class PngDestination final : public vpc::PrinterDestination {
public:
    explicit PngDestination(const vpc::PrinterSetting& setting) : folder_(setting.target) {}

    vpc::Delivery deliver(std::string_view job) noexcept override {
        std::error_code failure;
        if (!std::filesystem::is_directory(folder_, failure))
            return {false, "the folder " + folder_ + " does not exist"};
        JobPages job_pages = render_job(job);
        if (!job_pages.error.empty()) return {false, job_pages.error};
        int next = highest() + 1;
        for (const auto& page : job_pages.pages) {
            const auto png = printing::page_png(page.bitmap);
            if (!png) return {false, "libpng cannot make the picture"};
            std::string reason;
            while (!create_whole(folder_ + "/printout-" + std::to_string(next) + ".png", *png, reason)) {
                if (!reason.empty()) return {false, reason};
                ++next;
            }
            ++next;
        }
        return {true, {}};
    }
    std::string where() const override { return folder_ + "/"; }

private:
    int highest() const {
        int most = 0;
        std::error_code failure;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, failure))
            most = std::max(most, printout_number(entry.path().filename().string()));
        return most;
    }

    std::string folder_;
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> png_destination(const vpc::PrinterSetting& setting) {
    return std::make_unique<PngDestination>(setting);
}

}  // namespace printing
