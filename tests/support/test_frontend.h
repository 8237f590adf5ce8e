#pragma once
// The one front end the in-memory tests use: it hands out key presses in batches and
// records everything the machine asks of it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/frontend.h"

namespace test_support {

class TestFrontend final : public vpc::Frontend {
public:
    // What a test run ends with when the machine waits for a key after the last batch;
    // only a death test, or a test expecting that exit, may get that far.
    static constexpr int input_ended_status = 86;

    // One batch per read_keys call, taken whole: a key press (a character code, or 0 and
    // a scan code), presses that arrive together, or nothing (a wait that timed out).
    std::vector<std::vector<std::uint8_t>> key_batches;
    bool last_batch_ends_input = false;  // deliver the last batch together with "no more keys"
    std::string input_ended_message = "input ended";

    // Runs before batch number `next` is handed out, when the program is waiting and
    // everything the previous key did is on the screen.
    std::function<void(std::size_t next)> before_key;
    std::function<void(int status)> on_leave;

    std::vector<std::uint64_t> presented_text_versions;
    std::vector<bool> presented_graphics;
    std::vector<int> read_timeouts_ms;
    std::vector<unsigned> tones_hz;
    std::vector<unsigned> pauses_ms;

    void present(const vpc::Display& display) override {
        presented_text_versions.push_back(display.text_version);
        presented_graphics.push_back(display.graphics != nullptr);
    }

    bool read_keys(vpc::KeyBytes& keys, int timeout_ms) override {
        read_timeouts_ms.push_back(timeout_ms);
        if (next_batch_ == key_batches.size()) return false;
        if (before_key) before_key(next_batch_);
        const auto& batch = key_batches[next_batch_++];
        keys.insert(keys.end(), batch.begin(), batch.end());
        return !(last_batch_ends_input && next_batch_ == key_batches.size());
    }

    void tone(unsigned frequency_hz) override {
        tones_hz.push_back(frequency_hz);
        speaker_.push_back({true, frequency_hz});
    }
    void pause(unsigned milliseconds) override {
        pauses_ms.push_back(milliseconds);
        speaker_.push_back({false, milliseconds});
    }

    void release(const vpc::RunEnd& end) noexcept override {
        std::fprintf(stderr, "release(%d)\n", end.status);
        if (on_leave) on_leave(end.status);
    }

    [[noreturn]] void input_ended(const vpc::RunEnd& /*end*/) noexcept override {
        std::fprintf(stderr, "%s\n", input_ended_message.c_str());
        std::fflush(stderr);
        std::_Exit(input_ended_status);
    }

    // A beep is 500 Hz for 100 ms: tone 500, pause 100, tone 0. -1 when the speaker did
    // anything else, so a stray tone cannot hide among the beeps.
    int beeps() const {
        if (speaker_.size() % 3 != 0) return -1;
        for (std::size_t i = 0; i < speaker_.size(); i += 3) {
            const bool beep = speaker_[i].is_tone && speaker_[i].value == 500 && !speaker_[i + 1].is_tone &&
                              speaker_[i + 1].value == 100 && speaker_[i + 2].is_tone &&
                              speaker_[i + 2].value == 0;
            if (!beep) return -1;
        }
        return static_cast<int>(speaker_.size() / 3);
    }

private:
    struct SpeakerEvent {
        bool is_tone;
        unsigned value;
    };
    std::vector<SpeakerEvent> speaker_;
    std::size_t next_batch_ = 0;
};

}  // namespace test_support
