#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "printing/destinations/deadline.h"
#include "printing/destinations/destinations.h"

namespace printing {

namespace {

// A printer's raw port, as CUPS's socket backend talks to it: one connection a job, the
// whole job, our side shut, then the printer's close as the sign it has the job. A
// printer that takes the bytes into its buffers but never reads them never closes, so
// the job does not count as delivered.
class SocketDestination final : public vpc::PrinterDestination {
public:
    SocketDestination(const vpc::PrinterSetting& setting, Interruption interruption)
        : host_(setting.target),
          port_(std::to_string(setting.port)),
          where_(setting.where()),
          timeout_ms_(setting.timeout_ms),
          interruption_(std::move(interruption)) {}

    vpc::Delivery deliver(std::string_view job) noexcept override {
        std::string reason;
        const int fd = connect_to(reason);
        if (fd < 0) return {false, reason};
        const bool sent = send_all(fd, job, reason) && wait_for_close(fd, reason);
        ::close(fd);
        return {sent, reason};
    }
    std::string where() const override { return where_; }

private:
    std::string seconds() const { return std::to_string(timeout_ms_ / 1000) + " s"; }

    // The name is looked up on a thread of its own: getaddrinfo has no time limit of ours
    // (a resolver that never answers costs its own retries, 10 s and more) and cannot be
    // called off. The thread owns what it works on and is left to end by itself when the
    // lookup takes longer than the timeout.
    struct Lookup {
        std::string host;
        std::string port;
        int done[2] = {-1, -1};  // written to once the answer is in
        int error = 0;
        addrinfo* found = nullptr;
        ~Lookup() {
            if (found != nullptr) ::freeaddrinfo(found);
            for (const int fd : done)
                if (fd >= 0) ::close(fd);
        }
    };

    addrinfo* look_up(std::shared_ptr<Lookup>& lookup, std::string& reason) const {
        lookup = std::make_shared<Lookup>();
        lookup->host = host_;
        lookup->port = port_;
        if (::pipe2(lookup->done, O_CLOEXEC | O_NONBLOCK) != 0) {
            reason = std::string("cannot make a pipe: ") + std::strerror(errno);
            return nullptr;
        }
        try {
            std::thread([lookup] {
                addrinfo hints{};
                hints.ai_family = AF_UNSPEC;
                hints.ai_socktype = SOCK_STREAM;
                lookup->error =
                    ::getaddrinfo(lookup->host.c_str(), lookup->port.c_str(), &hints, &lookup->found);
                const char byte = 0;
                [[maybe_unused]] const ssize_t ignored = ::write(lookup->done[1], &byte, 1);
            }).detach();
        } catch (const std::system_error& error) {
            reason = std::string("cannot start the name lookup: ") + error.what();
            return nullptr;
        }
        pollfd done{lookup->done[0], POLLIN, 0};
        switch (wait_for(std::span(&done, 1), now_ms() + timeout_ms_, interruption_)) {
            case Waited::interrupted: reason = interrupted_reason; return nullptr;
            case Waited::timed_out: reason = "cannot find " + host_ + " within " + seconds(); return nullptr;
            case Waited::ready: break;
        }
        if (lookup->error != 0) {
            reason = "cannot find " + host_ + ": " + gai_strerror(lookup->error);
            return nullptr;
        }
        return lookup->found;
    }

    int connect_to(std::string& reason) const {
        std::shared_ptr<Lookup> lookup;
        const addrinfo* const found = look_up(lookup, reason);
        if (found == nullptr) return -1;
        const std::int64_t deadline = now_ms() + timeout_ms_;
        int fd = -1;
        for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
            fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) {
                reason = std::string("cannot make a socket: ") + std::strerror(errno);
                continue;
            }
            int error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
            bool interrupted = false;
            if (error == EINPROGRESS) {
                pollfd out{fd, POLLOUT, 0};
                const Waited waited = wait_for(std::span(&out, 1), deadline, interruption_);
                socklen_t length = sizeof error;
                interrupted = waited == Waited::interrupted;
                if (waited != Waited::ready)
                    error = ETIMEDOUT;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
            if (error != 0) {
                reason = interrupted          ? interrupted_reason
                         : error == ETIMEDOUT ? "no answer from " + host_ + " within " + seconds()
                                              : std::string(std::strerror(error));
                ::close(fd);
                fd = -1;
                if (interrupted) break;
            }
        }
        return fd;
    }

    bool send_all(int fd, std::string_view job, std::string& reason) const {
        std::int64_t deadline = now_ms() + timeout_ms_;
        while (!job.empty()) {
            const ssize_t sent = ::send(fd, job.data(), job.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                job.remove_prefix(static_cast<std::size_t>(sent));
                deadline = now_ms() + timeout_ms_;
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd out{fd, POLLOUT, 0};
                const Waited waited = wait_for(std::span(&out, 1), deadline, interruption_);
                if (waited == Waited::ready) continue;
                reason = waited == Waited::interrupted ? interrupted_reason
                                                       : "the printer took no byte for " + seconds();
                return false;
            }
            reason = std::string("the connection broke: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

    // Whatever the printer says back (some send status) is read and dropped.
    bool wait_for_close(int fd, std::string& reason) const {
        ::shutdown(fd, SHUT_WR);
        const std::int64_t deadline = now_ms() + timeout_ms_;
        for (;;) {
            pollfd in{fd, POLLIN, 0};
            const Waited waited = wait_for(std::span(&in, 1), deadline, interruption_);
            if (waited != Waited::ready) {
                reason = waited == Waited::interrupted
                             ? interrupted_reason
                             : "the printer did not take the whole job within " + seconds();
                return false;
            }
            char back[4096];
            const ssize_t got = ::recv(fd, back, sizeof back, 0);
            if (got == 0) return true;
            // A reset is a close with bytes it never read: the job did not arrive whole.
            if (got < 0 && errno != EINTR && errno != EAGAIN) {
                reason = std::string("the connection broke: ") + std::strerror(errno);
                return false;
            }
        }
    }

    std::string host_;
    std::string port_;
    std::string where_;
    int timeout_ms_;
    Interruption interruption_;
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> socket_destination(const vpc::PrinterSetting& setting,
                                                            Interruption interruption) {
    return std::make_unique<SocketDestination>(setting, std::move(interruption));
}

}  // namespace printing
