#include "platform/printer_device.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "host/escaped.h"
#include "host/whole_file.h"
#include "platform/internal/whole_append.h"

namespace vpc {

namespace {

// More reasons than this in one line is a list nobody reads; the first ones say enough.
constexpr std::size_t reasons_in_line = 3;

// The keep file is ours, in the current folder: its name is never followed through a
// planted link, and it gets the same bounded wait as any destination.
constexpr internal::AppendOptions keep_options{false, 10000};

std::string absolute_name(const std::string& path) {
    std::error_code failure;
    const auto absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.string();
}

}  // namespace

std::string printout_note(const PrintOutcome& outcome) {
    const std::string number = std::to_string(outcome.number);
    if (outcome.delivered) return "Printout " + number + " went to " + outcome.where;
    return "Printout " + number + " did not reach " + outcome.where +
           (outcome.kept_in.empty()
                ? " and is lost"
                : "; kept in " + std::filesystem::path(outcome.kept_in).filename().string());
}

void PrintLog::record(const PrintOutcome& outcome) {
    where_ = outcome.where;
    if (outcome.delivered) {
        ++delivered_;
        return;
    }
    ++undelivered_;
    bool known = false;
    for (const auto& reason : reasons_) known = known || reason == outcome.reason;
    if (!known) reasons_.push_back(outcome.reason);
    if (!outcome.kept_in.empty()) kept_in_ = outcome.kept_in;
    if (outcome.kept_in.empty()) {
        ++not_kept_;
        keep_error_ = outcome.keep_error;
    }
}

std::string PrintLog::undelivered_line() const {
    if (undelivered_ == 0) return {};
    const int total = delivered_ + undelivered_;
    std::string line = std::to_string(undelivered_);
    if (total > undelivered_) line += " of " + std::to_string(total);
    line += total == 1 ? " printout" : " printouts";
    line += " did not reach " + where_ + " (";
    for (std::size_t i = 0; i < reasons_.size() && i < reasons_in_line; ++i)
        line += (i > 0 ? "; " : "") + reasons_[i];
    if (reasons_.size() > reasons_in_line) line += "; ...";
    line += ")";
    const int kept = undelivered_ - not_kept_;
    if (kept > 0)
        line += (not_kept_ > 0 ? "; " + std::to_string(kept) + " kept in " : "; kept in ") + kept_in_;
    if (not_kept_ > 0)
        line +=
            "; " + std::to_string(not_kept_) + (not_kept_ == 1 ? " is" : " are") + " lost: " + keep_error_;
    return line;
}

// A printer that goes away (a closed pipe) or a printer file at the size limit must cost
// its job, not the machine: with SIGPIPE and SIGXFSZ ignored, the write fails with EPIPE
// or EFBIG and the job is kept.
PrinterPort::PrinterPort(std::unique_ptr<PrinterDestination> destination, std::string keep_path,
                         Listener listener)
    : destination_(std::move(destination)), listener_(std::move(listener)), keep_path_(std::move(keep_path)) {
    host::ignore_write_signals();
}

PrinterPort::~PrinterPort() { flush(); }

void PrinterPort::write(std::string_view bytes) noexcept {
    held_.append(bytes);
    if (held_.size() >= hold_limit_bytes) flush();
}

// A run that never prints sends nothing and creates no file.
void PrinterPort::flush() noexcept {
    if (held_.empty()) return;
    const std::string job = std::move(held_);
    held_.clear();
    // Every text of an outcome is shown outside the PC's screen (the note, the last
    // line): a setting's, a server's or a command's own bytes go there escaped.
    PrintOutcome outcome;
    outcome.number = log_.delivered() + log_.undelivered() + 1;
    outcome.bytes = job.size();
    outcome.where = host::escaped(destination_->where());
    const Delivery delivery = destination_->deliver(job);
    outcome.delivered = delivery.delivered;
    if (!delivery.delivered) {
        outcome.reason = host::escaped(delivery.reason);
        std::uint64_t ignored = 0;
        const Delivery kept = internal::append_whole(keep_path_, job, keep_options, ignored);
        if (kept.delivered)
            outcome.kept_in = host::escaped(absolute_name(keep_path_));
        else
            outcome.keep_error = host::escaped(kept.reason);
    }
    log_.record(outcome);
    if (listener_) listener_(outcome);
}

}  // namespace vpc
