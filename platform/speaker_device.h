#pragma once
#include "platform/frontend.h"

namespace vpc {

class Speaker {
public:
    explicit Speaker(Frontend& frontend) noexcept : frontend_(frontend) {}

    void sound(unsigned frequency_hz) noexcept;
    void nosound() noexcept;
    void bell() noexcept;  // code 7 on the console: a short tone
    unsigned tone_hz() const noexcept { return tone_hz_; }

private:
    Frontend& frontend_;
    unsigned tone_hz_ = 0;
};

}  // namespace vpc
