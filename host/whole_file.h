#pragma once
// Putting a file in its place whole: written aside in the same folder under a name no
// other run takes, then moved or linked in by one system call, so a reader finds the
// old file or the new one and never half of either. Every file the program writes for
// a person (printouts on paper, batch outputs, screen dumps, the --again state) goes
// through here.
#include <filesystem>
#include <string>
#include <string_view>

namespace host {

struct FileWrite {
    bool written = false;
    // One line naming the path and the system's error ("cannot write out/response.csv:
    // No space left on device"); empty when written, and when create_file found the
    // name taken.
    std::string reason;
    explicit operator bool() const noexcept { return written; }
};

struct ReplaceOptions {
    // A symbolic link at the path stands for the file it names, which is replaced (made,
    // when the link dangles): a name the user gave is the user's choice. Without it the
    // link itself is replaced and nothing is ever written through it.
    bool follow_link = false;
    // Only a regular file or a missing name is replaced: a device node, FIFO or folder
    // named by mistake is refused, not swapped for a file.
    bool regular_only = false;
    // The file is on the disk before it takes the name, and the name before the call
    // returns (fsync of the file and of its folder), so even a system crash leaves the
    // old file or the new one. Off for files whose loss costs nothing, where the cost
    // of a disk flush a file would show (a script's dump at every key).
    bool durable = true;
};

// Replaces whatever is at path by bytes. A regular file replaced keeps its permission
// bits; a new one gets 0666 less the umask, as any file the program creates.
FileWrite replace_file(const std::filesystem::path& path, std::string_view bytes,
                       const ReplaceOptions& options = {}) noexcept;

// Puts bytes at path only if nothing is there, not even a dangling link: written false
// with an empty reason when the name is taken.
FileWrite create_file(const std::filesystem::path& path, std::string_view bytes,
                      bool durable = true) noexcept;

// A new empty file in folder named stem plus a suffix of its own, for a run that appends
// to a scratch file of its own beside others' (two runs in one folder): its path, or
// empty with reason set.
std::filesystem::path create_own_file(const std::filesystem::path& folder, const std::string& stem,
                                      std::string& reason) noexcept;

// For the whole process: a closed pipe and a file at the size limit (ulimit -f) fail
// the write (EPIPE, EFBIG) instead of ending the program halfway through a file, so
// both take the path of a full disk. Every program calls it before its first write.
void ignore_write_signals() noexcept;

}  // namespace host
