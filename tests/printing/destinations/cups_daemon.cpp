/*
 * Runs a private CUPS scheduler for the printing tests. The constructor builds a folder under
 * /tmp, writes the configuration, the queue and its PPD there, starts cupsd on them and waits
 * until its socket takes a connection. Jobs sent to that socket end up in one output file, which
 * wait_for_output polls. The destructor stops the scheduler before it removes the folder. A step
 * that is checked and fails leaves its reason in error_ for the test to report.
 */
#include "tests/printing/destinations/cups_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/processes.h"

namespace printing_test {

namespace {

constexpr const char* cupsd = "/usr/sbin/cupsd";

// The temporary stream is closed at the end of the statement, so the file is complete before cupsd
// is started on it.
void write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty, which lets wait_for_output poll before the device
// file exists.
std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A connection is tried because the socket's file can exist before anyone listens on it.
bool accepts(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short, so the path keeps its closing
    // NUL.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A PPD whose one filter is CUPS's gziptoany, which copies a job that is not compressed
// as it stands: cupsd writes a queue's output to a file: device only through a filter.
constexpr const char* pass_through_ppd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "FILTRESP.PPD"
*Manufacturer: "filtresp"
*Product: "(filtresp test printer)"
*ModelName: "filtresp test printer"
*ShortNickName: "filtresp test printer"
*NickName: "filtresp test printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsVersion: 2.4
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 36 594 756"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
)ppd";

}  // namespace

CupsDaemon::CupsDaemon() {
    if (::access(cupsd, X_OK) != 0) {
        error_ = std::string(cupsd) + " is not installed (Debian's cups-daemon)";
        return;
    }
    installed_ = true;
    // mkdtemp writes the final name over the X's, so this must be an array that can be changed,
    // not a pointer to a literal.
    char name[] = "/tmp/filtresp-cupsd-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
        error_ = "cannot make a folder for cupsd";
        return;
    }
    // Stored as soon as the folder exists, so the destructor removes it whichever later step
    // fails. mkdtemp gives the folder mode 0700; it is opened to 0755 because cupsd's unprivileged
    // user has to pass through it.
    folder_ = name;
    ::chmod(name, 0755);
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "ppd", "out"})
        std::filesystem::create_directories(folder_ / sub);
    // The filters and the device write as cupsd's unprivileged user.
    ::chmod((folder_ / "out").c_str(), 0777);
    ::chmod((folder_ / "tmp").c_str(), 0777);
    const std::string root = folder_.string();
    // The socket in the folder is the one address listened on, and its name must match what
    // socket() returns.
    write_file(folder_ / "cupsd.conf",
               "Listen " + root +
                   "/cups.sock\n"
                   "LogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                   "</Policy>\n");
    // FileDevice Yes is what lets a queue print to a file: address; the other entries move the
    // scheduler's working paths into the folder.
    write_file(folder_ / "cups-files.conf", "FileDevice Yes\nPrintcap " + root + "/printcap\nServerRoot " +
                                                root + "\nRequestRoot " + root + "/spool\nCacheDir " + root +
                                                "/cache\nStateDir " + root + "/state\nTempDir " + root +
                                                "/tmp\nAccessLog " + root + "/log/access_log\nErrorLog " +
                                                root + "/log/error_log\nPageLog " + root + "/log/page_log\n");
    // DefaultPrinter makes this the queue for jobs that name none. The file must be the one
    // output() returns.
    write_file(folder_ / "printers.conf",
               "<DefaultPrinter raw>\nState Idle\nAccepting Yes\nDeviceURI file://" + root +
                   "/out/out.prn\n</DefaultPrinter>\n");
    // cupsd finds a queue's PPD by name, so raw.ppd has to match the queue called raw.
    write_file(folder_ / "ppd" / "raw.ppd", pass_through_ppd);

    const std::string conf = root + "/cupsd.conf";
    const std::string files = root + "/cups-files.conf";
    const std::string log = root + "/log/cupsd.out";
    // -f keeps cupsd in the foreground, so pid_ is the scheduler itself and can be waited for and
    // stopped.
    pid_ = test_support::spawn({cupsd, "-f", "-c", conf, "-s", files}, {"PATH=/usr/sbin:/usr/bin:/bin"}, -1,
                               log);
    if (pid_ <= 0) {
        pid_ = -1;
        error_ = "cannot start cupsd";
        return;
    }
    // A loaded machine can take a while to start a scheduler.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!accepts(socket())) {
        int status = 0;
        // The child has been reaped here, so pid_ is cleared: the destructor must not signal a
        // number that may by then belong to another process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "cupsd ended at once: " + read_whole(log) + read_whole(folder_ / "log" / "error_log");
            return;
        }
        // pid_ is kept on this path: started() is false because of error_, yet the destructor
        // still has a process to stop.
        if (std::chrono::steady_clock::now() > deadline) {
            error_ = "cupsd did not open its socket within 30 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

CupsDaemon::~CupsDaemon() {
    // Waiting for the end matters as much as the signal: a scheduler still running could write
    // into the folder while it is being removed.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // With an error code, remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

// The size is checked before the clock, so the file is read at least once even with a timeout of
// 0. The result may be shorter or longer than size; the caller compares the contents.
std::string CupsDaemon::wait_for_output(std::size_t size, int timeout_ms) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::string bytes = read_whole(output());
        if (bytes.size() >= size || std::chrono::steady_clock::now() > deadline) return bytes;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace printing_test
