#pragma once
// The one clock every bounded wait here counts on.
#include <chrono>
#include <cstdint>

namespace printing {

inline std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline int left_ms(std::int64_t deadline_ms) {
    const std::int64_t left = deadline_ms - now_ms();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace printing
