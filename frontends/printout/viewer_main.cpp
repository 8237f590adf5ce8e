/*
 * Turns one printout into pages and sends them to files, to a terminal a page at a time, or to
 * standard output one below the other. run_viewer keeps a fixed order: arguments and environment
 * are checked before the input is opened, the input is rendered from a bounded source, a failed
 * read ends the run, and only then does a page go anywhere. The refuse and unreadable helpers tie
 * a message to its exit status, so a caller ends with their return value. Pages that were rendered
 * before an error in the printout are still shown, with status 1.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/build_info.h"
#include "frontends/printout/page_view.h"
#include "frontends/printout/viewer.h"
#include "frontends/tty/image_kind.h"
#include "frontends/tty/pager.h"
#include "frontends/tty/terminal_picture.h"
#include "host/escaped.h"
#include "host/fd_io.h"
#include "host/whole_file.h"
#include "printing/writers/numbered_pages.h"
#include "printing/writers/page_files.h"

namespace frontends::printout {

namespace {

constexpr const char* help =
    "usage: filtresp-printout [--png DIR] [--pdf FILE] PRINTOUT\n"
    "Shows the pages of a printout file (the LaserJet jobs filtresp's F1 sends,\n"
    "prn.pcl by default; - is standard input) in this terminal as filtresp shows\n"
    "pictures: a sixel or kitty image where the terminal has one, symbol art\n"
    "elsewhere (FILTRESP_IMAGE chooses: auto, sixel, kitty or symbols), a page at a\n"
    "time: a key shows the next, q or Escape ends. Into a file or a pipe, every page.\n"
    "\n"
    "Options:\n"
    "  --png DIR   write each page as DIR/printout-N.png, N after those there\n"
    "              (DIR is made when missing)\n"
    "  --pdf FILE  write the pages as one PDF, a US Letter page each\n"
    "  --help      this text\n"
    "  --version   the version and the commit it was built from\n"
    "\n"
    "Each dot lies where a LaserJet puts it on US Letter paper, at the printout's\n"
    "resolution. Exit status: 0; 1 when the printout cannot be read; 2 for a bad\n"
    "command line.\n";

// An option not given stays an empty optional, which is how run_viewer chooses between writing
// files and showing pages. Both may be set: the PNGs are then written first, the PDF after them.
struct CommandLine {
    std::string input;
    std::optional<std::string> png_dir;
    std::optional<std::string> pdf_file;
};

// The message is escaped here as a whole, so callers pass arguments as typed, only shortened.
int refuse(const std::string& message) {
    std::fprintf(stderr, "filtresp-printout: %s (filtresp-printout --help lists the options)\n",
                 host::escaped(message).c_str());
    return usage_status;
}

// Serves failed output as well as failed input: a PNG, a PDF or standard output that cannot be
// written also ends with status 1.
int unreadable(const std::string& message) {
    std::fprintf(stderr, "filtresp-printout: %s\n", host::escaped(message).c_str());
    return unreadable_status;
}

// The printout is read a piece at a time and never past this. One printout of the
// program is about 52 KB, so 64 MiB holds some 1,200 of them, six times the 200 pages
// the viewer shows: /dev/zero, /dev/urandom or a pipe that never ends stop here.
constexpr std::size_t max_printout_bytes = std::size_t{64} << 20;

// A file, a device or a pipe as the renderer's source: what it holds is one piece.
class InputSource : public printing::Source {
public:
    explicit InputSource(int fd) : fd_(fd) {}

    // Each call overwrites piece_, so a view handed out earlier holds good only until the next
    // call. An empty view means the end, a read error or too much input; error() and too_long()
    // tell which.
    std::string_view next() override {
        if (error_ != 0 || too_long_) return {};
        // One byte past the bound tells a stream that ends at it from one that goes on.
        const std::size_t want = std::min(sizeof piece_, max_printout_bytes + 1 - read_);
        ssize_t got;
        // A signal that arrives before any byte is read makes read fail with EINTR; that is no
        // error of the input, so the read is repeated.
        do got = ::read(fd_, piece_, want);
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            // Kept at once, since later library calls may change errno before run_viewer puts it
            // into words.
            error_ = errno;
            return {};
        }
        read_ += static_cast<std::size_t>(got);
        // With exactly 67,108,864 bytes read, the next call asks for 1 byte: getting 0 means the
        // input ended at the bound and is accepted, getting 1 makes read_ 67,108,865 and the input
        // is refused.
        if (read_ > max_printout_bytes) {
            too_long_ = true;
            return {};
        }
        return {piece_, static_cast<std::size_t>(got)};
    }

    int error() const { return error_; }
    bool too_long() const { return too_long_; }

private:
    int fd_;
    char piece_[65536];
    std::size_t read_ = 0;
    int error_ = 0;
    bool too_long_ = false;
};

// Input quoted in a message: a name or a word of any length is still one line.
std::string cut(std::string_view text) {
    // A text of 200 bytes comes back whole; one of 201 becomes its first 200 bytes and "... (201
    // bytes)". Cutting comes before escaping, so the size told is that of the text as given.
    constexpr std::size_t longest = 200;
    if (text.size() <= longest) return std::string(text);
    return std::string(text.substr(0, longest)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// A person at a terminal gets a page at a time; output into a file or a pipe, or input
// from standard input (no keys to read), gets every page one below the other.
bool paging(const std::string& input) { return input != "-" && frontends::tty::at_a_terminal(); }

}  // namespace

int run_viewer(int argc, char** argv, char** envp) {
    CommandLine line;
    std::vector<std::string> inputs;
    // Options and the file name may come in any order. --help and --version act when the loop
    // reaches them, so a bad argument before them is refused first.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help") {
            std::fputs(help, stdout);
            return 0;
        }
        if (option == "--version") {
            std::printf("filtresp-printout %s (commit %s)\n", frontends::common::project_version(),
                        frontends::common::source_commit());
            return 0;
        }
        if (option == "--png" || option == "--pdf") {
            // The next word is taken as the value whatever it looks like: "--png --pdf" names a
            // folder "--pdf". Given twice, an option keeps its last value.
            if (i + 1 == argc) return refuse(std::string(option) + " needs a value");
            (option == "--png" ? line.png_dir : line.pdf_file) = argv[++i];
            continue;
        }
        // A lone "-" has size 1 and passes on to the inputs, as the name of standard input.
        if (option.size() > 1 && option.starts_with('-'))
            return refuse("unknown argument '" + cut(option) + "'");
        inputs.emplace_back(option);
    }
    if (inputs.size() != 1)
        return refuse(inputs.empty() ? "name the printout file" : "name one printout file");
    line.input = inputs.front();
    const vpc::Environment environment = vpc::environment_of(envp);
    // Checked even when only files are to be written, and before the input is opened: a bad
    // setting is a usage error, status 2.
    const auto image = frontends::tty::image_setting_from(environment);
    if (!image.setting) return refuse(image.error);

    const int fd =
        line.input == "-" ? STDIN_FILENO : ::open(line.input.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return unreadable("cannot read " + cut(line.input) + ": " + std::strerror(errno));
    const auto input = std::make_unique<InputSource>(fd);
    // The renderer sees a failed read only as an empty piece, like an end. So the source is asked
    // for errors before any note is printed: notes on a printout cut short would mislead.
    const printing::Rendered rendered = printing::render(*input);
    if (fd != STDIN_FILENO) ::close(fd);
    if (input->error() != 0)
        return unreadable("cannot read " + cut(line.input) + ": " + std::strerror(input->error()));
    if (input->too_long())
        return unreadable(cut(line.input) + " goes on past " + std::to_string(max_printout_bytes >> 20) +
                          " MiB: no printout is that long");
    const std::string shown_input = host::escaped(cut(line.input));
    for (const auto& note : rendered.notes)
        std::fprintf(stderr, "filtresp-printout: %s: byte %zu: %s\n", shown_input.c_str(), note.offset,
                     host::escaped(note.text).c_str());
    if (rendered.notes_left_out > 0)
        std::fprintf(stderr, "filtresp-printout: %s: %zu more notes\n", shown_input.c_str(),
                     rendered.notes_left_out);

    // Settled before output starts; an output failure below returns its own status instead.
    int status = rendered.ok() ? 0 : unreadable_status;
    if (line.png_dir || line.pdf_file) {
        // Each file whole, as the printer's pdf: and png: destinations write them: an old
        // PDF stays until the new one is complete, and a page number taken meanwhile by
        // another program is passed over.
        host::ignore_write_signals();
        if (line.png_dir) {
            // Made when missing, as filtresp-script makes its --out folder.
            std::error_code failure;
            std::filesystem::create_directories(*line.png_dir, failure);
            if (failure)
                return unreadable("cannot make the folder " + cut(*line.png_dir) + ": " + failure.message());
            printing::NumberedPages numbered(*line.png_dir);
            if (const std::string reason = numbered.scan(); !reason.empty()) return unreadable(reason);
            // Pages go out one after another: when the third fails, the first two files stay and
            // the PDF is not begun.
            for (const auto& page : rendered.pages) {
                const auto png = printing::page_png(page.bitmap);
                if (!png) return unreadable("libpng cannot make the picture of a page");
                std::string where;
                if (const host::FileWrite written = numbered.put(*png, where); !written)
                    return unreadable(written.reason);
            }
        }
        if (line.pdf_file) {
            // These point into rendered.pages, which must stay unchanged until pages_pdf returns.
            std::vector<const printing::Bitmap*> pages;
            for (const auto& page : rendered.pages) pages.push_back(&page.bitmap);
            const auto pdf = printing::pages_pdf(pages);
            if (!pdf) return unreadable("cairo cannot make the PDF");
            if (const host::FileWrite written =
                    host::replace_file(*line.pdf_file, *pdf, {.follow_link = true, .regular_only = true});
                !written)
                return unreadable(written.reason);
        }
    } else if (paging(line.input)) {
        const Terminal terminal = frontends::tty::terminal_of(environment, *image.setting);
        const auto& pages = rendered.pages;
        // show_paged counts pages from 0, the page's number and line from 1. A negative result is
        // a failed write, a positive one is handed to end_by, and 0 goes on to the closing
        // messages.
        const int ending = frontends::tty::show_paged(
            terminal.kind, pages.size(),
            [&](std::size_t i) { return page_bytes(pages[i].bitmap, terminal, static_cast<int>(i) + 1); },
            [&](std::size_t i, bool last) {
                return page_line(i + 1, pages.size(), pages[i].bitmap.dpi, terminal.kind, last);
            });
        if (ending < 0) return unreadable("cannot write to standard output");
        if (ending > 0) return frontends::tty::end_by(ending);
    } else {
        const Terminal terminal = frontends::tty::terminal_of(environment, *image.setting);
        for (std::size_t i = 0; i < rendered.pages.size(); ++i) {
            const std::string title = "page " + std::to_string(i + 1) + " of " +
                                      std::to_string(rendered.pages.size()) + " (" +
                                      std::to_string(rendered.pages[i].bitmap.dpi) + " dpi)\n";
            // Title and picture both go straight to the descriptor, so stdio's buffer cannot
            // change their order.
            if (!host::write_all(STDOUT_FILENO, title) ||
                !host::write_all(STDOUT_FILENO,
                                 page_bytes(rendered.pages[i].bitmap, terminal, static_cast<int>(i) + 1)))
                return unreadable("cannot write to standard output");
        }
    }
    if (!rendered.ok())
        std::fprintf(stderr, "filtresp-printout: %s: %s\n", shown_input.c_str(),
                     host::escaped(rendered.error).c_str());
    // A printout without pages but also without an error keeps status 0; only this line tells of
    // it.
    if (rendered.pages.empty() && rendered.ok())
        std::fprintf(stderr, "filtresp-printout: %s holds no page\n", shown_input.c_str());
    return status;
}

}  // namespace frontends::printout
