/*
 * Renders a square wave piece by piece, keeping phase, last frequency and sounding state between
 * calls. tone() carries on from the kept phase, so consecutive pieces join without a jump, and
 * stop() runs the same wave down through one last ramp.
 */
#include "frontends/window/speaker_stream.h"

#include <algorithm>
#include <cmath>

namespace frontends::window {

// At least one sample, because the gains divide by it: at 500 Hz the ramp would round to 0.
SpeakerStream::SpeakerStream(int sample_rate_hz)
    : sample_rate_hz_(sample_rate_hz), ramp_samples_(std::max(1, samples_of(ramp_ms, sample_rate_hz))) {}

int SpeakerStream::samples_of(double milliseconds, int sample_rate_hz) {
    return static_cast<int>(std::lround(milliseconds * sample_rate_hz / 1000.0));
}

std::vector<std::int16_t> SpeakerStream::tone(unsigned frequency_hz, double milliseconds, bool fade_out) {
    const int count = samples_of(milliseconds, sample_rate_hz_);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::max(count, 0)));
    if (samples.empty() || frequency_hz == 0) {
        // Frequency 0 means silence, whatever the length: a sounding tone gets its closing ramp.
        if (frequency_hz == 0) samples = stop();
        return samples;
    }
    // A new tone starts at the beginning of a cycle, so every tone of one pitch is the
    // same wave.
    const bool fade_in = !sounding_;
    if (fade_in) phase_ = 0;
    last_hz_ = frequency_hz;
    const double step = static_cast<double>(frequency_hz) / sample_rate_hz_;
    for (int i = 0; i < count; ++i) {
        double gain = 1.0;
        if (fade_in && i < ramp_samples_) gain = (i + 0.5) / ramp_samples_;
        // In a tone shorter than two ramps both apply, and the lower gain wins.
        if (fade_out && count - 1 - i < ramp_samples_)
            gain = std::min(gain, (count - 1 - i + 0.5) / ramp_samples_);
        const double wave = phase_ < 0.5 ? 1.0 : -1.0;
        samples[i] = static_cast<std::int16_t>(std::lround(wave * gain * level));
        phase_ += step;
        // Keeps the phase in [0, 1), even when a step exceeds a whole cycle.
        phase_ -= std::floor(phase_);
    }
    sounding_ = !fade_out;
    return samples;
}

std::vector<std::int16_t> SpeakerStream::stop() {
    std::vector<std::int16_t> samples;
    if (!sounding_) return samples;
    const double step = static_cast<double>(last_hz_) / sample_rate_hz_;
    for (int i = 0; i < ramp_samples_; ++i) {
        // Mirrors the fade in: at 48000 Hz, 24 samples from 23.5/24 down to 0.5/24.
        const double gain = (ramp_samples_ - 1 - i + 0.5) / ramp_samples_;
        const double wave = phase_ < 0.5 ? 1.0 : -1.0;
        samples.push_back(static_cast<std::int16_t>(std::lround(wave * gain * level)));
        phase_ += step;
        phase_ -= std::floor(phase_);
    }
    sounding_ = false;
    return samples;
}

}  // namespace frontends::window
