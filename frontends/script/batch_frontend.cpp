#include "frontends/script/batch_frontend.h"
#include "platform/pc_keys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "frontends/script/png_image.h"
#include "frontends/script/soon.h"
#include "host/whole_file.h"
#include "printing/paper/printout.h"
#include "printing/writers/page_files.h"

namespace frontends::script {
namespace {

constexpr std::uint8_t f10_scan_code = vpc::scan_codes(vpc::PcKey::f10).plain;
constexpr std::uint8_t f1_scan_code = vpc::scan_codes(vpc::PcKey::f1).plain;
constexpr std::uint8_t enter_key = 13;

// A help screen left open by the type-ahead takes one F10 to close; more than a few
// and the keys keep the program from its plots.
constexpr int max_f10s_of_our_own = 3;

bool starts_with(const vpc::TextScreen& screen, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (screen.at(static_cast<int>(i) + 1, 1).ch != static_cast<std::uint8_t>(text[i])) return false;
    return true;
}

std::string row_text(const vpc::TextScreen& screen, int row) {
    std::string text;
    for (int column = 1; column <= vpc::text_columns; ++column) {
        const std::uint8_t ch = screen.at(column, row).ch;
        text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : ' ';
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::map<std::string, std::filesystem::file_time_type> files_in(const std::filesystem::path& dir) {
    std::map<std::string, std::filesystem::file_time_type> files;
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(dir, failure)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored))
            files[entry.path().filename().string()] = entry.last_write_time(ignored);
    }
    return files;
}

}  // namespace

BatchFrontend::BatchFrontend(std::vector<Key> type_ahead, std::filesystem::path out_dir,
                             std::filesystem::path printer_file, std::filesystem::path keep_file,
                             AnalysisRequest analysis, std::optional<std::filesystem::path> gnuplot,
                             frontends::common::SignalHold* signals)
    : type_ahead_(std::move(type_ahead)),
      out_dir_(std::move(out_dir)),
      printer_file_(std::move(printer_file)),
      keep_file_(std::move(keep_file)),
      analysis_(analysis),
      gnuplot_(std::move(gnuplot)),
      signals_(signals),
      before_(files_in(out_dir_)) {
    // The PDFs' library loads while the program starts and draws.
    pending_.push_back(soon([] {
        printing::load_pdf_library();
        return std::string();
    }));
}

void BatchFrontend::present(const vpc::Display& display) {
    text_ = &display.text;
    graphics_ = display.graphics;
}

void BatchFrontend::hand(vpc::KeyBytes& keys, const Key& key) {
    if (key == Key{0, f10_scan_code} && text_ != nullptr) form_at_f10_ = *text_;
    keys.insert(keys.end(), key.begin(), key.end());
}

bool BatchFrontend::read_keys(vpc::KeyBytes& keys, int /*timeout_ms*/) {
    if (const int signal_number = ending_signal(); signal_number != 0) {
        fail("the run was ended (" + frontends::common::signal_name(signal_number) + ") before its plots");
        return false;
    }
    if (graphics_ != nullptr) {
        ++plots_seen_;
        const char* const name = plots_seen_ == 1 ? "magnitude.png" : "phase.png";
        if (plots_seen_ > 2) {
            fail("the program waits on a third graphics screen");
            return false;
        }
        if (plots_seen_ == 2) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(printer_file_, ec);
            magnitude_printout_bytes_ = ec ? 0 : size;
            // The magnitude printout is whole in the printer file: its pages are made
            // while the program prints the phase plot.
            magnitude_pages_ = soon([this, size = magnitude_printout_bytes_] {
                std::string pcl;
                if (std::ifstream in(printer_file_, std::ios::binary); in) {
                    pcl.resize(size);
                    in.read(pcl.data(), static_cast<std::streamsize>(size));
                    pcl.resize(static_cast<std::size_t>(in.gcount()));
                }
                PageFiles pages = make_pages(pcl);
                pages.pcl = std::move(pcl);
                return pages;
            });
        }
        if (plots_seen_ == 1 && form_at_f10_) begin_numbers(read_back(*form_at_f10_));
        // The picture is encoded and put on the disk while the program goes on.
        auto picture = std::make_shared<const vpc::Framebuffer>(*graphics_);
        pending_.push_back(soon([this, picture, name]() -> std::string {
            if (const std::optional<std::string> png = png_of(*picture))
                return put_output(out_dir_, name, *png);
            return std::string("the plot cannot be saved as ") + name + ": it is no 16-colour screen";
        }));
        hand(keys, Key{0, f1_scan_code});
        return true;
    }
    if (plots_seen_ > 0) {
        fail("the program waits for a key after its plots");
        return false;
    }
    if (next_key_ < type_ahead_.size()) {
        hand(keys, type_ahead_[next_key_++]);
        return true;
    }
    if (text_ != nullptr && starts_with(*text_, "Graphics error")) {
        // The program says why and waits for a key to halt; it ends with its own status.
        fail(row_text(*text_, 1));
        keys.push_back(enter_key);
        return true;
    }
    if (f10s_of_our_own_ == max_f10s_of_our_own) {
        fail("F10 does not lead from the form to the plots: see what the keys typed");
        return false;
    }
    ++f10s_of_our_own_;
    hand(keys, Key{0, f10_scan_code});
    return true;
}

