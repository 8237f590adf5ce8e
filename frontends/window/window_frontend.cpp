#include "frontends/window/window_frontend.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "analysis/report_html.h"
#include "frontends/common/form_read_back.h"
#include "frontends/window/key_map.h"
#include "host/whole_file.h"
#include "platform/palette.h"

namespace frontends::window {

namespace {

// Runs opener on the file without waiting for the browser it starts: a child that forks
// the opener and ends, so the opener is no child of ours to collect. True when the
// opener could be started.
bool open_with(const std::filesystem::path& opener, const std::filesystem::path& file) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        if (fork() == 0) {
            execl(opener.c_str(), opener.c_str(), file.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr int sample_rate_hz = 48000;
// What the device takes at a time: about 11 ms, the most a tone can start late.
constexpr int device_buffer_samples = 512;
// A tone held while the program waits for keys is kept this far ahead of the device.
constexpr double held_tone_ahead_ms = 40;
constexpr double held_tone_piece_ms = 20;
constexpr int held_tone_wake_ms = 10;
constexpr int printout_note_ms = 5000;
constexpr int audio_idle_close_ms = 5000;
// A blink's cells or a typed key's go inside the request, up to about what a local
// socket takes at once; a bigger picture goes through SDL's shared memory, which is
// not copied.
constexpr std::size_t put_image_bytes_max = 192 * 1024;

// The largest whole multiple of the text picture's 720x540 that the desktop has room
// for, with some left for the window's frame and the desktop's panels.
vpc::PixelSize first_window_size() {
    const vpc::PixelSize unit =
        pictures::monitor_size({pictures::monitor_text_width_px, pictures::monitor_text_height_px});
    SDL_Rect usable{0, 0, 0, 0};
    int scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::max(1, std::min(usable.w / unit.width_px, (usable.h - 64) / unit.height_px));
    return {unit.width_px * scale, unit.height_px * scale};
}

// The libraries SDL tries (Wayland's without a compositor, ALSA's without a sound card)
// write lines of their own to stderr before SDL gets its error back; the user is told
// once, in one line, instead.
class QuietStderr {
public:
    QuietStderr() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() { restore(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    void restore() const {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

private:
    mutable int saved_;
};

// Xlib's own answer to a connection that broke (the X server ended, its socket closed)
// is exit(1), from within whatever call found it: no printout kept, no last line, the
// wrong status. Told here instead, the run ends as a hang-up does, through its one path,
// from right here: returning into SDL would leave it waiting on a dead connection, and
// waking it would write to SDL's second connection, whose own end is Xlib's exit(1).
// Both of Xlib's hooks are needed: its default report of the error exits as well, before
// the per-display one is reached.
void on_display_lost(Display*, void* window) { static_cast<WindowFrontend*>(window)->display_lost(); }
int report_nothing(Display*) { return 0; }

}  // namespace

WindowFrontend::WindowFrontend(SignalWatch& signals) : signals_(signals) {
    // Ctrl-C in the window is a key; the signals from outside are the watch's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietStderr quiet_video;
    const int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    quiet_video.restore();
    if (started != 0) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    // Without a display SDL falls back to drawing in memory, and the program would run
    // where nobody sees it. Only a caller who asks for such a driver gets one.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
        SDL_Quit();
        throw std::runtime_error("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)");
    }
    // On X (and in memory), the window's own pixels (a shared memory image), not a
    // texture drawn by a 3D renderer: exact pixels, a blink sends a cell, and no renderer
    // threads spin up. Elsewhere (Wayland) SDL has only the texture, and gets to choose.
    if (driver == "x11" || driver == "offscreen") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const vpc::PixelSize size = first_window_size();
    window_ = SDL_CreateWindow("filtresp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width_px,
                               size.height_px, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        const std::string error = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("cannot open a window: " + error);
    }
    if (driver == "x11") {
        SDL_SysWMinfo system{};
        SDL_VERSION(&system.version);
        if (SDL_GetWindowWMInfo(window_, &system) == SDL_TRUE && system.subsystem == SDL_SYSWM_X11) {
            XSetIOErrorHandler(report_nothing);
            XSetIOErrorExitHandler(system.info.x11.display, on_display_lost, this);
        }
        x_connection_ = XConnection::of(window_);
    }
    SDL_SetWindowMinimumSize(window_, 160, 120);
    SDL_StartTextInput();
    started_ = std::chrono::steady_clock::now();

    redraw();
}

WindowFrontend::~WindowFrontend() { release(); }

// Once the first screen is up, not before: opening the audio device takes longer than
// drawing the form.
void WindowFrontend::probe_audio() {
    if (audio_probed_) return;
    audio_probed_ = true;
    std::string no_sound;
    const QuietStderr quiet;
    if (!open_audio()) {
        no_sound = SDL_GetError();
    } else {
        speaker_.emplace(sample_rate_hz);
        silent_since_ms_ = now_ms();
    }
    quiet.restore();
    if (!no_sound.empty())
        std::fprintf(stderr, "filtresp-window: no audio device (%s): the speaker is silent\n",
                     no_sound.c_str());
}

// The audio subsystem is up only while the device is open: once up, some drivers keep
// a thread of their own waking the process (ALSA looks for new devices ten times a
// second) though nothing plays.
bool WindowFrontend::open_audio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = sample_rate_hz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = device_buffer_samples;
    // SDL converts to whatever the device takes, so the stream is always this.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (audio_ == 0) {
        const std::string error = SDL_GetError();  // for the caller, whatever quitting says
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", error.c_str());
        return false;
    }
    SDL_PauseAudioDevice(audio_, 0);
    return true;
}

// An open audio device wakes SDL's thread for every buffer, sound or silence, so the
// device is open only while the speaker has something to play and a while after.
void WindowFrontend::close_audio_when_silent() {
    if (audio_ == 0) return;
    if (tone_hz_ > 0 || SDL_GetQueuedAudioSize(audio_) > 0) {
        silent_since_ms_ = now_ms();
        return;
    }
    if (now_ms() - silent_since_ms_ < audio_idle_close_ms) return;
    SDL_CloseAudioDevice(audio_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_ = 0;
}

void WindowFrontend::wake_from_signal() noexcept {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

// Whole milliseconds since the window opened, never ahead of the clock a timed poll
// counts on: a wait to the next blink wakes when the blink is due, not a moment before.
// (SDL's count of milliseconds is sometimes read up to one ahead.)
std::int64_t WindowFrontend::now_ms() const noexcept {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_)
        .count();
}

void WindowFrontend::display_lost() noexcept {
    display_lost_ = true;
    ending_signal_ = SIGHUP;
    if (end_run_) end_run_();
    SignalWatch::end_by(SIGHUP);
}

void WindowFrontend::present(const vpc::Display& display) {
    if (display_lost_) return;
    const bool was_text = text_ != nullptr && graphics_ == nullptr;
    text_ = &display.text;
    graphics_ = display.graphics;
    if (graphics_ != nullptr) {
        // The plots start: the last text screen shown is the form their F10 left, and its
        // fields are the filter they show.
        if (was_text && last_text_) plotted_ = common::filter_of(common::read_back(*last_text_));
        if (was_text && !report_file_.empty()) show_title("filtresp");
        redraw();
        return;
    }
    last_text_ = display.text;
    if (!was_text && !report_file_.empty()) show_title("filtresp - F12: the analysis of the last plots");
    blinking_ = pictures::blinking_of(display.text);
    if (was_text) {
        // The blink first, so that the cells drawn next are drawn in the phase of now.
        update_blink();
        if (show_changed_cells()) {
            shown_text_ = display.text;
            return;
        }
    }
    phase_ = pictures::blink_phase_at(now_ms());
    text_picture_ = pictures::monitor_text_picture(display.text, phase_);
    redraw();
    shown_text_ = display.text;
}

// A key typed on the form changes a cell or two and moves the cursor: only those cells
// are drawn and sent. False when so much changed that the whole picture is cheaper.
bool WindowFrontend::show_changed_cells() {
    if (canvas_ == nullptr || !prepare_output() ||
        !(scaler_.source() ==
          vpc::PixelSize{pictures::monitor_text_width_px, pictures::monitor_text_height_px}))
        return false;
    std::vector<std::pair<int, int>> cells;
    for (int row = 1; row <= vpc::text_rows; ++row)
        for (int column = 1; column <= vpc::text_columns; ++column)
            if (!(text_->at(column, row) == shown_text_.at(column, row))) cells.emplace_back(column, row);
    if (cells.size() > 200) return false;
    const bool cursor_changed = text_->cursor_column != shown_text_.cursor_column ||
                                text_->cursor_row != shown_text_.cursor_row ||
                                text_->cursor_shape != shown_text_.cursor_shape;
    const auto on_screen = [](int column, int row) {
        return column >= 1 && column <= vpc::text_columns && row >= 1 && row <= vpc::text_rows;
    };
    if (cursor_changed) {
        if (on_screen(shown_text_.cursor_column, shown_text_.cursor_row))
            cells.emplace_back(shown_text_.cursor_column, shown_text_.cursor_row);
        if (on_screen(text_->cursor_column, text_->cursor_row))
            cells.emplace_back(text_->cursor_column, text_->cursor_row);
    }
    auto* pixels = static_cast<std::uint32_t*>(canvas_->pixels);
    const int stride_px = canvas_->pitch / 4;
    int left = canvas_->w, top = canvas_->h, right = 0, bottom = 0;
    for (const auto& [column, row] : cells) {
        pictures::draw_monitor_cell(text_picture_, *text_, column, row, phase_);
        const pictures::SourceRect cell{
            (column - 1) * pictures::monitor_cell_width_px, (row - 1) * pictures::monitor_cell_height_px,
            column * pictures::monitor_cell_width_px, row * pictures::monitor_cell_height_px};
        const pictures::PictureRect painted = scaler_.paint(text_picture_, cell, pixels, stride_px, colours_);
        if (painted.width_px <= 0) continue;
        left = std::min(left, painted.x_px);
        top = std::min(top, painted.y_px);
        right = std::max(right, painted.x_px + painted.width_px);
        bottom = std::max(bottom, painted.y_px + painted.height_px);
    }
    if (right > left && bottom > top) show({left, top, right - left, bottom - top});
    return true;
}

bool WindowFrontend::prepare_output() {
    if (window_ == nullptr) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    if (canvas_ == nullptr || canvas_->w != surface->w || canvas_->h != surface->h) {
        if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (canvas_ == nullptr) return false;
        for (std::size_t i = 0; i < colours_.size(); ++i)
            colours_[i] =
                SDL_MapRGB(canvas_->format, vpc::palette[i].r, vpc::palette[i].g, vpc::palette[i].b);
    }
    const vpc::PixelSize output{canvas_->w, canvas_->h};
    const vpc::PixelSize source =
        graphics_ != nullptr
            ? vpc::PixelSize{graphics_->width_px, graphics_->height_px}
            : vpc::PixelSize{pictures::monitor_text_width_px, pictures::monitor_text_height_px};
    if (!(scaler_.output() == output) || !(scaler_.source() == source))
        scaler_ = pictures::MonitorScaler(source, output);
    return true;
}

void WindowFrontend::redraw() {
    if (!prepare_output()) return;
    auto* pixels = static_cast<std::uint32_t*>(canvas_->pixels);
    const int stride_px = canvas_->pitch / 4;
    if (graphics_ != nullptr)
        scaler_.paint(*graphics_, pixels, stride_px, colours_);
    else if (text_ != nullptr)
        scaler_.paint(text_picture_, pixels, stride_px, colours_);
    else
        SDL_FillRect(canvas_, nullptr, colours_[0]);
    show({0, 0, canvas_->w, canvas_->h});
}

void WindowFrontend::show(const pictures::PictureRect& changed) {
    show(std::vector<pictures::PictureRect>{changed});
}

void WindowFrontend::show(const std::vector<pictures::PictureRect>& changed) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || canvas_ == nullptr) return;
    std::vector<SDL_Rect> rects;
    std::size_t bytes = 0;
    for (const pictures::PictureRect& place : changed) {
        if (place.width_px <= 0 || place.height_px <= 0) continue;
        const SDL_Rect rect{place.x_px, place.y_px, place.width_px, place.height_px};
        SDL_Rect target = rect;
        SDL_BlitSurface(canvas_, &rect, surface, &target);
        rects.push_back(rect);
        bytes += static_cast<std::size_t>(rect.w) * static_cast<std::size_t>(rect.h) *
                 surface->format->BytesPerPixel;
    }
    if (rects.empty()) return;
    if (x_connection_ && bytes <= put_image_bytes_max && x_connection_->put(*surface, rects)) return;
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

// Only the cursor's cell and the blinking characters are drawn again, so a blink costs
// a few cells' pixels, not a frame.
void WindowFrontend::update_blink() {
    if (graphics_ != nullptr || text_ == nullptr || canvas_ == nullptr) return;
    const pictures::BlinkPhase now = pictures::blink_phase_at(now_ms());
    if (now == phase_) return;
    const pictures::BlinkPhase was = phase_;
    phase_ = now;
    if (!prepare_output()) return;
    auto* pixels = static_cast<std::uint32_t*>(canvas_->pixels);
    const int stride_px = canvas_->pitch / 4;
    // Sent together: the cursor and the blinking characters change at the same moment.
    std::vector<pictures::PictureRect> changed;
    const auto redraw_cell = [&](int column, int row) {
        pictures::draw_monitor_cell(text_picture_, *text_, column, row, phase_);
        const pictures::SourceRect cell{
            (column - 1) * pictures::monitor_cell_width_px, (row - 1) * pictures::monitor_cell_height_px,
            column * pictures::monitor_cell_width_px, row * pictures::monitor_cell_height_px};
        changed.push_back(scaler_.paint(text_picture_, cell, pixels, stride_px, colours_));
    };
    if (was.characters_on != now.characters_on && blinking_.characters) {
        for (int row = 1; row <= vpc::text_rows; ++row)
            for (int column = 1; column <= vpc::text_columns; ++column)
                if ((text_->at(column, row).attr & 0x80) != 0) redraw_cell(column, row);
    }
    if (was.cursor_on != now.cursor_on && blinking_.cursor && text_->cursor_column >= 1 &&
        text_->cursor_column <= vpc::text_columns && text_->cursor_row >= 1 &&
        text_->cursor_row <= vpc::text_rows)
        redraw_cell(text_->cursor_column, text_->cursor_row);
    show(changed);
}

std::int64_t WindowFrontend::next_wake_ms() const noexcept {
    std::int64_t wake = -1;
    if (graphics_ == nullptr && text_ != nullptr) {
        wake = pictures::next_blink_change_ms(now_ms(), blinking_);
    }
    if (tone_hz_ > 0 && speaker_) {
        const std::int64_t feed = now_ms() + held_tone_wake_ms;
        wake = wake < 0 ? feed : std::min(wake, feed);
    }
    if (title_reset_ms_ >= 0) wake = wake < 0 ? title_reset_ms_ : std::min(wake, title_reset_ms_);
    if (audio_ != 0) {
        // Queued samples keep it open; look again when they may have played.
        const std::int64_t close_at = std::max(silent_since_ms_ + audio_idle_close_ms, now_ms() + 100);
        wake = wake < 0 ? close_at : std::min(wake, close_at);
    }
    return wake;
}

// deadline_ms < 0: no time limit, asleep until an event or a timer of the window's own.
bool WindowFrontend::wait(std::int64_t deadline_ms, Until until) {
    probe_audio();
    for (;;) {
        if (ending_signal_ == 0) ending_signal_ = signals_.signal_number();
        if (ending_signal_ != 0) return false;
        if (until == Until::key && !held_.empty()) return true;
        update_blink();
        if (until == Until::key) keep_tone_fed();
        close_audio_when_silent();
        const std::int64_t now = now_ms();
        if (title_reset_ms_ >= 0 && now >= title_reset_ms_) {
            title_reset_ms_ = -1;
            if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
        }
        if (deadline_ms >= 0 && now >= deadline_ms) return true;
        std::int64_t wake = deadline_ms;
        if (const std::int64_t next = next_wake_ms(); next >= 0)
            wake = wake < 0 ? next : std::min(wake, next);
        const int timeout_ms = wake < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(wake - now, 1));
        SDL_Event event;
        if (x_connection_) {
            bool got = false;
            while (SDL_PollEvent(&event) != 0) {
                handle(event);
                got = true;
            }
            if (!got) x_connection_->wait(timeout_ms, signals_.wake_fd());
            continue;
        }
        const int got = timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
        if (got != 0) {
            handle(event);
            while (SDL_PollEvent(&event) != 0) handle(event);
        }
    }
}

void WindowFrontend::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: ending_signal_ = SIGHUP; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: ending_signal_ = SIGHUP; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: redraw(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    if (window_ != nullptr) SDL_UpdateWindowSurface(window_);
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            const KeyResult result =
                map_key_press(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod);
            suppress_text_ = result.action == KeyAction::bytes ||
                             result.action == KeyAction::toggle_fullscreen ||
                             result.action == KeyAction::open_report;
            if (result.action == KeyAction::bytes) accept(result.bytes);
            if (result.action == KeyAction::toggle_fullscreen && event.key.repeat == 0) toggle_fullscreen();
            if (result.action == KeyAction::open_report && event.key.repeat == 0) open_report();
            break;
        }
        case SDL_KEYUP: suppress_text_ = false; break;
        case SDL_TEXTINPUT:
            if (!suppress_text_) accept(map_text(event.text.text));
            break;
        default: break;
    }
}

