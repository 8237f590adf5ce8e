#include <cups/cups.h>
#include <poll.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "host/shared_library.h"
#include "printing/destinations/deadline.h"
#include "printing/destinations/destinations.h"

namespace printing {

namespace {

// libcups asks what to do each time the server has been silent for the timeout: give up.
int keep_waiting(http_t*, void*) { return 0; }

// The functions of libcups used here, from the library opened when a queue is the
// printer: only runs that print to CUPS load it.
struct Cups {
    host::SharedLibrary library{"libcups.so.2"};
    HOST_LIBRARY_FUNCTION(library, cupsServer);
    HOST_LIBRARY_FUNCTION(library, httpConnect2);
    HOST_LIBRARY_FUNCTION(library, ippPort);
    HOST_LIBRARY_FUNCTION(library, cupsEncryption);
    HOST_LIBRARY_FUNCTION(library, cupsLastErrorString);
    HOST_LIBRARY_FUNCTION(library, httpSetTimeout);
    HOST_LIBRARY_FUNCTION(library, httpClose);
    HOST_LIBRARY_FUNCTION(library, cupsGetNamedDest);
    HOST_LIBRARY_FUNCTION(library, cupsFreeDests);
    HOST_LIBRARY_FUNCTION(library, cupsCreateJob);
    HOST_LIBRARY_FUNCTION(library, cupsStartDocument);
    HOST_LIBRARY_FUNCTION(library, cupsWriteRequestData);
    HOST_LIBRARY_FUNCTION(library, cupsFinishDocument);
    HOST_LIBRARY_FUNCTION(library, cupsCancelJob2);
};

// What the submitting process tells the waiting one: a byte for each step done (the
// server answered, a part of the job went in), then the outcome and its reason.
constexpr char step_done = '.';
constexpr char job_taken = '+';
constexpr char job_refused = '-';

// The job's bytes go to the server in parts of this size, each a sign of progress.
constexpr std::size_t part_bytes = 64 * 1024;

void write_all_to(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A raw job, as `lp -o raw` submits one: the printer gets the job's bytes as they stand,
// through no filter. The server is the one CUPS clients use (CUPS_SERVER, client.conf,
// the local scheduler).
//
// libcups has waits of its own that no timeout of the caller's reaches (looking up the
// default queue reads the answer for a minute and more), and none of its calls can be
// called off. So the submission runs in a child process that the setting's timeout, or
// the person's wish to stop, ends with SIGKILL; every step the server answers gives it
// the timeout afresh, as any printer gets it for each byte it takes. A job whose
// submission is ended is kept, even if the server had it whole.
class CupsDestination final : public vpc::PrinterDestination {
public:
    CupsDestination(const vpc::PrinterSetting& setting, Interruption interruption)
        : queue_(setting.target),
          where_(setting.where()),
          timeout_ms_(setting.timeout_ms),
          interruption_(std::move(interruption)) {}

    vpc::Delivery deliver(std::string_view job) noexcept override {
        if (!cups_.library.error().empty()) return {false, cups_.library.error()};
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return {false, std::string("cannot make a pipe: ") + std::strerror(errno)};
        const pid_t child = ::fork();
        if (child < 0) {
            const int error = errno;
            ::close(report[0]);
            ::close(report[1]);
            return {false, std::string("cannot start the CUPS submission: ") + std::strerror(error)};
        }
        if (child == 0) {
            ::close(report[0]);
            become_submitter();
            submit(job, report[1]);
            _exit(0);
        }
        ::close(report[1]);
        vpc::Delivery delivery = await(child, report[0]);
        ::close(report[0]);
        return delivery;
    }
    std::string where() const override { return where_; }

private:
    std::string seconds() const { return std::to_string(timeout_ms_ / 1000) + " s"; }

    // The child has the parent's handlers, which would restore the terminal or wake the
    // parent's key wait; it needs neither, and ends by any signal as a plain process.
    static void become_submitter() noexcept {
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        sigemptyset(&default_action.sa_mask);
        for (int number = 1; number < NSIG; ++number) sigaction(number, &default_action, nullptr);
        struct sigaction ignore = default_action;
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    }

    vpc::Delivery await(pid_t child, int report) const noexcept {
        std::string said;
        std::int64_t deadline = now_ms() + timeout_ms_;
        std::string reason;
        for (;;) {
            pollfd in{report, POLLIN, 0};
            const Waited waited = wait_for(std::span(&in, 1), deadline, interruption_);
            if (waited != Waited::ready) {
                reason = waited == Waited::interrupted ? interrupted_reason
                                                       : "the CUPS server did not answer within " + seconds();
                ::kill(child, SIGKILL);
                break;
            }
            char chunk[512];
            const ssize_t got = ::read(report, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            for (const char c : std::string_view(chunk, static_cast<std::size_t>(got))) {
                if (!said.empty() || c != step_done)
                    said += c;
                else
                    deadline = now_ms() + timeout_ms_;
            }
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!reason.empty()) return {false, reason};
        if (!said.empty() && said[0] == job_taken) return {true, {}};
        if (!said.empty() && said[0] == job_refused) return {false, said.substr(1)};
        if (WIFSIGNALED(status))
            return {false, "the CUPS submission was ended by signal " + std::to_string(WTERMSIG(status))};
        return {false, "the CUPS submission ended without an answer"};
    }

    // In the child: every answer the server gives is reported at once.
    void submit(std::string_view job, int report) const noexcept {
        const auto step = [report] { write_all_to(report, std::string_view(&step_done, 1)); };
        const auto refused = [report](const std::string& why) {
            write_all_to(report, std::string(1, job_refused) + why);
        };
        const char* const server = cups_.cupsServer();
        http_t* http = cups_.httpConnect2(server, cups_.ippPort(), nullptr, AF_UNSPEC, cups_.cupsEncryption(),
                                          1, timeout_ms_, nullptr);
        if (http == nullptr) {
            refused(std::string("cannot reach the CUPS server ") + server + ": " +
                    cups_.cupsLastErrorString());
            return;
        }
        step();
        cups_.httpSetTimeout(http, timeout_ms_ / 1000.0, keep_waiting, nullptr);
        cups_dest_t* dest = cups_.cupsGetNamedDest(http, queue_.empty() ? nullptr : queue_.c_str(), nullptr);
        if (dest == nullptr) {
            refused(queue_.empty() ? "CUPS has no default queue" : "CUPS has no queue " + queue_);
            return;
        }
        step();
        const std::string name = dest->name;
        cups_.cupsFreeDests(1, dest);
        const int id = cups_.cupsCreateJob(http, name.c_str(), "filtresp printout", 0, nullptr);
        if (id == 0) {
            refused(std::string("CUPS refused the job: ") + cups_.cupsLastErrorString());
            return;
        }
        step();
        bool sent = cups_.cupsStartDocument(http, name.c_str(), id, "printout", CUPS_FORMAT_RAW, 1) ==
                    HTTP_STATUS_CONTINUE;
        while (sent && !job.empty()) {
            const std::string_view part = job.substr(0, part_bytes);
            sent = cups_.cupsWriteRequestData(http, part.data(), part.size()) == HTTP_STATUS_CONTINUE;
            job.remove_prefix(part.size());
            step();
        }
        const bool finished = cups_.cupsFinishDocument(http, name.c_str()) == IPP_STATUS_OK;
        if (sent && finished) {
            write_all_to(report, std::string_view(&job_taken, 1));
            return;
        }
        const std::string why = std::string("CUPS did not take the job: ") + cups_.cupsLastErrorString();
        cups_.cupsCancelJob2(http, name.c_str(), id, 0);
        refused(why);
    }

    std::string queue_;
    std::string where_;
    int timeout_ms_;
    Interruption interruption_;
    Cups cups_;
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> cups_destination(const vpc::PrinterSetting& setting,
                                                          Interruption interruption) {
    return std::make_unique<CupsDestination>(setting, std::move(interruption));
}

}  // namespace printing