void BatchFrontend::release(const vpc::RunEnd& end) noexcept {
    if (plots_seen_ < 2) fail("the program ended before its plots");
    input_ended(end);
}

// The batch says one thing, what went wrong; its printouts are files in its own folder.
void BatchFrontend::input_ended(const vpc::RunEnd& /*end*/) noexcept {
    settle();
    if (numbers_.valid()) numbers_.wait();
    if (magnitude_pages_.valid()) magnitude_pages_.wait();
    remove_scratch_files();
    std::fprintf(stderr, "filtresp-script: %s\n", failure_.c_str());
    if (const int signal_number = ending_signal(); signal_number != 0) host::end_by_signal(signal_number);
    std::exit(batch_failed_status);
}

// A printout the output folder did not take (a full disk) would leave the printer file
// short or empty, and its split would be blamed for it.
void BatchFrontend::printout(const vpc::PrintOutcome& outcome) noexcept {
    if (!outcome.delivered) fail("the printout was not written: " + outcome.reason);
}

void BatchFrontend::remove_scratch_files() noexcept {
    std::error_code ignored;
    std::filesystem::remove(printer_file_, ignored);
    if (std::filesystem::file_size(keep_file_, ignored) == 0) std::filesystem::remove(keep_file_, ignored);
}

// The failures of the work under way, in the order it was begun: the same first failure
// as when each output was written before the next was begun.
void BatchFrontend::settle() noexcept {
    for (auto& work : pending_) {
        std::string reason;
        try {
            reason = work.get();
        } catch (const std::exception& e) {
            reason = e.what();
        }
        if (failure_.empty()) failure_ = std::move(reason);
    }
    pending_.clear();
}

void BatchFrontend::fail(const std::string& message) noexcept {
    settle();
    if (failure_.empty()) failure_ = message;
}

void BatchFrontend::begin_numbers(const FormCoefficients& coefficients) {
    analysed_ = analysis_.exact ? *analysis_.exact : frontends::common::filter_of(coefficients);
    numbers_ = soon([this, coefficients] {
        std::optional<FormCoefficients> exact;
        if (analysis_.exact) {
            exact.emplace();
            std::copy_n(analysis_.exact->numerator.begin(), analysis_.exact->numerator.size(), exact->A);
            std::copy_n(analysis_.exact->denominator.begin(), analysis_.exact->denominator.size(), exact->B);
        }
        Numbers numbers;
        numbers.response = response_csv(coefficients, exact ? &*exact : nullptr);
        const analysis::Filter filter{{coefficients.A, coefficients.A + 11},
                                      {coefficients.B, coefficients.B + 11}};
        numbers.analysis = analysis_files(filter, analysis_);
        return numbers;
    });
}

