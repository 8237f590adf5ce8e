#include "platform/speaker_device.h"

namespace vpc {

namespace {

// The timer chip divides 1193180 Hz by a 16-bit count: nothing at or below 18 Hz can
// be programmed, so such a request leaves the speaker as it was.
constexpr unsigned lowest_tone_hz = 18;

// The video BIOS answers code 7 with a short beep of about this pitch and length.
constexpr unsigned bell_hz = 896;
constexpr unsigned bell_ms = 125;

}  // namespace

void Speaker::sound(unsigned frequency_hz) noexcept {
    if (frequency_hz <= lowest_tone_hz) return;
    tone_hz_ = frequency_hz;
    frontend_.tone(frequency_hz);
}

void Speaker::nosound() noexcept {
    tone_hz_ = 0;
    frontend_.tone(0);
}

// Whatever tone the program had on sounds again after the bell.
void Speaker::bell() noexcept {
    frontend_.tone(bell_hz);
    frontend_.pause(bell_ms);
    frontend_.tone(tone_hz_);
}

}  // namespace vpc