void WindowFrontend::accept(const std::vector<std::uint8_t>& bytes) {
    held_.insert(held_.end(), bytes.begin(), bytes.end());
}

void WindowFrontend::offer_report(std::filesystem::path report_file,
                                  std::optional<std::filesystem::path> opener) {
    report_file_ = std::move(report_file);
    opener_ = std::move(opener);
}

void WindowFrontend::show_title(const std::string& title) {
    base_title_ = title;
    title_ = printouts_.empty()    ? title
             : title == "filtresp" ? "filtresp - printouts to " + printouts_
                                   : title + "; printouts to " + printouts_;
    if (window_ != nullptr && !display_lost_ && title_reset_ms_ < 0 && !note_stays_)
        SDL_SetWindowTitle(window_, title_.c_str());
}

// The report is written whole where the user's cache is, then handed to the desktop's
// browser through xdg-open, which is not waited for past its own start of the browser.
void WindowFrontend::open_report() {
    if (report_file_.empty() || window_ == nullptr || display_lost_) return;
    std::string note;
    if (!plotted_) {
        note = "F12: no plots yet, nothing to analyse (F10 first)";
    } else {
        std::error_code ignored;
        std::filesystem::create_directories(report_file_.parent_path(), ignored);
        const analysis::Report report = analysis::make_report(*plotted_, {});
        const host::FileWrite written =
            host::replace_file(report_file_, analysis::report_html(report, "the filter of the last plots"));
        if (!written) {
            note = "F12: " + written.reason;
        } else if (!opener_ || !open_with(*opener_, report_file_)) {
            note = "the analysis is in " + report_file_.string();
        } else {
            note = "the analysis opens in your browser: " + report_file_.string();
        }
    }
    SDL_SetWindowTitle(window_, ("filtresp - " + note).c_str());
    title_reset_ms_ = now_ms() + printout_note_ms;
    note_stays_ = false;
}

