#pragma once
// Reading a small file named from outside (a coefficient file, the state, the driver
// file) so that what is checked is what is read: the name is opened once, without
// blocking (a FIFO or a device put in a file's place neither waits for a writer nor
// is read without end), the descriptor itself is checked, and at most the bound and one
// byte more are read, so a file that grows meanwhile is refused rather than read on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace host {

enum class SmallFileFailure {
    none,
    missing,      // nothing at the path, or a folder on the way is a file
    folder,       // a folder where the file belongs
    not_regular,  // a FIFO, a device, a socket
    too_large,    // larger than the bound, or grown past it while read
    system,       // any other error opening or reading it: `error` says which
};

struct SmallFile {
    std::optional<std::string> bytes;  // the whole file, when it was read
    SmallFileFailure failure = SmallFileFailure::none;
    int error = 0;            // errno, for missing and system
    std::uintmax_t size = 0;  // the size it had (at least max_bytes + 1 when too large)

    // strerror for a failure with an errno, as one line
    std::string error_text() const;
};

SmallFile read_small_file(const std::string& path, std::size_t max_bytes);

}  // namespace host
