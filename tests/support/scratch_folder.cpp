/*
 * Makes a uniquely named folder, removes it on destruction, and reads whole files as bytes.
 */
#include "tests/support/scratch_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace test_support {

ScratchFolder::ScratchFolder(const std::string& prefix) {
    const std::filesystem::path base = std::filesystem::path(FILTRESP_BUILD_DIR) / "test-scratch";
    std::error_code error;
    // An error is passed over here: without the base folder mkdtemp fails too, and that throws.
    std::filesystem::create_directories(base, error);
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder like " + pattern);
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (keep_) return;
    // The error code keeps remove_all from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
