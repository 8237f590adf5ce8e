#pragma once
// The one clock every bounded wait and every key timing here counts on: steady, in
// milliseconds, unmoved by changes to the wall clock.
#include <chrono>
#include <cstdint>

namespace host {

inline std::int64_t now_ms() noexcept {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What is left of a wait that ends at deadline_ms, never negative.
inline int left_ms(std::int64_t deadline_ms) noexcept {
    const std::int64_t left = deadline_ms - now_ms();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace host