void WindowFrontend::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw();
}

bool WindowFrontend::read_keys(vpc::KeyBytes& keys, int timeout_ms) {
    const std::int64_t deadline =
        timeout_ms == until_something_happens ? -1 : now_ms() + std::max(timeout_ms, 0);
    if (!wait(deadline, Until::key)) return false;
    keys.insert(keys.end(), held_.begin(), held_.end());
    held_.clear();
    return true;
}

// A tone the program times is rendered whole, to the sample, before the wait: the
// device plays it while delay counts real time, and keys typed meanwhile are kept.
void WindowFrontend::pause(unsigned milliseconds) {
    probe_audio();
    if (tone_hz_ > 0 && speaker_) queue_samples(speaker_->tone(tone_hz_, milliseconds, /*fade_out=*/true));
    wait(now_ms() + milliseconds, Until::deadline);
}

void WindowFrontend::tone(unsigned frequency_hz) {
    if (frequency_hz == 0 && speaker_) queue_samples(speaker_->stop());
    tone_hz_ = frequency_hz;
}

void WindowFrontend::keep_tone_fed() {
    if (tone_hz_ == 0 || !speaker_) return;
    const double queued_ms =
        audio_ == 0 ? 0.0 : SDL_GetQueuedAudioSize(audio_) / 2.0 * 1000.0 / sample_rate_hz;
    if (queued_ms < held_tone_ahead_ms - held_tone_piece_ms)
        queue_samples(speaker_->tone(tone_hz_, held_tone_piece_ms, /*fade_out=*/false));
}

