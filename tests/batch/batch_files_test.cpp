// filtresp-script --out DIR as the place its files go: a link planted at an output's name
// is replaced, never written through; a full disk or the file size limit leaves only whole
// files and one line naming the system's error; two runs into one folder at once both
// write everything.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <map>
#include <sstream>
#include <thread>

#include "tests/batch/batch_support.h"

namespace {

using batch_test::read_bytes;
using batch_test::TempDir;
using test_support::ProgramRun;
using test_support::RunOptions;
namespace fs = std::filesystem;

// Everything in the folder, hidden names included: name -> bytes.
std::map<std::string, std::string> files_in(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        files[entry.path().filename().string()] = read_bytes(entry.path());
    return files;
}

ProgramRun batch_into(const fs::path& out, std::uint64_t size_limit_bytes = 0,
                      const std::vector<std::string>& more = {}) {
    static const TempDir dir;
    // Written once: two runs at once read it side by side.
    static const std::string coefficients = dir.write("f.txt", "1 1\n1\n").string();
    RunOptions options;
    options.arguments = {"--coefficients", coefficients, "--out", out.string()};
    options.arguments.insert(options.arguments.end(), more.begin(), more.end());
    options.environment = {{"PATH", "/usr/bin:/bin"}};
    options.script_keys = false;
    options.file_size_limit_bytes = size_limit_bytes;
    return test_support::run_program(options);
}

// What a run writes with room enough: the bytes every file must have when it is there.
const std::map<std::string, std::string>& reference_files() {
    static const std::map<std::string, std::string> files = [] {
        const TempDir dir;
        const ProgramRun r = batch_into(dir.path() / "out");
        EXPECT_EQ(r.exit_status, 0) << r.summary();
        return files_in(dir.path() / "out");
    }();
    return files;
}

TEST(BatchFiles, LinksPlantedAtTheOutputNamesAreReplacedNeverWrittenThrough) {
    const auto& reference = reference_files();
    ASSERT_GE(reference.size(), 9u);
    // gnuplot's pictures too, where --plots can draw them.
    const bool plots = fs::exists("/usr/bin/gnuplot");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : reference) names.push_back(name);
    if (plots)
        for (const char* picture : {"magnitude-db", "phase", "group-delay", "pole-zero", "impulse-step"})
            for (const char* format : {".svg", ".png"})
                names.push_back(std::string("plot-") + picture + format);
    const TempDir dir;
    fs::create_directories(dir.path() / "out");
    fs::create_directories(dir.path() / "elsewhere");
    for (const std::string& name : names) {
        const fs::path target = dir.path() / "elsewhere" / name;
        std::ofstream(target) << "precious";
        ::chmod(target.c_str(), 0600);
        fs::create_symlink(target, dir.path() / "out" / name);
    }
    const ProgramRun r = batch_into(dir.path() / "out", 0,
                                    plots ? std::vector<std::string>{"--plots"} : std::vector<std::string>{});
    EXPECT_EQ(r.exit_status, 0) << r.summary();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(read_bytes(dir.path() / "elsewhere" / name) == "precious");
        EXPECT_FALSE(fs::is_symlink(dir.path() / "out" / name));
        if (reference.count(name)) {
            EXPECT_TRUE(read_bytes(dir.path() / "out" / name) == reference.at(name));
        }
    }
}

// A tmpfs of the test's own as the full disk; empty when this process may not mount one.
class SmallDisk {
public:
    SmallDisk(const fs::path& where, int size_kib) : where_(where) {
        fs::create_directories(where);
        const std::string options = "size=" + std::to_string(size_kib) + "k";
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path where_;
    bool mounted_ = false;
};

TEST(BatchFiles, AFullDiskOrTheSizeLimitLeavesOnlyWholeFilesAndNamesTheSystemsError) {
    const auto& reference = reference_files();
    ASSERT_GE(reference.size(), 9u);
    struct Case {
        const char* name;
        std::uint64_t size_limit_bytes;  // ulimit -f, or
        int disk_kib;                    // a disk of this size
        std::string error;
    };
    // A printout is 52,772 bytes; analysis.csv, written last, 167 KB.
    const Case cases[] = {
        {"the size limit stops the first printout", 30000, 0, "File too large"},
        {"the size limit stops the second printout, the first kept", 60000, 0, "File too large"},
        {"a disk full at the second printout", 0, 64, "No space left on device"},
        {"a disk full at the last file", 0, 256, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        std::optional<SmallDisk> disk;
        if (c.disk_kib > 0) {
            disk.emplace(dir.path() / "disk", c.disk_kib);
            if (!disk->mounted()) {
                std::printf("skipped: %s (no tmpfs can be mounted here)\n", c.name);
                continue;
            }
        }
        const fs::path out = dir.path() / (disk ? "disk/out" : "out");
        const ProgramRun r = batch_into(out, c.size_limit_bytes);
        EXPECT_EQ(r.exit_status, 4) << r.summary();
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("is not the one page"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        const auto files = files_in(out);
        EXPECT_LT(files.size(), reference.size());
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name);
            if (name == "printout-undelivered.pcl") {
                // The printout that did not fit, kept whole.
                EXPECT_TRUE(bytes == reference.at("printout-phase.pcl"));
                continue;
            }
            ASSERT_TRUE(reference.count(name)) << "a file no run writes";
            EXPECT_TRUE(bytes == reference.at(name)) << bytes.size() << " of " << reference.at(name).size();
        }
    }
}

TEST(BatchFiles, TwoRunsIntoOneFolderAtOnceBothWriteEverything) {
    const auto& reference = reference_files();
    const TempDir dir;
    const fs::path out = dir.path() / "out";
    ProgramRun first;
    ProgramRun second;
    std::thread other([&] { second = batch_into(out); });
    first = batch_into(out);
    other.join();
    EXPECT_EQ(first.exit_status, 0) << first.summary();
    EXPECT_EQ(second.exit_status, 0) << second.summary();
    const auto files = files_in(out);
    EXPECT_EQ(files.size(), reference.size());
    for (const auto& [name, bytes] : reference) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(files.count(name));
        EXPECT_TRUE(files.at(name) == bytes);
    }
}

