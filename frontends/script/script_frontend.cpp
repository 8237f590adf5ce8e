#include "frontends/script/script_frontend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "frontends/script/png_image.h"
#include "frontends/script/text_dump.h"
#include "host/fd_io.h"
#include "pictures/text_picture.h"

namespace frontends::script {
namespace {

std::string dump_stem(std::size_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    std::string stem(digits, end);
    if (stem.size() < 4) stem.insert(0, 4 - stem.size(), '0');
    return stem;
}

}  // namespace

ScriptFrontend::ScriptFrontend(std::vector<Key> keys, std::filesystem::path dump_dir, bool text_pictures,
                               frontends::common::SignalHold* signals)
    : keys_(std::move(keys)),
      dump_dir_(std::move(dump_dir)),
      text_pictures_(text_pictures),
      signals_(signals) {
    const std::filesystem::path log = dump_dir_ / "speaker.log";
    // Written a line at a time without a buffer: the machine may end the process
    // without running any destructor. A new file, so that a link planted at the name is
    // removed, never written through.
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    speaker_fd_ = ::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (speaker_fd_ < 0) throw std::runtime_error("cannot write " + log.string());
}

ScriptFrontend::~ScriptFrontend() {
    if (speaker_fd_ >= 0) ::close(speaker_fd_);
}

void ScriptFrontend::present(const vpc::Display& display) {
    text_ = &display.text;
    graphics_ = display.graphics;
}

bool ScriptFrontend::read_keys(vpc::KeyBytes& keys, int /*timeout_ms*/) {
    if (next_key_ == keys_.size() || (signals_ != nullptr && signals_->ending_signal() != 0)) return false;
    // One key a call: each key then has its own dump, the screen it arrived at.
    write_dump(dump_stem(next_key_ + 1));
    const Key& key = keys_[next_key_++];
    keys.insert(keys.end(), key.begin(), key.end());
    return true;
}

void ScriptFrontend::tone(unsigned frequency_hz) { log_speaker("tone ", frequency_hz); }

void ScriptFrontend::pause(unsigned milliseconds) { log_speaker("pause ", milliseconds); }

void ScriptFrontend::release(const vpc::RunEnd& end) noexcept {
    write_dump("final");
    vpc::report_run_end("filtresp-script", end);
    end_if_signalled();
}

void ScriptFrontend::end_if_signalled() noexcept {
    if (signals_ == nullptr) return;
    if (const int signal_number = signals_->ending_signal(); signal_number != 0) {
        std::fflush(stdout);
        host::end_by_signal(signal_number);
    }
}

void ScriptFrontend::input_ended(const vpc::RunEnd& end) noexcept {
    release(end);
    std::fputs("filtresp-script: out of keys while the program waits for one\n", stderr);
    std::exit(out_of_keys_status);
}

void ScriptFrontend::write_final_dump(const vpc::Display& display) noexcept {
    present(display);
    write_dump("final");
}

void ScriptFrontend::write_dump(std::string_view stem) noexcept {
    const vpc::TextScreen blank;
    const vpc::TextScreen& text = text_ ? *text_ : blank;
    const std::filesystem::path base = dump_dir_ / std::string(stem);
    host::FileWrite failed{true, {}};
    const auto keep_first_failure = [&](host::FileWrite written) {
        if (failed && !written) failed = std::move(written);
    };
    keep_first_failure(write_text_dump(std::filesystem::path(base).concat(".txt"), text, graphics_));
    if (graphics_) keep_first_failure(write_png(std::filesystem::path(base).concat(".png"), *graphics_));
    if (!graphics_ && text_pictures_)
        keep_first_failure(
            write_png(std::filesystem::path(base).concat(".text.png"), pictures::text_picture(text)));
    // Once is enough: a full disk would otherwise repeat this for every key.
    if (!failed && !failure_reported_) {
        failure_reported_ = true;
        std::fprintf(stderr, "filtresp-script: %s\n", failed.reason.c_str());
    }
}

void ScriptFrontend::log_speaker(std::string_view event, unsigned value) noexcept {
    char line[32];
    char* end = std::copy(event.begin(), event.end(), line);
    end = std::to_chars(end, line + sizeof line - 1, value).ptr;
    *end++ = '\n';
    host::write_all(speaker_fd_, std::string_view(line, static_cast<std::size_t>(end - line)));
}

}  // namespace frontends::script
