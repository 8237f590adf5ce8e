#include "platform/machine.h"

#include <cstdlib>

namespace vpc {

Machine::Machine(Frontend& frontend, const Settings& settings)
    : Machine(frontend, settings, platform_destination(settings.printer)) {}

Machine::Machine(Frontend& frontend, const Settings& settings, std::unique_ptr<PrinterDestination> printer)
    : frontend_(frontend),
      speaker_(frontend),
      console_(speaker_),
      graphics_(settings.driver_directories),
      printer_(std::move(printer), settings.printer.keep_path,
               [&frontend](const PrintOutcome& outcome) { frontend.printout(outcome); }) {}

Display Machine::display() const noexcept {
    const bool graphics = graphics_.active();
    return Display{
        console_.screen(), console_.version(), graphics ? &graphics_.framebuffer() : nullptr,
        graphics_.version(),
        graphics ? std::span<const GraphicsText>(graphics_.texts()) : std::span<const GraphicsText>()};
}

void Machine::present() noexcept {
    const bool graphics = graphics_.active();
    if (console_.version() == presented_text_version_ && graphics_.version() == presented_graphics_version_ &&
        graphics == presented_graphics_)
        return;
    presented_text_version_ = console_.version();
    presented_graphics_version_ = graphics_.version();
    presented_graphics_ = graphics;
    frontend_.present(display());
}

// Whoever is about to wait for a person must let them see the screen and hold the
// printout: the wait may be the last thing the program does.
void Machine::prepare_to_wait() noexcept {
    printer_.flush();
    present();
}

// Called right after prepare_to_wait, so the printout is already out when input ends.
bool Machine::fetch_keys(int timeout_ms) noexcept {
    if (!input_over_) input_over_ = !frontend_.read_keys(keys_, timeout_ms);
    if (keys_.empty() && input_over_) frontend_.input_ended(end_run(0));
    return !keys_.empty();
}

int Machine::getch() noexcept {
    // Typed-ahead keys skip the wait, not the printout: a job is out before any key
    // is taken, so a kill while the program runs on cannot cost it.
    printer_.flush();
    while (keys_.empty()) {
        prepare_to_wait();
        fetch_keys(Frontend::until_something_happens);
    }
    const int key = keys_.front();
    keys_.erase(keys_.begin());  // a few keys at most: a queue a person types into
    return key;
}

Machine::Activity Machine::activity() const noexcept {
    return {console_.version(), graphics_.version(), graphics_.active(), speaker_.tone_hz(), delays_};
}

// A kbhit loop that draws or sounds between polls sleeps for the timeout on each one
// instead of spinning. One that does nothing else (`while (!kbhit()) {}`) sleeps until
// a key on its second poll: nothing it could show would differ, and an idle machine
// must not wake twenty times a second. The key still answers the poll at once.
bool Machine::kbhit() noexcept {
    printer_.flush();
    if (!keys_.empty()) return true;
    prepare_to_wait();
    const Activity now = activity();
    const bool only_polling = polled_ && now == polled_at_;
    polled_ = true;
    polled_at_ = now;
    return fetch_keys(only_polling ? Frontend::until_something_happens : poll_timeout_ms);
}

void Machine::delay(unsigned milliseconds) noexcept {
    present();
    ++delays_;
    frontend_.pause(milliseconds);
}

RunEnd Machine::end_run(int status) noexcept {
    printer_.flush();
    present();
    RunEnd end;
    end.status = status;
    try {
        end.graphics_failure = graphics_.failure_reason();
        end.undelivered = printer_.log().undelivered_line();
    } catch (...) {
        // Out of memory for two lines of text: the run still ends, with less said.
    }
    return end;
}

void Machine::exit(int status) noexcept {
    frontend_.release(end_run(status));
    std::exit(status);
}

}  // namespace vpc
