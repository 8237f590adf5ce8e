#pragma once
// Type-ahead for any front end: a Frontend that hands the machine the typed-ahead keys
// before the wrapped front end's own, one key each time the machine asks, so the
// program takes each as if typed and the screen is shown between them; and keeps the
// keys typed on the form for --again. The program sees keys only, as ever.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontends/common/key_script.h"
#include "frontends/common/state_file.h"
#include "platform/frontend.h"

namespace frontends::common {

class TypeAheadFrontend final : public vpc::Frontend {
public:
    // state_file: where the form's keys go once F10 is typed; none keeps nothing.
    TypeAheadFrontend(vpc::Frontend& inner, const std::vector<Key>& type_ahead,
                      std::optional<std::filesystem::path> state_file);
    ~TypeAheadFrontend() override;
    TypeAheadFrontend(const TypeAheadFrontend&) = delete;
    TypeAheadFrontend& operator=(const TypeAheadFrontend&) = delete;

    void present(const vpc::Display& display) override;
    bool read_keys(vpc::KeyBytes& keys, int timeout_ms) override;
    void tone(unsigned frequency_hz) override { inner_.tone(frequency_hz); }
    void pause(unsigned milliseconds) override { inner_.pause(milliseconds); }
    void release(const vpc::RunEnd& end) noexcept override;
    [[noreturn]] void input_ended(const vpc::RunEnd& end) noexcept override;
    void printout(const vpc::PrintOutcome& outcome) noexcept override { inner_.printout(outcome); }

    // Lines for stderr once the display is given back, when the program ends from inside
    // (F5); the main that sees the program return says them itself.
    void say_at_release(std::string lines) { lines_at_release_ = std::move(lines); }

    // Called with form_keys() each time an F10 keeps them (a page that has no state file).
    void when_form_kept(std::function<void(const std::vector<Key>&)> kept) { form_kept_ = std::move(kept); }

    // Whether the plots were shown: the form was left by F10 and graphics started.
    bool plots_reached() const noexcept { return recorder_.stopped(); }

    // The keys typed on the form up to its last F10, typed-ahead ones included: what
    // --again types, and what a second pass starts from.
    const std::vector<Key>& form_keys() const noexcept { return recorder_.keys(); }

private:
    void record(const vpc::KeyBytes& keys, std::size_t from);
    void keep_form_keys();
    void finish_keeping() noexcept;

    vpc::Frontend& inner_;
    std::vector<Key> pending_;
    std::size_t next_pending_ = 0;
    std::optional<std::filesystem::path> state_file_;
    FormKeyRecorder recorder_;
    std::string lines_at_release_;
    std::function<void(const std::vector<Key>&)> form_kept_;
    std::thread keeping_;  // the state file's write, synced to the disk, while the run goes on
};

}  // namespace frontends::common
