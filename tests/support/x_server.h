#pragma once
// An X server of a test's own: Xvfb on a free display, handed out only once a client
// can connect, its clients run under a time limit.
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"

namespace test_support {

// Xvfb on a free display number (it picks one and says which), ended with the object.
// It never resets: a client started the moment the last one left must still connect.
// Xvfb names its display before it accepts connections, so display() stays empty until
// a client has connected (or the wait gave up, or the server died).
class XServer {
public:
    explicit XServer(const std::string& screen = "1024x768x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& display() const { return display_; }

    // Runs an X client (xdotool, import) against this server, with only PATH and DISPLAY
    // set, ended after a time limit so that a hung server cannot hang the test. Its exit
    // status (-1 when it did not exit normally); its standard output into output.
    int run(std::vector<std::string> argv, std::string* output = nullptr) const;

    // For a failure's message: the display, whether the server still runs, what it said.
    std::string state() const;

private:
    ScratchFolder log_;
    pid_t pid_ = 0;
    std::string display_;
};

}  // namespace test_support
