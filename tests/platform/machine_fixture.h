#pragma once
// A fresh virtual PC per test, a front end that records what the machine asks of it,
// and screen rows as strings so that a wrong cell or attribute reads plainly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace platform_test {

// Keys come in batches, one per read_keys call; an empty batch is a wait that timed out.
// When the batches are used up, read_keys says no key will come again, and input_ended
// ends the process with input_ended_status: only a death test may get that far.
class RecordingFrontend final : public vpc::Frontend {
public:
    static constexpr int input_ended_status = 86;

    std::vector<std::vector<std::uint8_t>> key_batches;
    bool last_batch_ends_input = false;  // deliver the last batch together with "no more keys"

    std::vector<std::uint64_t> presented_text_versions;
    std::vector<bool> presented_graphics;
    std::vector<int> read_timeouts_ms;
    std::vector<unsigned> tones_hz;
    std::vector<unsigned> pauses_ms;

    void present(const vpc::Display& display) override {
        presented_text_versions.push_back(display.text_version);
        presented_graphics.push_back(display.graphics != nullptr);
    }

    bool read_keys(std::deque<std::uint8_t>& keys, int timeout_ms) override {
        read_timeouts_ms.push_back(timeout_ms);
        if (next_batch_ == key_batches.size()) return false;
        const auto& batch = key_batches[next_batch_++];
        keys.insert(keys.end(), batch.begin(), batch.end());
        return !(last_batch_ends_input && next_batch_ == key_batches.size());
    }

    void tone(unsigned frequency_hz) override { tones_hz.push_back(frequency_hz); }
    void pause(unsigned milliseconds) override { pauses_ms.push_back(milliseconds); }

    void leave(int status) noexcept override { std::fprintf(stderr, "leave(%d)\n", status); }

    [[noreturn]] void input_ended() noexcept override {
        std::fputs("input ended\n", stderr);
        std::fflush(stderr);
        std::_Exit(input_ended_status);
    }

private:
    std::size_t next_batch_ = 0;
};

// Removed with everything in it when the test ends, after the machine has gone.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

class MachineTest : public ::testing::Test {
protected:
    MachineTest();

    std::filesystem::path printer_path() const { return scratch_.path() / "prn.pcl"; }
    std::string printed() const { return read_file(printer_path()); }

    // Columns from..to of a screen row: printable ASCII as itself, other codes as <hh>.
    std::string text(int row, int from = 1, int to = vpc::text_columns);
    // The attributes of the same cells, two hex digits each, separated by spaces.
    std::string attrs(int row, int from = 1, int to = vpc::text_columns);
    // Covers the whole screen with ch in attr, so a write in the wrong place shows.
    void cover_screen(char ch, std::uint8_t attr);
    const vpc::TextScreen& screen() { return machine_.console().screen(); }

    ScratchDirectory scratch_;
    RecordingFrontend frontend_;
    vpc::Machine machine_;
    vpc::MachineScope scope_{machine_};
};

}  // namespace platform_test
