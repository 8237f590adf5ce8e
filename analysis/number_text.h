#pragma once
// Numbers as text, the same bytes in every locale: std::to_chars reads no locale.
#include <string>

namespace analysis {

// The shortest text that reads back as the same double; "nan" (never "-nan"), "inf",
// "-inf".
std::string exact_text(double value);

// `digits` significant digits, general format, for people: 0.707107, -3.0103, 1.2e-05.
std::string short_text(double value, int digits = 6);

}  // namespace analysis
