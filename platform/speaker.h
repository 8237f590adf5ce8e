#pragma once
// The PC speaker and the millisecond delay.

void sound(unsigned frequency_hz) noexcept;  // 18 Hz and below: no effect
void delay(unsigned milliseconds) noexcept;
void nosound() noexcept;
