#pragma once
// The virtual PC: every device's state in one object, as the hardware holds it. The
// program's calls (gotoxy, line, ...) reach the machine installed by a MachineScope.
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/console_device.h"
#include "platform/frontend.h"
#include "platform/graphics_device.h"
#include "platform/printer_device.h"
#include "platform/settings.h"
#include "platform/speaker_device.h"

namespace vpc {

class Machine {
public:
    // The printer's jobs go where the settings say, as far as the platform alone can
    // take them (a file); a front end that links the destinations library passes its own.
    Machine(Frontend& frontend, const Settings& settings);
    Machine(Frontend& frontend, const Settings& settings, std::unique_ptr<PrinterDestination> printer);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Console& console() noexcept { return console_; }
    Graphics& graphics() noexcept { return graphics_; }
    PrinterPort& printer() noexcept { return printer_; }
    Speaker& speaker() noexcept { return speaker_; }
    Frontend& frontend() noexcept { return frontend_; }

    Display display() const noexcept;
    void present() noexcept;  // hands the display to the front end if it changed

    // Keyboard. Waiting flushes the printer and presents the display first, then
    // sleeps in the front end: getch until a key comes; kbhit for poll_timeout_ms, or
    // until a key comes when nothing happened since the last kbhit that found none (the
    // program is only polling), so polling neither spins nor wakes an idle machine.
    int getch() noexcept;
    bool kbhit() noexcept;
    void delay(unsigned milliseconds) noexcept;

    // Ends the run: flushes the printer, presents the last screen, and says how it
    // ended. Every way a run ends goes through it: the program's return (the front end's
    // main calls it), exit, and input that ended.
    RunEnd end_run(int status) noexcept;

    // end_run, then the front end gives the real display back and reports; the process
    // ends with status.
    [[noreturn]] void exit(int status) noexcept;

    static constexpr int poll_timeout_ms = 50;

private:
    // What a program can have done between two polls that a person or a clock could
    // tell: the screens, the speaker, a delay.
    struct Activity {
        std::uint64_t text_version = 0;
        std::uint64_t graphics_version = 0;
        bool graphics = false;
        unsigned tone_hz = 0;
        std::uint64_t delays = 0;
        bool operator==(const Activity&) const = default;
    };
    Activity activity() const noexcept;

    void prepare_to_wait() noexcept;
    bool fetch_keys(int timeout_ms) noexcept;

    Frontend& frontend_;
    Speaker speaker_;
    Console console_;
    Graphics graphics_;
    PrinterPort printer_;
    KeyBytes keys_;
    bool input_over_ = false;  // read_keys said no key will come; the queue may still hold some
    std::uint64_t delays_ = 0;
    bool polled_ = false;  // a kbhit has waited, at polled_at_
    Activity polled_at_;

    // What the front end was last shown; version 0 is never a device's, so the first
    // present() always sends.
    std::uint64_t presented_text_version_ = 0;
    std::uint64_t presented_graphics_version_ = 0;
    bool presented_graphics_ = false;
};

// Installs a machine as the one the program's calls reach, for the scope's lifetime.
class MachineScope {
public:
    explicit MachineScope(Machine& machine) noexcept;
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;

private:
    Machine* previous_;
};

Machine& this_machine() noexcept;  // aborts with a message when no machine is installed

}  // namespace vpc
