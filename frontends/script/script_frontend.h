#pragma once
// The headless front end for tests and docs: keys come from a key script, and each time
// a key reaches the machine the display it met is written out first, so a test can look
// at every screen a person would have seen. Dumps, in the dump folder:
//   NNNN.txt (+ NNNN.png in graphics)  the display when key NNNN (from 0001) was taken
//   final.txt (+ final.png)            the display when the program ended
//   NNNN.text.png, final.text.png      with text pictures on: a text screen as a picture
//   speaker.log                        "tone HZ" and "pause MS", one event a line
// Speaker pauses do not sleep: a scripted run is as fast as the program. The dumps are
// written on a thread of their own while the program goes on, in the order the keys
// came, each showing the display as the key met it; all are on the disk before the run
// says how it ended.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/signal_hold.h"
#include "frontends/script/key_script.h"
#include "frontends/script/write_queue.h"
#include "platform/frontend.h"

namespace frontends::script {

inline constexpr int out_of_keys_status = 3;

class ScriptFrontend final : public vpc::Frontend {
public:
    // The folder must exist. Throws std::runtime_error when the speaker log cannot be made.
    // signals: the run's held signals; one that came hands no more keys, and the run
    // ends by it once its dumps and its lines are out.
    ScriptFrontend(std::vector<Key> keys, std::filesystem::path dump_dir, bool text_pictures = false,
                   frontends::common::SignalHold* signals = nullptr);
    ~ScriptFrontend() override;
    ScriptFrontend(const ScriptFrontend&) = delete;
    ScriptFrontend& operator=(const ScriptFrontend&) = delete;

    // A dump folder shows one run: the dumps an earlier run left there (longer, it would
    // look like this one's) are removed before this run's first dump takes its name.
    void remove_old_dumps();

    void present(const vpc::Display& display) override;
    bool read_keys(vpc::KeyBytes& keys, int timeout_ms) override;
    void tone(unsigned frequency_hz) override;
    void pause(unsigned milliseconds) override;
    void release(const vpc::RunEnd& end) noexcept override;
    [[noreturn]] void input_ended(const vpc::RunEnd& end) noexcept override;

    // The program returned: the display as it ended, as final.txt (+ final.png).
    void write_final_dump(const vpc::Display& display) noexcept;

private:
    struct Screen;
    // Which display a dump shows: the machine's versions grow with every change.
    struct Shown {
        bool presented = false;
        std::uint64_t text_version = 0;
        std::uint64_t graphics_version = 0;
        bool graphics = false;
        bool operator==(const Shown&) const = default;
    };

    void write_dump(std::string_view stem) noexcept;
    std::shared_ptr<Screen> screen_now();
    void put_in_place(Screen& screen, const std::filesystem::path& base) noexcept;
    void end_if_signalled() noexcept;
    void log_speaker(std::string_view event, unsigned value) noexcept;

    std::vector<Key> keys_;
    std::size_t next_key_ = 0;
    std::filesystem::path dump_dir_;
    bool text_pictures_ = false;
    // What the last present() showed; both point into the machine, which outlives us
    // being called, and are copied when a dump is asked for.
    const vpc::TextScreen* text_ = nullptr;
    const vpc::Framebuffer* graphics_ = nullptr;
    Shown shown_;
    // The copy the last dump took, for the next dump of the same display.
    std::shared_ptr<Screen> last_screen_;
    Shown last_shown_;
    frontends::common::SignalHold* signals_;
    int speaker_fd_ = -1;
    bool failure_reported_ = false;  // the writes' own, in their order
    WriteQueue writes_;              // last: the writes end before anything they use goes
};

}  // namespace frontends::script