void WindowFrontend::queue_samples(const std::vector<std::int16_t>& samples) {
    if (!speaker_ || samples.empty()) return;
    if (audio_ == 0) {
        const QuietStderr quiet;
        if (!open_audio()) return;
    }
    silent_since_ms_ = now_ms();
    SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof samples[0]));
}

void WindowFrontend::printout(const vpc::PrintOutcome& outcome) noexcept {
    if (window_ == nullptr) return;
    SDL_SetWindowTitle(window_, ("filtresp - " + vpc::printout_note(outcome)).c_str());
    title_reset_ms_ = outcome.delivered ? now_ms() + printout_note_ms : -1;
    note_stays_ = !outcome.delivered;
}

void WindowFrontend::say_where_printouts_go(const std::string& where) {
    printouts_ = where;
    show_title(base_title_);
}

void WindowFrontend::release() noexcept {
    if (closed_) return;
    closed_ = true;
    // Without its X server SDL has nothing to close: the process is about to end.
    if (display_lost_) return;
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (canvas_ != nullptr) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    if (x_connection_) x_connection_->release();
    x_connection_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_Quit();
}

void WindowFrontend::release(const vpc::RunEnd& end) noexcept {
    release();
    vpc::report_run_end("filtresp-window", end);
}

void WindowFrontend::input_ended(const vpc::RunEnd& end) noexcept {
    release(end);
    SignalWatch::end_by(ending_signal_ != 0 ? ending_signal_ : SIGHUP);
}

}  // namespace frontends::window
