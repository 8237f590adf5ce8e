#pragma once
// What the batch tests share: a folder of the test's own, files in it, runs of the
// program with arguments, and whole screens compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_folder.h"

namespace batch_test {

namespace fs = std::filesystem;

// The tests' scratch folder, with files written into it.
class TempDir : public test_support::ScratchFolder {
public:
    TempDir() : ScratchFolder("batch") {}
    fs::path write(const std::string& name, const std::string& text) const {
        std::ofstream(path() / name, std::ios::binary) << text;
        return path() / name;
    }
};

inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool same_screen(const vpc::TextScreen& a, const vpc::TextScreen& b) {
    return a.cells == b.cells && a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row &&
           a.cursor_shape == b.cursor_shape;
}

inline bool same_picture(const vpc::Framebuffer& a, const vpc::Framebuffer& b) {
    return a.width_px == b.width_px && a.height_px == b.height_px && a.pixels == b.pixels;
}

// Every dump alike: the same screens met by the same number of keys.
inline void expect_same_run(const test_support::ProgramRun& a, const test_support::ProgramRun& b) {
    EXPECT_EQ(a.exit_status, b.exit_status);
    ASSERT_EQ(a.dumps.size(), b.dumps.size());
    for (std::size_t i = 0; i < a.dumps.size(); ++i) {
        SCOPED_TRACE("dump " + a.dumps[i].name);
        EXPECT_TRUE(same_screen(a.dumps[i].text, b.dumps[i].text));
        ASSERT_EQ(a.dumps[i].graphics.has_value(), b.dumps[i].graphics.has_value());
        if (a.dumps[i].graphics) {
            EXPECT_TRUE(same_picture(*a.dumps[i].graphics, *b.dumps[i].graphics));
        }
    }
    EXPECT_EQ(a.printer, b.printer);
}

}  // namespace batch_test
