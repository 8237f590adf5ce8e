#pragma once
// The PC speaker as a stream of samples: a square wave of the tone's frequency, faded
// in and out over half a millisecond so that starting and stopping never click.
// Decisions only: the window front end queues what this renders to the audio device.
//
// A tone the program times with delay() is rendered whole, its length counted in
// samples, so it lasts exactly as long as the delay however the wait itself goes; a
// tone held while the program waits for keys is rendered on in short pieces.
#include <cstdint>
#include <vector>

namespace frontends::window {

class SpeakerStream {
public:
    explicit SpeakerStream(int sample_rate_hz);

    static constexpr double ramp_ms = 0.5;
    static constexpr std::int16_t level = 6000;  // of 32767: a beep, not a blast

    int sample_rate_hz() const noexcept { return sample_rate_hz_; }

    // milliseconds of the tone, continuing a sounding one, ending faded out when
    // fade_out; starting faded in from silence otherwise.
    std::vector<std::int16_t> tone(unsigned frequency_hz, double milliseconds, bool fade_out);

    // The fade to silence of a tone left sounding; nothing when none sounds.
    std::vector<std::int16_t> stop();

    bool sounding() const noexcept { return sounding_; }

    static int samples_of(double milliseconds, int sample_rate_hz);

private:
    int sample_rate_hz_;
    int ramp_samples_;
    bool sounding_ = false;  // the last sample rendered was at full level
    double phase_ = 0;       // of the square wave, in cycles
    unsigned last_hz_ = 0;
};

}  // namespace frontends::window
