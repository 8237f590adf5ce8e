/*
 * Sets up loopback sockets that take traffic and never reply. SilentListener lets the kernel
 * complete connections and keeps them open until it is destroyed; SilentResolver binds a datagram
 * socket, then mounts its own resolv.conf over the system's. Both count lazily: what has queued up
 * is taken in only when connections or questions is called.
 */
#include "tests/support/silent_printers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace test_support {

SilentListener::SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    // The port stays 0, so the kernel picks a free one at bind and getsockname reports which.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    port_ = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
    for (const int peer : held_) ::close(peer);
    ::close(fd_);
}

// The kernel completes a connection in the listen queue whether or not it is accepted;
// accepting them here only counts them.
int SilentListener::connections() const {
    // The listening socket is non-blocking, so accept4 returns -1 once the queue is empty and the
    // loop ends.
    for (int peer; (peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) held_.push_back(peer);
    return static_cast<int>(held_.size());
}

SilentResolver::SilentResolver() {
    // Reads errno, so it must run straight after the call that failed.
    const auto fail = [this](const std::string& what) { error_ = what + ": " + std::strerror(errno); };
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // An address of this process's own on the loopback: tests run side by side each
    // have their server, and their questions.
    const unsigned pid = static_cast<unsigned>(::getpid());
    // The low two bytes of the pid become the last two numbers: pid 4660 (0x1234) gives
    // 127.77.18.52.
    const std::string server = "127.77." + std::to_string((pid >> 8) & 255) + "." + std::to_string(pid & 255);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    ::inet_pton(AF_INET, server.c_str(), &address.sin_addr);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("cannot bind " + server + " port 53");
        return;
    }
    char name[] = "/tmp/filtresp-resolv-XXXXXX";
    const int conf = ::mkstemp(name);
    if (conf < 0) {
        fail("cannot make a resolv.conf");
        return;
    }
    ::close(conf);
    conf_ = name;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is mounted.
    std::ofstream(conf_) << "nameserver " << server << "\noptions timeout:30 attempts:2\n";
    if (::unshare(CLONE_NEWNS) != 0) {
        fail("cannot make a mount namespace");
        return;
    }
    // Must come between unshare and the bind mount: with shared propagation the new mount would
    // spread back to the namespace this one was copied from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        fail("cannot make the mounts private");
        return;
    }
    if (::mount(conf_.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
        fail("cannot mount over /etc/resolv.conf");
        return;
    }
    mounted_ = true;
}

int SilentResolver::questions() const {
    char question[512];
    while (::recv(fd_, question, sizeof question, MSG_DONTWAIT) > 0) ++questions_;
    return questions_;
}

SilentResolver::~SilentResolver() {
    // Undoes only what the constructor reached: it may have returned early at any step. MNT_DETACH
    // lets the unmount succeed while the file is still open somewhere.
    if (mounted_) ::umount2("/etc/resolv.conf", MNT_DETACH);
    if (!conf_.empty()) ::unlink(conf_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace test_support
