#pragma once
// Printers and name servers that take a connection or a question and never answer, for
// the tests of bounded waits: every wait on them must end by the program's own timeout
// or by the person, never by theirs.
#include <string>
#include <vector>

namespace test_support {

// A TCP port on the loopback whose connections are accepted and held open, never read
// and never answered: a CUPS server or a printer that hangs.
class SilentListener {
public:
    SilentListener();  // aborts when no port can be had: the loopback always has one
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int connections() const;  // accepted so far

private:
    int fd_ = -1;
    int port_ = 0;
    mutable std::vector<int> held_;
};

// A name server on port 53 of a loopback address (127.77.x.y) that reads every question and answers none, made
// the resolver of the calling thread and of every program it starts: /etc/resolv.conf is
// replaced in a mount namespace of the test's own, so nothing else on the machine sees
// it. The resolver is told to wait 30 s for an answer, twice: a lookup that only its own
// timeout ends outlasts any test. Needs the rights to mount and to bind port 53 (root);
// error() says what failed.
class SilentResolver {
public:
    SilentResolver();
    ~SilentResolver();
    SilentResolver(const SilentResolver&) = delete;
    SilentResolver& operator=(const SilentResolver&) = delete;
    bool started() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int questions() const;  // asked so far

private:
    int fd_ = -1;
    mutable int questions_ = 0;
    bool mounted_ = false;
    std::string conf_;
    std::string error_;
};

}  // namespace test_support
