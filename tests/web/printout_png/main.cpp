// The browser test's reference for a printout's page: the native printout renderer and
// PNG writer on the same job bytes.
//   printout_png JOB.pcl PAGE.png   (the job's first page)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "printout/printout.h"
#include "printout/writers/page_files.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: printout_png JOB.pcl PAGE.png\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string job{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const printout::Rendered rendered = printout::render(job);
    if (!rendered.ok() || rendered.pages.empty()) {
        std::fprintf(stderr, "printout_png: %s\n", rendered.ok() ? "no page" : rendered.error.c_str());
        return 1;
    }
    const auto png = printout::page_png(rendered.pages.front().bitmap);
    std::ofstream out(argv[2], std::ios::binary);
    if (!png || !out.write(png->data(), static_cast<std::streamsize>(png->size()))) return 1;
    return 0;
}
