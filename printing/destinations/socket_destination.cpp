#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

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
    explicit SocketDestination(const vpc::PrinterSetting& setting)
        : host_(setting.target),
          port_(std::to_string(setting.port)),
          where_(setting.where()),
          timeout_ms_(setting.timeout_ms) {}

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

    int connect_to(std::string& reason) const {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (const int error = ::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found); error != 0) {
            reason = "cannot find " + host_ + ": " + gai_strerror(error);
            return -1;
        }
        const std::int64_t deadline = now_ms() + timeout_ms_;
        int fd = -1;
        for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
            fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) {
                reason = std::string("cannot make a socket: ") + std::strerror(errno);
                continue;
            }
            int error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
            if (error == EINPROGRESS) {
                pollfd out{fd, POLLOUT, 0};
                int ready = 0;
                while ((ready = ::poll(&out, 1, left_ms(deadline))) < 0 && errno == EINTR) {
                }
                socklen_t length = sizeof error;
                if (ready == 0)
                    error = ETIMEDOUT;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
            }
            if (error != 0) {
                reason = error == ETIMEDOUT ? "no answer from " + host_ + " within " + seconds()
                                            : std::string(std::strerror(error));
                ::close(fd);
                fd = -1;
            }
        }
        ::freeaddrinfo(found);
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
                if (left_ms(deadline) > 0 && (::poll(&out, 1, left_ms(deadline)) >= 0 || errno == EINTR))
                    continue;
                reason = "the printer took no byte for " + seconds();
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
            const int ready = ::poll(&in, 1, left_ms(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) {
                reason = "the printer did not take the whole job within " + seconds();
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
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> socket_destination(const vpc::PrinterSetting& setting) {
    return std::make_unique<SocketDestination>(setting);
}

}  // namespace printing