// Each output is on the disk before it takes its name, and the name before the run goes
// on, as strace sees the system calls: the new file synced, renamed over the name, then
// the folder synced. Without that a system crash could leave an empty file in its place.
TEST(BatchFiles, EachOutputIsOnTheDiskBeforeItTakesItsName) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    const TempDir dir;
    RunOptions options;
    options.program = "/usr/bin/strace";
    options.arguments = {"-f",
                         "-qq",
                         "-o",
                         "trace.txt",
                         "-e",
                         "trace=openat,fsync,rename",
                         FILTRESP_BUILD_DIR "/filtresp-script",
                         "--coefficients",
                         dir.write("f.txt", "1 1\n1\n").string(),
                         "--out",
                         "out",
                         "--quiet"};
    options.script_keys = false;
    options.keep_dir = true;
    // The sanitizers' leak check cannot run under ptrace.
    options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    const ProgramRun r = test_support::run_program(options);
    ASSERT_EQ(r.exit_status, 0) << r.summary();
    // One entry a call, where it returned. The outputs are written by threads at once,
    // and strace splits a call that another thread's call interrupts into its start
    // ("fsync(5 <unfinished ...>") and its end ("<... fsync resumed>) = 0"), by thread.
    std::vector<std::string> calls;
    {
        std::istringstream trace(read_bytes(r.dir / "trace.txt"));
        std::map<std::string, std::string> started;  // thread -> its call's start
        const std::string unfinished = " <unfinished ...>";
        for (std::string line; std::getline(trace, line);) {
            const std::size_t space = line.find(' ');
            const std::string thread = line.substr(0, space);
            std::string call = line.substr(std::min(line.find_first_not_of(' ', space), line.size()));
            if (call.ends_with(unfinished)) {
                started[thread] = call.substr(0, call.size() - unfinished.size());
                continue;
            }
            if (call.starts_with("<... ")) {
                call = started[thread] + call.substr(call.find("resumed>") + 8);
                started.erase(thread);
            }
            calls.push_back(call);
        }
    }
    fs::remove_all(r.dir);
    // The index of the first call at or after from that holds every part, or calls.size().
    const auto find = [&](std::size_t from, std::initializer_list<std::string> parts) {
        for (std::size_t i = from; i < calls.size(); ++i) {
            bool all = true;
            for (const std::string& part : parts) all = all && calls[i].find(part) != std::string::npos;
            if (all) return i;
        }
        return calls.size();
    };
    const auto descriptor = [&](std::size_t call) { return calls[call].substr(calls[call].rfind("= ") + 2); };
    for (const char* name :
         {"magnitude.png", "printout-phase.pcl", "printout-phase.pdf", "response.csv", "analysis.csv"}) {
        SCOPED_TRACE(name);
        const std::size_t opened = find(0, {"openat(", "out/." + std::string(name) + ".", "O_EXCL"});
        ASSERT_LT(opened, calls.size()) << "not written aside";
        const std::size_t synced = find(opened, {"fsync(" + descriptor(opened) + ")", "= 0"});
        const std::size_t renamed = find(opened, {"rename(", "\"out/" + std::string(name) + "\")", "= 0"});
        ASSERT_LT(renamed, calls.size()) << "not renamed into place";
        EXPECT_LT(synced, renamed) << "renamed before it was on the disk";
        const std::size_t folder = find(renamed, {"openat(", "\"out\"", "O_DIRECTORY"});
        ASSERT_LT(folder, calls.size()) << "the folder is not opened after the rename";
        EXPECT_LT(find(folder, {"fsync(" + descriptor(folder) + ")", "= 0"}), calls.size()) << "nor synced";
    }
}

}  // namespace
