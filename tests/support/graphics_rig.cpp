#include "tests/support/graphics_rig.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/graphics.h"

namespace test_support {

namespace {

// mkdtemp: tests and benchmarks run side by side, each needs a folder no other touches.
std::filesystem::path new_folder() {
    std::string pattern = FILTRESP_BUILD_DIR "/graphics-rig-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder like " + pattern);
    return pattern;
}

vpc::Settings printing_to(const std::filesystem::path& printer_file) {
    vpc::Settings settings;
    settings.printer_path = printer_file.string();
    return settings;
}

}  // namespace

DriverFolder::DriverFolder(const std::string& driver_file) : path_(new_folder()) {
    std::ofstream(path_ / "EGAVGA.BGI", std::ios::binary) << driver_file;
}

DriverFolder::~DriverFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

GraphicsRig::GraphicsRig(const std::string& driver_file, const std::string& printer_path)
    : folder_(driver_file),
      printer_file_(printer_path.empty() ? folder_.path() / "prn.pcl" : std::filesystem::path(printer_path)),
      machine_(frontend_, printing_to(printer_file_)),
      scope_(machine_) {
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, folder_.path().c_str());
    initgraph_result_ = graphresult();
}

std::string GraphicsRig::printed() {
    machine_.printer().flush();
    std::ifstream file(printer_file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace test_support
