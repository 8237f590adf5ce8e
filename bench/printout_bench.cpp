// What printing for real costs, each beside the plainest way to do the same:
//   one job rendered and written as a PNG   vs  libpng writing the same bitmap directly
//   one job rendered and written as a PDF   vs  cairo writing the same bitmap as an image page
//   one job delivered over a loopback socket (connect, send, the printer's close)
//                                           vs  one plain write() of the same bytes to a file
#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <png.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/run_benchmarks.h"
#include "bench/graphics_machine.h"
#include "platform/graphics.h"
#include "printing/destinations/destinations.h"
#include "printing/paper/printout.h"
#include "printing/writers/page_files.h"
#include "program/print/laserjet.h"

namespace {

// The magnitude screen's frame, ticks, a curve and labels, printed once.
const std::string& plot_job() {
    // Built on the first call and kept. The string is read back before the rig's destructor
    // removes its folder.
    static const std::string job = [] {
        bench::GraphicsMachine rig;
        // The last 0 turns clipping off: the labels below, at x = -40 and y = 320, lie outside the
        // 400x300 viewport.
        setviewport(120, 70, 520, 370, 0);
        rectangle(0, 0, 400, 300);
        for (int x = 0; x <= 400; x += 40) line(x, 300, x, 295);
        // A sawtooth between 100 and 149 whose segments join: k = 1 runs from (0,107) to (1,114),
        // and k = 2 starts at (1,114).
        for (int k = 1; k <= 400; ++k) line(k - 1, 100 + (k * 7 % 50), k, 100 + ((k + 1) * 7 % 50));
        outtextxy(-40, 146, "0.4");
        outtextxy(170, 320, "f/fN");
        LJ_Graphic();
        return rig.printed();
    }();
    return job;
}

const printing::Bitmap& plot_page() {
    // Copies the bitmap out, as the rendered job is a temporary; at(0) throws if the job gave no
    // page.
    static const printing::Bitmap page = printing::render(plot_job()).pages.at(0).bitmap;
    return page;
}

// The renderer alone, the share of both file kinds below.
void BM_render_job(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(printing::render(plot_job()));
}
BENCHMARK(BM_render_job)->Unit(benchmark::kMillisecond);

void BM_job_to_png(benchmark::State& state) {
    for (auto _ : state) {
        // Rendering is inside the timed loop, so the figure covers the job's bytes to the finished
        // PNG.
        const printing::Rendered rendered = printing::render(plot_job());
        benchmark::DoNotOptimize(printing::page_png(rendered.pages.front().bitmap));
    }
}
BENCHMARK(BM_job_to_png)->Unit(benchmark::kMillisecond);

void append_png(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the string that png_set_write_fn was given, so the file collects in memory
    // and no disk time is counted.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The baseline: the rendered bitmap handed to libpng as it lies, no rendering, no
// inversion into a copy.
void BM_baseline_libpng_same_bitmap(benchmark::State& state) {
    const printing::Bitmap& page = plot_page();
    for (auto _ : state) {
        std::string bytes;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by longjmp to this point, so it must be set before the calls below
        // that can fail.
        if (setjmp(png_jmpbuf(png)) != 0) std::abort();
        png_set_write_fn(png, &bytes, append_png, nullptr);
        // One bit per pixel in grey, which lets the packed rows go in without being unpacked.
        png_set_IHDR(png, info, page.width_px, page.height_px, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows start stride() bytes apart; the offset is computed in size_t, not int.
        for (int y = 0; y < page.height_px; ++y)
            png_write_row(
                png, const_cast<png_bytep>(page.dots.data() + static_cast<std::size_t>(y) * page.stride()));
        png_write_end(png, nullptr);
        // Frees both structures on every pass, so memory does not grow with the iteration count.
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_baseline_libpng_same_bitmap)->Unit(benchmark::kMillisecond);

void BM_job_to_pdf(benchmark::State& state) {
    for (auto _ : state) {
        const printing::Rendered rendered = printing::render(plot_job());
        // The list holds a pointer into rendered, which therefore has to stay alive through the
        // call.
        benchmark::DoNotOptimize(printing::pages_pdf({&rendered.pages.front().bitmap}));
    }
}
BENCHMARK(BM_job_to_pdf)->Unit(benchmark::kMillisecond);

cairo_status_t append_pdf(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    // Any other status would put the cairo surface into an error state.
    return CAIRO_STATUS_SUCCESS;
}

// The baseline: an image surface already holding the page, painted as one image on one
// PDF page by cairo.
void BM_baseline_cairo_same_bitmap_as_image_page(benchmark::State& state) {
    const printing::Bitmap& page = plot_page();
    // A1 holds one bit per pixel, used below as a mask. It is filled once, outside the timed loop.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A1, page.width_px, page.height_px);
    // cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
    // it may work from stale contents.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // In A1 on a little-endian machine the leftmost pixel is the lowest bit: x = 10 sets bit 2 of
    // byte 1. Rows use cairo's own stride, which may differ from the page's.
    for (int y = 0; y < page.height_px; ++y)
        for (int x = 0; x < page.width_px; ++x)
            if (page.at(x, y)) data[y * stride + x / 8] |= static_cast<unsigned char>(1u << (x % 8));
    cairo_surface_mark_dirty(image);
    for (auto _ : state) {
        std::string bytes;
        // The page size is in points, 72 to the inch: 612x792 is 8.5x11 inches.
        cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(append_pdf, &bytes, 612, 792);
        cairo_t* cr = cairo_create(pdf);
        // Makes one bitmap dot 1/dpi inch: at 300 dpi a dot is 0.24 points, and 2550 dots span the
        // 612.
        cairo_scale(cr, 72.0 / page.dpi, 72.0 / page.dpi);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        // Paints the black source through the set bits only, leaving the rest of the page
        // untouched.
        cairo_mask(cr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_show_page(cr);
        cairo_destroy(cr);
        // Finishing writes the rest of the PDF through append_pdf, so it has to come before bytes
        // is used and while it still exists.
        cairo_surface_finish(pdf);
        cairo_surface_destroy(pdf);
        benchmark::DoNotOptimize(bytes);
    }
    cairo_surface_destroy(image);
}
BENCHMARK(BM_baseline_cairo_same_bitmap_as_image_page)->Unit(benchmark::kMillisecond);

// A printer's raw port on the loopback that reads each job to its end and closes.
class LoopbackPrinter {
public:
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname reads back.
    // The socket listens before the thread starts, so an early connection queues instead of being
    // refused.
    LoopbackPrinter() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            std::vector<char> chunk(1 << 16);
            while (!stop_) {
                // The 20 ms limit brings the loop back to stop_ even when nobody connects.
                pollfd in{fd_, POLLIN, 0};
                if (::poll(&in, 1, 20) <= 0) continue;
                const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (peer < 0) continue;
                // Reads until the sender ends its side or an error occurs; only then is the
                // connection closed.
                while (::read(peer, chunk.data(), chunk.size()) > 0) {
                }
                ::close(peer);
            }
        });
    }
    // The thread is joined before the listening socket is closed, so it never polls a descriptor
    // that is gone.
    ~LoopbackPrinter() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while the thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_job_over_loopback_socket(benchmark::State& state) {
    // Declared before the destination, so it is destroyed after it and is listening for every
    // delivery.
    LoopbackPrinter printer;
    vpc::PrinterSetting setting;
    setting.kind = vpc::PrinterKind::socket;
    setting.target = "127.0.0.1";
    setting.port = static_cast<std::uint16_t>(printer.port());
    const auto destination = printing::make_destination(setting);
    // A failed delivery marks the run as an error, which run_benchmarks turns into exit status 1.
    for (auto _ : state)
        if (!destination->deliver(plot_job()).delivered) state.SkipWithError("the loopback printer refused");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plot_job().size()));
}
BENCHMARK(BM_job_over_loopback_socket)->Unit(benchmark::kMicrosecond);

void BM_baseline_plain_write_of_the_job(benchmark::State& state) {
    char name[] = "/tmp/filtresp-bench-XXXXXX";
    // The name is unlinked at once; the file lives on until fd is closed, so nothing is left
    // behind.
    const int fd = ::mkstemp(name);
    ::unlink(name);
    for (auto _ : state) {
        // Writing at offset 0 each time overwrites the same bytes, so the file stays one job long.
        // A partial write counts as a failure.
        if (::pwrite(fd, plot_job().data(), plot_job().size(), 0) != static_cast<ssize_t>(plot_job().size()))
            state.SkipWithError("short write");
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plot_job().size()));
}
BENCHMARK(BM_baseline_plain_write_of_the_job)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv); }
