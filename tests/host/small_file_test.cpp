/*
 * Checks that reading a file with an upper bound on its size gives either all its bytes or the
 * kind of failure, whatever the path leads to. The test builds files, a folder, a FIFO and links
 * in a scratch folder and borrows a device and two entries of /proc. One table then runs every
 * path through the same call with a bound of ten bytes. A success must carry the bytes, and a
 * failure must carry none.
 */
#include "host/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using host::SmallFileFailure;

TEST(SmallFile, ReadsAWholeSmallFileAndRefusesEverythingElseAtOnce) {
    const test_support::ScratchFolder folder("small-file");
    const auto at = [&](const char* name) { return folder.file(name); };
    std::ofstream(at("ten"), std::ios::binary) << "0123456789";
    std::ofstream(at("eleven"), std::ios::binary) << "0123456789a";
    // Opening the stream is enough to create the file, and the temporary closes it at the end of
    // the statement.
    std::ofstream(at("empty"), std::ios::binary);
    fs::create_directory(at("folder"));
    // Asserted because without the FIFO its case would find nothing at the path and test something
    // else.
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", at("zeros"));
    // The link names itself, so resolving it ends in an error of the system rather than in a
    // missing file.
    fs::create_symlink(at("loop"), at("loop"));
    struct Case {
        const char* name;
        std::string path;
        SmallFileFailure failure;
        std::string bytes_or_error;  // the bytes read, or the error text
    };
    const Case cases[] = {
        {"a file at the bound", at("ten"), SmallFileFailure::none, "0123456789"},
        {"an empty file", at("empty"), SmallFileFailure::none, ""},
        {"a byte past the bound", at("eleven"), SmallFileFailure::too_large, ""},
        {"nothing there", at("nothing"), SmallFileFailure::missing, "No such file or directory"},
        {"a file where a folder belongs", at("ten") + "/x", SmallFileFailure::missing, "Not a directory"},
        {"a folder", at("folder"), SmallFileFailure::folder, ""},
        // Opened for reading without a writer: a plain open would wait here for ever.
        {"a FIFO", at("fifo"), SmallFileFailure::not_regular, ""},
        {"a device without end", at("zeros"), SmallFileFailure::not_regular, ""},
        {"a link to itself", at("loop"), SmallFileFailure::system, "Too many levels of symbolic links"},
        // Regular, of size 0 by fstat, and every read an error.
        {"a read error", "/proc/self/mem", SmallFileFailure::system, "Input/output error"},
        // Also of size 0 by fstat, and more than ten bytes: the bound holds for what is read.
        {"a file larger than it says", "/proc/self/status", SmallFileFailure::too_large, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const host::SmallFile file = host::read_small_file(c.path, 10);
        EXPECT_EQ(file.failure, c.failure);
        if (c.failure == SmallFileFailure::none) {
            ASSERT_TRUE(file.bytes);
            EXPECT_EQ(*file.bytes, c.bytes_or_error);
        } else {
            EXPECT_FALSE(file.bytes);
            // Only the missing and system cases give an error text in the table; for the others
            // the kind of failure is all that is compared.
            if (!c.bytes_or_error.empty()) {
                EXPECT_EQ(file.error_text(), c.bytes_or_error);
            }
        }
        if (c.failure == SmallFileFailure::too_large) {
            // This holds for /proc/self/status too, whose size by fstat is 0, so the size reported
            // there has to reflect what was read.
            EXPECT_GT(file.size, 10u);
        }
    }
}

}  // namespace
