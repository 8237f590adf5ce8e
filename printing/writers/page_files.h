#pragma once
// Printout pages as the bytes of a file, at the page's resolution with every dot exact:
// no smoothing, no resampling. The caller writes the bytes (whole, wherever it wants).
#include <optional>
#include <string>
#include <vector>

#include "printing/paper/printout.h"

namespace printing {

// A 1-bit greyscale PNG, white paper and black dots, its pixel size at the page's
// resolution (pHYs), so that a viewer shows it at its size on paper.
std::optional<std::string> page_png(const Bitmap& page);

// A PDF with one US Letter page for each bitmap, each the bitmap's dots as one image
// over the whole page, drawn with nearest-neighbour scaling: rasterised at the page's
// resolution it gives back the same dots.
std::optional<std::string> pages_pdf(const std::vector<const Bitmap*>& pages);

// Opens the library pages_pdf draws with (some forty shared libraries, milliseconds),
// for a caller that knows it will make a PDF and has other work meanwhile.
void load_pdf_library() noexcept;

}  // namespace printing
