#pragma once
// A new, empty folder of the test's own under the build tree (tests and benchmarks run
// side by side, so each needs one no other touches), removed with everything in it when
// this goes, unless kept for a person to look at.
#include <filesystem>
#include <string>
#include <utility>

namespace test_support {

class ScratchFolder {
public:
    // Throws std::runtime_error when the folder cannot be made.
    explicit ScratchFolder(const std::string& prefix = "scratch");
    ~ScratchFolder();
    ScratchFolder(ScratchFolder&& other) noexcept : path_(std::move(other.path_)), keep_(other.keep_) {
        other.keep_ = true;  // the moved-from object owns nothing to remove
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    void keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

// A whole file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace test_support
