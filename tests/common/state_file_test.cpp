#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "frontends/common/key_script.h"
#include "frontends/common/state_file.h"
#include "frontends/common/type_ahead.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using frontends::common::FormKeyRecorder;
using frontends::common::Key;

using TempDir = test_support::ScratchFolder;

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(StateFile, PathFollowsXdgStateHomeThenHome) {
    struct Case {
        const char* name;
        vpc::Environment environment;
        std::optional<fs::path> path;
    };
    const Case cases[] = {
        {"XDG_STATE_HOME", {{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, "/s/filtresp/form-keys"},
        {"HOME alone", {{"HOME", "/h"}}, "/h/.local/state/filtresp/form-keys"},
        {"an empty XDG_STATE_HOME",
         {{"XDG_STATE_HOME", ""}, {"HOME", "/h"}},
         "/h/.local/state/filtresp/form-keys"},
        // A relative value is to be ignored: the state must not move with the folder.
        {"a relative XDG_STATE_HOME",
         {{"XDG_STATE_HOME", "s"}, {"HOME", "/h"}},
         "/h/.local/state/filtresp/form-keys"},
        {"neither", {}, std::nullopt},
        {"a relative HOME", {{"HOME", "h"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontends::common::state_file_path(c.environment), c.path);
    }
}

TEST(StateFile, WrittenKeysReadBackTheSame) {
    const TempDir dir;
    const fs::path path = dir.path() / "new" / "folders" / "form-keys";
    // Every kind of key: named, joined numbers, a letter, '#', raw bytes, a lone 0.
    const std::vector<Key> keys = {{'1'}, {'.'}, {'5'}, {0, 80}, {'-'},   {'2'}, {9},      {'F'}, {'1'},
                                   {'#'}, {255}, {3},   {32},    {0, 59}, {13},  {0, 200}, {8},   {0}};
    ASSERT_TRUE(frontends::common::write_state_file(path, keys));
    const auto read = frontends::common::read_state_file(path);
    ASSERT_TRUE(read.keys) << read.error;
    // The bytes are what the program sees: 0 and an unnamed scan code read back as two keys.
    const auto bytes = [](const std::vector<Key>& ks) {
        std::vector<std::uint8_t> all;
        for (const Key& k : ks) all.insert(all.end(), k.begin(), k.end());
        return all;
    };
    EXPECT_EQ(bytes(*read.keys), bytes(keys));
    std::ifstream in(path);
    std::string magic, script;
    std::getline(in, magic);
    std::getline(in, script);
    EXPECT_EQ(magic, "filtresp form keys 1");
    EXPECT_EQ(script, "1.5 Down -2 Tab F 1 #35 #255 #3 Space F1 Enter #0 #200 Bksp #0");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST(StateFile, MissingOrDamagedIsOneLine) {
    const TempDir dir;
    const fs::path path = dir.path() / "form-keys";
    const std::string where = path.string();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string error;
    };
    const Case cases[] = {
        {"missing", [] {}, "--again: no earlier run to type again (" + where + " does not exist)"},
        {"empty", [&] { write(path, ""); },
         "--again: " + where + " is damaged: its first line is not 'filtresp form keys 1'"},
        {"another file", [&] { write(path, "hello\n1 Down 1\n"); },
         "--again: " + where + " is damaged: its first line is not 'filtresp form keys 1'"},
        {"a bad token", [&] { write(path, "filtresp form keys 1\n1 #999\n"); },
         "--again: " + where + " is damaged: key script: '#999' is not a raw byte (#0 to #255)"},
        {"a folder", [&] { fs::create_directory(path); }, "--again: " + where + " is damaged: not a file"},
        {"huge", [&] { write(path, "filtresp form keys 1\n" + std::string(70000, '1') + "\n"); },
         "--again: " + where + " is damaged: larger than a form's keys can be"},
        // Opened without waiting for a writer; a plain open would block the run here.
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "--again: " + where + " is damaged: not a file"},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", path); },
         "--again: " + where + " is damaged: not a file"},
        {"a link to a file whose every read fails", [&] { fs::create_symlink("/proc/self/mem", path); },
         "--again: cannot read " + where + ": Input/output error"},
        // 0 bytes by its size and megabytes by its reading.
        {"a link to a file larger than it says", [&] { fs::create_symlink("/proc/kallsyms", path); },
         "--again: " + where + " is damaged: larger than a form's keys can be"},
        {"a link to itself", [&] { fs::create_symlink(path, path); },
         "--again: cannot read " + where + ": Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        c.make();
        const auto read = frontends::common::read_state_file(path);
        EXPECT_FALSE(read.keys);
        EXPECT_EQ(read.error, c.error);
    }
}

// The state's folder closed to the user: the system's reason, not a damaged file. Root
// may search any folder, so as root the read is done by a child that is nobody.
TEST(StateFile, AFolderThatCannotBeSearchedIsSaidSo) {
    const TempDir dir;
    const fs::path closed = dir.path() / "closed";
    fs::create_directory(closed);
    const fs::path path = closed / "form-keys";
    ASSERT_TRUE(frontends::common::write_state_file(path, {{'1'}}));
    fs::permissions(closed, fs::perms::owner_all);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        if (::geteuid() == 0) {
            constexpr uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
        } else {
            fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_write);
        }
        const std::string error = frontends::common::read_state_file(path).error;
        const bool written = ::write(pipe_fds[1], error.data(), error.size()) == ssize_t(error.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(pipe_fds[1]);
    std::string error;
    char chunk[256];
    for (ssize_t got; (got = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0;)
        error.append(chunk, std::size_t(got));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(closed, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(error, "--again: cannot read " + path.string() + ": Permission denied");
}

TEST(StateFile, AKeptStateReplacesWhatStoodAtThePath) {
    const TempDir dir;
    const fs::path path = dir.path() / "form-keys";
    // A FIFO would block a plain open for writing until someone reads it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ASSERT_TRUE(frontends::common::write_state_file(path, {{'7'}}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    // A link to a file elsewhere is replaced, and what it pointed at is left alone.
    const fs::path other = dir.path() / "other";
    write(other, "precious\n");
    fs::remove(path);
    fs::create_symlink(other, path);
    ASSERT_TRUE(frontends::common::write_state_file(path, {{'8'}}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    std::ifstream in(other);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "precious");
}

TEST(StateFile, WritingWhereItCannotIsFalseAndNothingElse) {
    const TempDir dir;
    write(dir.path() / "file", "x");
    EXPECT_FALSE(frontends::common::write_state_file(dir.path() / "file" / "sub" / "form-keys", {{'1'}}));
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A front end with no keys of its own that looks at the state file the moment the run
// ends: given the display back (release), or ending the process (input_ended).
class LookingAtTheEnd final : public vpc::Frontend {
public:
    explicit LookingAtTheEnd(fs::path state) : state_(std::move(state)) {}
    void present(const vpc::Display&) override {}
    bool read_keys(vpc::KeyBytes&, int) override { return false; }
    void tone(unsigned) override {}
    void pause(unsigned) override {}
    void release(const vpc::RunEnd&) noexcept override { seen = contents(state_); }
    [[noreturn]] void input_ended(const vpc::RunEnd&) noexcept override {
        _exit(contents(state_) == kept ? 0 : 1);
    }
    std::string seen;
    static constexpr const char* kept = "filtresp form keys 1\n1 Tab 2\n";

private:
    fs::path state_;
};

// The keys typed up to F10, then the end at once: the keys were written beside the run,
// and are on the disk whole before it ends either way.
void type_and_end(const fs::path& path, LookingAtTheEnd& inner, bool ending) {
    frontends::common::TypeAheadFrontend typed(inner, {{'1'}, {9}, {'2'}, {0, 68}}, path);
    vpc::KeyBytes keys;
    while (typed.read_keys(keys, 0)) {
    }
    if (ending) typed.input_ended({});
    typed.release({});
}

TEST(StateFile, KeptBeforeTheRunEnds) {
    const TempDir dir;
    const fs::path path = dir.path() / "state" / "form-keys";
    LookingAtTheEnd inner(path);
    type_and_end(path, inner, false);
    EXPECT_EQ(inner.seen, LookingAtTheEnd::kept);
    fs::remove(path);
    EXPECT_EXIT(type_and_end(path, inner, true), ::testing::ExitedWithCode(0), "");
}

TEST(FormKeyRecorder, KeepsTheKeysBeforeTheLastF10BeforeThePlots) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> feeds;  // as read_keys delivers them
        int stop_after = -1;                           // the plots came up after this feed
        int f10_reports;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"one burst", {{'1', 0, 80, '1', 9, '1', 0, 68}}, 0, 1, {{'1'}, {0, 80}, {'1'}, {9}, {'1'}}},
        {"F10 split between two reads", {{'1', 0}, {68}}, 1, 1, {{'1'}}},
        {"no F10 yet", {{'1', 0, 59, 27}}, -1, 0, {}},
        // 68 on its own is the letter D, not F10.
        {"a plain 68", {{68, 0, 68}}, 0, 1, {{68}}},
        {"a 0 with another scan code, then F10", {{0, 3, 0, 68}}, 0, 1, {{0, 3}}},
        {"keys on the plots are not the form's", {{'1', 0, 68}, {0, 59, 0, 68, 13}}, 0, 1, {{'1'}}},
        // F1 opens the help, the first F10 closes it, the second plots.
        {"an F10 that closed the help", {{0, 59, 0, 68, '2'}, {0, 68}}, 1, 2, {{0, 59}, {0, 68}, {'2'}}},
        {"no plots after F10 (the graphics did not start)", {{'3', 0, 68}}, -1, 1, {{'3'}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormKeyRecorder recorder;
        int f10_reports = 0;
        for (int i = 0; i < static_cast<int>(c.feeds.size()); ++i) {
            f10_reports += recorder.feed(c.feeds[i].data(), c.feeds[i].size());
            if (i == c.stop_after) recorder.stop();
        }
        EXPECT_EQ(f10_reports, c.f10_reports);
        EXPECT_EQ(recorder.keys(), c.keys);
    }
}

}  // namespace