// The printout as the paper shows it: one page, as a PDF and as a PNG at the printer's
// resolution, the two made at once.
BatchFrontend::PageFiles BatchFrontend::make_pages(std::string_view pcl) {
    PageFiles files;
    const printing::Rendered rendered = printing::render(pcl);
    if (!rendered.ok() || rendered.pages.size() != 1) {
        files.why_not = rendered.ok() ? std::string() : ": " + rendered.error;
        return files;
    }
    files.one_page = true;
    const printing::Bitmap& page = rendered.pages.front().bitmap;
    auto pdf = soon([&page] { return printing::pages_pdf({&page}); });
    files.png = printing::page_png(page);
    files.pdf = pdf.get();
    return files;
}

// Empty, or the first failure.
std::string BatchFrontend::write_pages(const std::string& stem, const PageFiles& files) const {
    if (!files.one_page) return stem + ".pcl is not the one page a printout is" + files.why_not;
    std::string failure = files.pdf ? put_output(out_dir_, stem + ".pdf", *files.pdf)
                                    : stem + ".pdf cannot be made: cairo refused the page";
    std::string png_failure = files.png ? put_output(out_dir_, stem + ".png", *files.png)
                                        : stem + ".png cannot be made: libpng refused the page";
    return failure.empty() ? png_failure : failure;
}

int BatchFrontend::finish(int status) noexcept {
    // Outside the try: the work under way reads them until it is settled.
    std::string printed;
    Numbers numbers;
    try {
        if (failure_.empty() && plots_seen_ < 2) fail("the program ended before its plots");
        if (std::ifstream in(printer_file_, std::ios::binary); in)
            printed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        remove_scratch_files();
        if (failure_.empty()) {
            const std::size_t split = std::min<std::size_t>(magnitude_printout_bytes_, printed.size());
            const std::string_view all(printed);
            const std::pair<const char*, std::string_view> outputs[] = {
                {"printout-magnitude.pcl", all.substr(0, split)},
                {"printout-phase.pcl", all.substr(split)},
            };
            // Named copies, not structured bindings: clang 14 (the fuzzers') cannot capture those.
            for (const auto& output : outputs) {
                const auto& name = output.first;
                const auto& bytes = output.second;
                const bool magnitude = bytes.data() == all.data();
                pending_.push_back(soon([this, name, bytes] { return put_output(out_dir_, name, bytes); }));
                pending_.push_back(soon([this, name, bytes, magnitude] {
                    PageFiles pages;
                    if (magnitude && magnitude_pages_.valid()) pages = magnitude_pages_.get();
                    // Made before from what the printer file held then, which is what it holds now.
                    if (pages.pcl != bytes) pages = make_pages(bytes);
                    return write_pages(std::filesystem::path(name).stem().string(), pages);
                }));
            }
            // numbers_ was begun: the plots came after an F10.
            numbers = numbers_.get();
            pending_.push_back(
                soon([this, &numbers] { return put_output(out_dir_, "response.csv", numbers.response); }));
            const AnalysisWritten written =
                write_analysis(out_dir_, numbers.analysis, analysis_, gnuplot_,
                               signals_ != nullptr ? signals_->interruption() : host::Interruption{});
            settle();
            if (!written.failure.empty()) fail(written.failure);
            if (!written.notice.empty())
                std::fprintf(stderr, "filtresp-script: %s\n", written.notice.c_str());
        }
    } catch (const std::exception& e) {
        fail(e.what());
    }
    settle();
    remove_scratch_files();
    if (failure_.empty()) {
        // One line a person at a terminal reads to know where to look; scripts pass --quiet.
        if (status == 0 && !analysis_.quiet) {
            std::size_t written = 0;
            for (const auto& [name, time] : files_in(out_dir_)) {
                const auto earlier = before_.find(name);
                if (earlier == before_.end() || earlier->second != time) ++written;
            }
            std::error_code ignored;
            const std::filesystem::path where = std::filesystem::absolute(out_dir_, ignored);
            std::printf("filtresp-script: %zu files written in %s\n", written, where.string().c_str());
        }
    } else {
        std::fprintf(stderr, "filtresp-script: %s\n", failure_.c_str());
    }
    if (const int signal_number = ending_signal(); signal_number != 0) {
        std::fflush(stdout);
        host::end_by_signal(signal_number);
    }
    if (failure_.empty()) return status;
    return status != 0 ? status : batch_failed_status;
}

}  // namespace frontends::script
