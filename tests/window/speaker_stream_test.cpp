/*
 * Checks the sample buffers a SpeakerStream returns, with no audio device involved. Each test
 * makes its own stream at 48 kHz, asks it for tones and measures the result through two counters,
 * one for upward sign changes (pitch) and one for loud samples (audible length). The stream keeps
 * state between calls: a tone asked for without a fade out stays sounding until stop() returns its
 * closing ramp.
 */
#include "frontends/window/speaker_stream.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace frontends::window {
namespace {

constexpr int rate = 48000;

// A rise counts when a negative sample is followed directly by a positive one; a zero between them
// would hide it.
int sign_changes_up(const std::vector<std::int16_t>& samples) {
    int count = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) count += samples[i - 1] < 0 && samples[i] > 0 ? 1 : 0;
    return count;
}

// Samples at half the level or more: the tone as a person hears its length.
int loud_samples(const std::vector<std::int16_t>& samples) {
    int count = 0;
    for (const auto s : samples) count += std::abs(s) >= SpeakerStream::level / 2 ? 1 : 0;
    return count;
}

TEST(SpeakerStream, ATimedToneIsASquareWaveOfItsPitchAndLength) {
    SpeakerStream stream(rate);
    const auto samples = stream.tone(500, 100, /*fade_out=*/true);
    ASSERT_EQ(samples.size(), 4800u) << "100 ms at 48 kHz, to the sample";
    EXPECT_EQ(sign_changes_up(samples), 49) << "50 cycles of 500 Hz: 49 rises between them";
    // The two ramps are below half level for about half their length each, so together they cost
    // about one ramp, at most 48 samples.
    EXPECT_NEAR(loud_samples(samples), 4800, 48);
    EXPECT_FALSE(stream.sounding());
}

TEST(SpeakerStream, StartsAndEndsWithoutAClick) {
    SpeakerStream stream(rate);
    const auto samples = stream.tone(500, 100, true);
    const int ramp = SpeakerStream::samples_of(SpeakerStream::ramp_ms, rate);
    ASSERT_GT(ramp, 1);
    EXPECT_LE(ramp, rate / 1000) << "a fade of at most 1 ms";
    // A linear ramp's first step is about level / ramp; the added 1 leaves room for the integer
    // division.
    EXPECT_LT(std::abs(samples.front()), SpeakerStream::level / ramp + 1);
    EXPECT_LT(std::abs(samples.back()), SpeakerStream::level / ramp + 1);
    for (int i = 1; i < ramp; ++i)
        EXPECT_GE(std::abs(samples[i]), std::abs(samples[i - 1])) << "fading in at " << i;
}

TEST(SpeakerStream, AHeldToneGoesOnWithoutAGapAndFadesWhenStopped) {
    SpeakerStream stream(rate);
    auto first = stream.tone(500, 20, /*fade_out=*/false);
    EXPECT_TRUE(stream.sounding());
    const auto second = stream.tone(500, 20, false);
    EXPECT_EQ(std::abs(second.front()), SpeakerStream::level) << "no fade in between the pieces";
    first.insert(first.end(), second.begin(), second.end());
    // 40 ms is 20 cycles of 96 samples: nine rises inside each piece and one at the join.
    EXPECT_EQ(sign_changes_up(first), 19) << "one wave through both pieces";
    const auto end = stream.stop();
    EXPECT_EQ(static_cast<int>(end.size()), SpeakerStream::samples_of(SpeakerStream::ramp_ms, rate));
    EXPECT_FALSE(stream.sounding());
    EXPECT_TRUE(stream.stop().empty()) << "nothing left to stop";
}

TEST(SpeakerStream, TwoTonesInARowStayTwo) {
    SpeakerStream stream(rate);
    auto both = stream.tone(500, 100, true);
    const auto second = stream.tone(500, 100, true);
    both.insert(both.end(), second.begin(), second.end());
    // The fade out of the first and in of the second meet below half the level.
    int quiet_runs = 0;
    // Starting as quiet keeps the opening fade in from counting. Inside a tone the square wave
    // jumps from one sign to the other at full level, so its magnitude does not dip and only the
    // fades end a loud run.
    bool loud = false;
    for (const auto s : both) {
        const bool now = std::abs(s) >= SpeakerStream::level / 2;
        if (loud && !now) ++quiet_runs;
        loud = now;
    }
    EXPECT_EQ(quiet_runs, 2) << "between the tones, and at the end";
}

}  // namespace
}  // namespace frontends::window
