#pragma once
// filtresp-script --out DIR: the program driven through its one pass without a screen.
// The type-ahead fills the form, F10 plots; each plot is saved as a PNG when the program
// waits on it and F1 prints it, which on a plot is also the key that goes on. Keys go one
// a call, so every screen the program waits on is seen.
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/signal_hold.h"
#include "frontends/script/analysis_output.h"
#include "frontends/script/batch_output.h"
#include "frontends/script/key_script.h"
#include "platform/frontend.h"

namespace frontends::script {

// The run ended without both plots, or an output could not be written.
inline constexpr int batch_failed_status = 4;

class BatchFrontend final : public vpc::Frontend {
public:
    // printer_file: where the machine's printer port writes, split into the two
    // printouts afterwards, and removed however the run ends; keep_file: where the port
    // keeps a printout it could not write there, removed when it kept none.
    // analysis: what to write of the filter read back, gnuplot where --plots finds it.
    // signals: the run's held signals; one that came hands no more keys and stops
    // gnuplot, and the run ends by it once what it wrote is whole and said.
    BatchFrontend(std::vector<Key> type_ahead, std::filesystem::path out_dir,
                  std::filesystem::path printer_file, std::filesystem::path keep_file,
                  AnalysisRequest analysis = {}, std::optional<std::filesystem::path> gnuplot = std::nullopt,
                  frontends::common::SignalHold* signals = nullptr);

    void present(const vpc::Display& display) override;
    bool read_keys(vpc::KeyBytes& keys, int timeout_ms) override;
    void tone(unsigned) override {}
    void pause(unsigned) override {}
    void release(const vpc::RunEnd& end) noexcept override;
    [[noreturn]] void input_ended(const vpc::RunEnd& end) noexcept override;
    void printout(const vpc::PrintOutcome& outcome) noexcept override;

    // After the program returned with status and its printer was flushed: the
    // printouts, response.csv and the analysis. The status to end with; failures are
    // reported.
    int finish(int status) noexcept;

    // The filter the analysis was made of (the one read back from the form, or --exact's),
    // once the plots came.
    const std::optional<analysis::Filter>& analysed() const noexcept { return analysed_; }

private:
    void hand(vpc::KeyBytes& keys, const Key& key);
    // response.csv and the analysis files' bytes, made while the program draws.
    struct Numbers {
        std::string response;
        AnalysisFiles analysis;
    };

    void fail(const std::string& message) noexcept;
    int ending_signal() noexcept { return signals_ != nullptr ? signals_->ending_signal() : 0; }
    void settle() noexcept;
    void begin_numbers(const FormCoefficients& coefficients);
    // A printout's page as files, and the printout they were made from; without one
    // page, why_not is the renderer's error (": ...") or empty.
    struct PageFiles {
        bool one_page = false;
        std::string why_not;
        std::optional<std::string> pdf, png;
        std::string pcl;
    };
    static PageFiles make_pages(std::string_view pcl);
    std::string write_pages(const std::string& stem, const PageFiles& files) const;
    void remove_scratch_files() noexcept;

    std::vector<Key> type_ahead_;
    std::size_t next_key_ = 0;
    std::filesystem::path out_dir_;
    std::filesystem::path printer_file_;
    std::filesystem::path keep_file_;
    AnalysisRequest analysis_;
    std::optional<std::filesystem::path> gnuplot_;
    frontends::common::SignalHold* signals_;
    // The folder's files and their times before the run: those new or changed after it
    // are what the run wrote, however many the folder held already.
    std::map<std::string, std::filesystem::file_time_type> before_;
    const vpc::TextScreen* text_ = nullptr;
    const vpc::Framebuffer* graphics_ = nullptr;

    std::optional<vpc::TextScreen> form_at_f10_;  // the screen met by the last F10 handed
    std::optional<analysis::Filter> analysed_;
    int f10s_of_our_own_ = 0;
    int plots_seen_ = 0;
    std::uintmax_t magnitude_printout_bytes_ = 0;  // the printer file's size when the phase plot came
    std::string failure_;                          // the first failure, reported once
    // Last, so that they are waited for before anything their work reads goes.
    std::future<Numbers> numbers_;
    std::future<PageFiles> magnitude_pages_;         // begun when the phase plot came
    std::vector<std::future<std::string>> pending_;  // outputs under way; each its failure or empty
};

}  // namespace frontends::script
