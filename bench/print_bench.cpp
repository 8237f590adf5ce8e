// One printout job as F1 on a plot screen sends it, to a file, beside the same bytes
// handed to the system in one write(). The job's counter system_writes says how many
// calls the printer port made for it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/run_benchmarks.h"
#include "bench/graphics_machine.h"
#include "platform/graphics.h"
#include "program/print/laserjet.h"

namespace {

// Truncating now and then keeps the file small; both benchmarks pay it alike.
constexpr std::int64_t jobs_per_truncate = 256;

// A machine on the magnitude screen's geometry with a picture of about a plot's density.
struct PrintRig : bench::GraphicsMachine {
    PrintRig() {
        setviewport(120, 70, 520, 370, 0);
        rectangle(0, 0, 400, 300);
        for (int x = 0; x <= 400; x += 40) line(x, 300, x, 295);
        for (int k = 1; k <= 400; ++k) line(k - 1, 100 + (k * 7 % 50), k, 100 + ((k + 1) * 7 % 50));
        outtextxy(-40, 146, "0.4");
        outtextxy(170, 320, "f/fN");
        setviewport(120, 70, 520, 370, 1);
    }

    std::string one_job() {
        LJ_Graphic();
        std::string bytes = printed();
        std::filesystem::resize_file(printer_file(), 0);
        return bytes;
    }
};

void BM_printout_job(benchmark::State& state) {
    PrintRig rig;
    const std::size_t job_bytes = rig.one_job().size();
    const std::uint64_t writes_before = rig.machine().printer().system_writes();
    std::int64_t jobs = 0;
    for (auto _ : state) {
        LJ_Graphic();
        rig.machine().printer().flush();
        if (++jobs % jobs_per_truncate == 0) std::filesystem::resize_file(rig.printer_file(), 0);
    }
    state.SetBytesProcessed(jobs * static_cast<std::int64_t>(job_bytes));
    state.counters["system_writes"] =
        benchmark::Counter(static_cast<double>(rig.machine().printer().system_writes() - writes_before) /
                           static_cast<double>(jobs));
    state.counters["job_bytes"] = static_cast<double>(job_bytes);
}
BENCHMARK(BM_printout_job)->Unit(benchmark::kMicrosecond);

void BM_same_bytes_one_write(benchmark::State& state) {
    PrintRig rig;
    const std::string job = rig.one_job();
    const int fd = ::open(rig.printer_file().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) std::abort();
    std::int64_t jobs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::write(fd, job.data(), job.size()));
        if (++jobs % jobs_per_truncate == 0) std::filesystem::resize_file(rig.printer_file(), 0);
    }
    ::close(fd);
    state.SetBytesProcessed(jobs * static_cast<std::int64_t>(job.size()));
    state.counters["system_writes"] = 1;
    state.counters["job_bytes"] = static_cast<double>(job.size());
}
BENCHMARK(BM_same_bytes_one_write)->Unit(benchmark::kMicrosecond);

// The part of a job that is reading the screen: one getpixel per printed pixel.
void BM_pixel_reads_of_one_job(benchmark::State& state) {
    PrintRig rig;
    setviewport(0, 0, getmaxx(), getmaxy(), 0);
    const int bytes = getmaxx() / 8;
    for (auto _ : state) {
        unsigned lit = 0;
        for (int y = 0; y <= getmaxy(); ++y)
            for (int x = 0; x < 8 * bytes; ++x) lit += getpixel(x, y) != 0 ? 1u : 0u;
        benchmark::DoNotOptimize(lit);
    }
}
BENCHMARK(BM_pixel_reads_of_one_job)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks(argc, argv); }
