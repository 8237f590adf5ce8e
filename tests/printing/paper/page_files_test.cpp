// The rendered pages as real PNG and PDF files, read back by independent readers: libpng
// for the PNG, poppler's pdftoppm rasterising the PDF at 100 dpi. Every dot must come
// back exactly where it was.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/script/png_image.h"
#include "printing/paper/printout.h"
#include "printing/writers/page_files.h"
#include "tests/printing/paper/paper_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"

namespace {

// Each of the two printouts in the key sequence should give one page. The checks are EXPECT
// because gtest's ASSERT cannot be used in a function that returns a value. A failed run therefore
// carries on, and a caller must assert the page count before it indexes.
std::vector<printing::Page> plot_pages() {
    test_support::RunOptions options;
    options.keys = "1 Tab 1 F10 F1 F1";
    const test_support::ProgramRun r = test_support::run_program(options);
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    printing::Rendered rendered = printing::render(r.printer);
    EXPECT_TRUE(rendered.ok()) << rendered.error;
    // The pages are a member of a local, which a plain return would copy, bitmaps and all.
    return std::move(rendered.pages);
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// reader opens it.
void write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A P4 portable bitmap, as pdftoppm -mono writes it: 1 is black, eight pixels a byte,
// the leftmost in the top bit, each row on a byte.
std::optional<printing::Bitmap> read_pbm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    printing::Bitmap bitmap;
    in >> magic >> bitmap.width_px >> bitmap.height_px;
    // Exactly one whitespace byte separates the height from the dots. Skipping more would eat
    // leading dots whose byte happens to equal a space or a newline.
    in.get();
    if (!in || magic != "P4") return std::nullopt;
    bitmap.dpi = 100;
    // The stride follows from the width, so the width must be set by now. A row of 850 pixels
    // takes 107 bytes, or 856 bits: 6 are spare, and the mask 0xff << 6 keeps the top two bits of
    // the last byte.
    bitmap.dots.assign(static_cast<std::size_t>(bitmap.stride()) * bitmap.height_px, 0);
    in.read(reinterpret_cast<char*>(bitmap.dots.data()), static_cast<std::streamsize>(bitmap.dots.size()));
    // A file with fewer bytes than its header promises counts as unreadable.
    if (!in) return std::nullopt;
    // Bits past the right edge are padding, whatever they hold.
    if (const int spare = bitmap.stride() * 8 - bitmap.width_px; spare > 0)
        for (int y = 0; y < bitmap.height_px; ++y)
            bitmap.dots[static_cast<std::size_t>(y + 1) * bitmap.stride() - 1] &=
                static_cast<std::uint8_t>(0xffu << spare);
    return bitmap;
}

TEST(PageFiles, APngOfAPageIsItsDotsInBlackOnWhiteAtItsResolution) {
    const auto pages = plot_pages();
    ASSERT_EQ(pages.size(), 2u);
    test_support::ScratchFolder folder("page-png");
    const auto png = printing::page_png(pages[0].bitmap);
    ASSERT_TRUE(png);
    write(folder.path() / "page.png", *png);
    const auto back = frontends::script::read_png(folder.path() / "page.png");
    ASSERT_TRUE(back) << "pixels black and white only";
    ASSERT_EQ(back->width_px, 850);
    ASSERT_EQ(back->height_px, 1100);
    // A cleared copy keeps the page's size and resolution, so only the black pixels read back
    // decide the comparison.
    printing::Bitmap dots = pages[0].bitmap;
    std::fill(dots.dots.begin(), dots.dots.end(), 0);
    for (int y = 0; y < back->height_px; ++y)
        for (int x = 0; x < back->width_px; ++x) {
            const auto colour = back->at(x, y);
            ASSERT_TRUE(colour == 0 || colour == 15) << int(colour);
            if (colour == 0) dots.set(x, y);
        }
    EXPECT_EQ(printing::difference(dots, pages[0].bitmap), "");
}

TEST(PageFiles, APdfRasterisedAt100DpiGivesBackEveryDotOfEveryPage) {
    const auto pages = plot_pages();
    ASSERT_EQ(pages.size(), 2u);
    test_support::ScratchFolder folder("page-pdf");
    const auto pdf = printing::pages_pdf({&pages[0].bitmap, &pages[1].bitmap});
    ASSERT_TRUE(pdf);
    write(folder.path() / "plots.pdf", *pdf);
    const std::string command = "pdftoppm -r 100 -mono '" + (folder.path() / "plots.pdf").string() + "' '" +
                                (folder.path() / "page").string() + "'";
    // The 100 dpi of -r matches the pages, so one output pixel stands for one dot. Without
    // pdftoppm the shell returns a non-zero status and the test fails here.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        // pdftoppm numbers pages from 1, with no leading zero in a document this short.
        const auto back = read_pbm(folder.path() / ("page-" + std::to_string(page + 1) + ".pbm"));
        ASSERT_TRUE(back);
        EXPECT_EQ(printing::difference(*back, pages[page].bitmap), "");
    }
}

}  // namespace
