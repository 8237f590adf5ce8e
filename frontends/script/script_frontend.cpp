#include "frontends/script/script_frontend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "frontends/script/png_image.h"
#include "frontends/script/soon.h"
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

bool is_dump_name(const std::filesystem::path& name) {
    std::string stem = name.stem().string();
    const std::string extension = name.extension().string();
    if (extension == ".png" && stem.ends_with(".text")) stem.resize(stem.size() - 5);
    if (extension != ".txt" && extension != ".png") return false;
    if (stem == "final") return true;
    return !stem.empty() && stem.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// A display as its dumps show it, copied when the first of them was asked for.
struct ScriptFrontend::Screen {
    vpc::TextScreen text;
    bool graphics = false;
    vpc::Framebuffer graphics_size;       // the size the text dump names, no pixels
    std::optional<PackedPicture> pixels;  // of the graphics; empty: not 16 colours
    // The graphics, or with text pictures the text screen drawn, as a PNG: deflated on a
    // thread of its own from the copies above (declared after them, so that its end is
    // waited for before they go), taken by the first dump that writes it.
    std::future<std::optional<std::string>> picture;
    bool has_picture = false;
    // The writes' own, in their order.
    std::optional<std::string> png;
    bool png_taken = false;
};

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
    writes_.finish();
    if (speaker_fd_ >= 0) ::close(speaker_fd_);
}

void ScriptFrontend::present(const vpc::Display& display) {
    text_ = &display.text;
    graphics_ = display.graphics;
    shown_ = {true, display.text_version, display.graphics_version, display.graphics != nullptr};
}

void ScriptFrontend::remove_old_dumps() {
    writes_.put([dir = dump_dir_] {
        std::error_code failure;
        std::error_code ignored;
        // increment(failure), not ++, which throws when the folder fails to read on.
        for (std::filesystem::directory_iterator entry(dir, failure);
             !failure && entry != std::filesystem::directory_iterator(); entry.increment(failure))
            if (entry->is_regular_file(ignored) && is_dump_name(entry->path().filename()))
                std::filesystem::remove(entry->path(), ignored);
    });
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
    writes_.finish();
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
    writes_.finish();
}

void ScriptFrontend::write_dump(std::string_view stem) noexcept {
    std::shared_ptr<Screen> screen = screen_now();
    std::filesystem::path base = dump_dir_ / std::string(stem);
    writes_.put([this, screen = std::move(screen), base = std::move(base)] { put_in_place(*screen, base); });
}

// A display unchanged since the last dump (no present() between) is the same copy, its
// picture deflated once.
std::shared_ptr<ScriptFrontend::Screen> ScriptFrontend::screen_now() {
    if (last_screen_ && shown_ == last_shown_) return last_screen_;
    auto screen = std::make_shared<Screen>();
    if (text_) screen->text = *text_;
    if (graphics_) {
        screen->graphics = true;
        screen->graphics_size.width_px = graphics_->width_px;
        screen->graphics_size.height_px = graphics_->height_px;
        screen->pixels = packed_of(*graphics_);
    }
    if (graphics_ || text_pictures_) {
        // The screen outlives the deflating: its destructor waits for it.
        const Screen* copied = screen.get();
        screen->picture = with_signals_held([copied] {
            return soon([copied]() -> std::optional<std::string> {
                if (!copied->graphics) return png_of(pictures::text_picture(copied->text));
                if (!copied->pixels) return std::nullopt;
                return png_of(*copied->pixels);
            });
        });
        screen->has_picture = true;
    }
    last_screen_ = screen;
    last_shown_ = shown_;
    return screen;
}

void ScriptFrontend::put_in_place(Screen& screen, const std::filesystem::path& base) noexcept {
    host::FileWrite failed{true, {}};
    const auto keep_first_failure = [&](host::FileWrite written) {
        if (failed && !written) failed = std::move(written);
    };
    keep_first_failure(write_text_dump(std::filesystem::path(base).concat(".txt"), screen.text,
                                       screen.graphics ? &screen.graphics_size : nullptr));
    if (screen.has_picture) {
        if (!screen.png_taken) {
            screen.png = screen.picture.get();
            screen.png_taken = true;
        }
        keep_first_failure(write_png(
            std::filesystem::path(base).concat(screen.graphics ? ".png" : ".text.png"), screen.png));
    }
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
