#pragma once
// The virtual PC in a window of its own (SDL2): the monitor's picture at 4:3 with the
// adapter's blink, the keyboard through SDL's key and text events, the speaker as a
// square wave on the audio device.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/filter.h"
#include "frontends/window/signal_watch.h"
#include "frontends/window/speaker_stream.h"
#include "frontends/window/x_connection.h"
#include "pictures/monitor.h"
#include "pictures/text_picture.h"
#include "platform/frontend.h"
#include "platform/printer_jobs.h"

namespace frontends::window {

class WindowFrontend final : public vpc::Frontend {
public:
    // Opens the window (and the audio device, if there is one: without it the program
    // runs silent and says so once on stderr). Throws std::runtime_error with one line
    // when there is no display to open a window on. Construct after the SignalWatch.
    explicit WindowFrontend(SignalWatch& signals);
    ~WindowFrontend() override;
    WindowFrontend(const WindowFrontend&) = delete;
    WindowFrontend& operator=(const WindowFrontend&) = delete;

    // SDL's event that the signal watch sends to end a wait.
    static void wake_from_signal() noexcept;

    void present(const vpc::Display& display) override;
    bool read_keys(vpc::KeyBytes& keys, int timeout_ms) override;
    void tone(unsigned frequency_hz) override;
    void pause(unsigned milliseconds) override;
    void release(const vpc::RunEnd& end) noexcept override;
    [[noreturn]] void input_ended(const vpc::RunEnd& end) noexcept override;
    // Where each printout went is in the window's title for a few seconds; one that did
    // not arrive stays there until the next, so it is seen without a terminal.
    void printout(const vpc::PrintOutcome& outcome) noexcept override;
    // Where printouts go, said in the title whatever else it says: for a window the
    // desktop started, where no terminal shows a line.
    void say_where_printouts_go(const std::string& where);

    // Gives the window back: closes it and the audio device; once, whichever way the
    // program ends (release(end) then reports).
    void release() noexcept;

    // What ends the run when the X server goes (the machine's end_run, then
    // input_ended): called from within the Xlib call that found the connection broken,
    // and never returns there. Without it the process ends as a hang-up, saying nothing.
    void end_run_when_display_lost(std::function<void()> end_run) { end_run_ = std::move(end_run); }
    [[noreturn]] void display_lost() noexcept;

    // F12: report.html of the filter the last plots showed is written to report_file and
    // opened with opener (xdg-open, found on the PATH); without an opener, or when it
    // fails, the title says where the report is.
    void offer_report(std::filesystem::path report_file, std::optional<std::filesystem::path> opener);

    // For tests and benchmarks: the output's pixel size and where the picture stands.
    vpc::PixelSize output_size() const noexcept { return scaler_.output(); }
    pictures::PictureRect picture_rect() const noexcept { return scaler_.picture(); }
    SDL_Window* window() const noexcept { return window_; }

private:
    enum class Until { key, deadline };
    bool wait(std::int64_t deadline_ms, Until until);
    void handle(const SDL_Event& event);
    void accept(const std::vector<std::uint8_t>& bytes);
    void toggle_fullscreen();
    void open_report();
    void show_title(const std::string& title);

    std::int64_t now_ms() const noexcept;
    std::int64_t next_wake_ms() const noexcept;
    void redraw();  // the whole output
    bool show_changed_cells();
    void update_blink();    // only the cells whose blink changed
    bool prepare_output();  // the window's surface and the scaler for its size
    void show(const pictures::PictureRect& changed);
    void show(const std::vector<pictures::PictureRect>& changed);  // sent together
    void keep_tone_fed();
    void probe_audio();
    bool open_audio();
    void close_audio_when_silent();
    void queue_samples(const std::vector<std::int16_t>& samples);

    SignalWatch& signals_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* canvas_ = nullptr;              // the output in ARGB8888, blitted to the window
    std::unique_ptr<XConnection> x_connection_;  // on X: the blink without needless wake-ups
    SDL_AudioDeviceID audio_ = 0;
    std::optional<SpeakerStream> speaker_;  // there is an audio device to open
    std::int64_t silent_since_ms_ = 0;
    bool audio_probed_ = false;
    std::chrono::steady_clock::time_point started_ =
        std::chrono::steady_clock::now();  // the blink counts from here

    vpc::KeyBytes held_;          // keys read while the program was not waiting
    bool suppress_text_ = false;  // the key press was taken; its text event is not a key
    int ending_signal_ = 0;       // set once no key will come

    const vpc::TextScreen* text_ = nullptr;
    const vpc::Framebuffer* graphics_ = nullptr;
    vpc::Framebuffer text_picture_;
    vpc::TextScreen shown_text_;  // what text_picture_ shows
    pictures::BlinkPhase phase_;
    pictures::Blinking blinking_;
    pictures::MonitorScaler scaler_;
    std::array<std::uint32_t, 16> colours_{};

    unsigned tone_hz_ = 0;

    bool note_stays_ = false;              // a printout that did not arrive is named until the next
    std::string printouts_;                // where printouts go, when the title says so
    std::string base_title_ = "filtresp";  // the title_ before printouts_ is added to it
    std::int64_t title_reset_ms_ = -1;     // when the printout note leaves the title
    std::string title_ = "filtresp";       // the title to come back to: the form's says what F12 does

    std::optional<vpc::TextScreen> last_text_;  // the text screen last shown: at F10, the form
    std::optional<analysis::Filter> plotted_;   // the filter the last plots showed
    std::filesystem::path report_file_;         // where F12 writes the report; empty: F12 does nothing
    std::optional<std::filesystem::path> opener_;
    bool closed_ = false;
    bool display_lost_ = false;  // the X server went away: no SDL video call from then on
    std::function<void()> end_run_;
};

}  // namespace frontends::window
