#pragma once
// What a front end provides to the machine: it shows the display, delivers keys, plays
// the speaker, and puts the real terminal or window back when the program ends.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/pc_keys.h"
#include "platform/printer_jobs.h"

namespace vpc {

// How a run ended, whichever way it did (the program returned or called exit, input
// ended, a signal): what a front end says once its display is back to normal.
struct RunEnd {
    int status = 0;
    std::string graphics_failure;  // why the graphics driver failed, "" when it did not
    std::string undelivered;       // PrintLog::undelivered_line()
};

// The run's last lines on stderr, "program: graphics: ..." and "program: 2 printouts did
// not reach ...": nothing when there is nothing to say. The screens said only what the
// PC said; these say what is wrong.
void report_run_end(std::string_view program, const RunEnd& end) noexcept;

class Frontend {
public:
    virtual ~Frontend() = default;

    // Called whenever the program is about to wait; must be cheap when nothing changed.
    virtual void present(const Display& display) = 0;

    // Appends the PC key bytes of the key presses that arrived (0 and the scan code for
    // function and cursor keys), waiting for them:
    //   timeout_ms > 0   for at most that long; 0: not at all, only what is already in;
    //   until_something_happens (-1): with no time limit, asleep until a key, the end of
    //                    input or an event the front end handles itself (a resize, a
    //                    window exposed) - a program waiting for a person costs nothing.
    // A front end with a timer of its own (an Escape byte that may start a sequence, a
    // blink it draws) wakes for it only while it is pending and, unless that made a key,
    // sleeps on. Returning true with no key before the time is up is allowed (after a
    // resize, say): the machine calls again. Returns false when no key will ever come
    // again (end of a script, a terminating signal, the terminal gone); keys appended
    // with that false are still taken.
    static constexpr int until_something_happens = -1;
    virtual bool read_keys(KeyBytes& keys, int timeout_ms) = 0;

    virtual void tone(unsigned frequency_hz) = 0;  // 0 silences the speaker
    virtual void pause(unsigned milliseconds) = 0;

    // The program ends through exit(): give the real display back, then report end
    // (report_run_end). The machine ends the process right after; this must not throw.
    virtual void release(const RunEnd& end) noexcept = 0;

    // read_keys said no key will come: give the display back, report end, and end the
    // process in the front end's own way (a script's exit status, a signal re-raised
    // after the terminal is restored).
    [[noreturn]] virtual void input_ended(const RunEnd& end) noexcept = 0;

    // A printout job ended, delivered or kept back (PrintOutcome::kept_in). A front end
    // with room outside the PC's screen may show printout_note(outcome); the run's
    // undelivered line comes with its RunEnd.
    virtual void printout(const PrintOutcome& outcome) noexcept { static_cast<void>(outcome); }
};

}  // namespace vpc
