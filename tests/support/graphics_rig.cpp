/*
 * Builds a machine that is already in graphics mode: the driver text is written to a scratch
 * folder, the machine is made and installed, and initgraph is pointed at that folder.
 */
#include "tests/support/graphics_rig.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/graphics.h"

namespace test_support {

namespace {

vpc::Settings printing_to(const std::filesystem::path& printer_file, const std::filesystem::path& folder) {
    vpc::Settings settings;
    settings.printer.target = printer_file.string();
    settings.printer.named = true;
    settings.printer.keep_path = (folder / "prn-undelivered.pcl").string();
    return settings;
}

}  // namespace

DriverFolder::DriverFolder(const std::string& driver_file) : ScratchFolder("graphics-rig") {
    // The stream is a temporary, closed at the end of this statement, so the driver is on disk
    // before initgraph looks for it.
    std::ofstream(path() / "EGAVGA.BGI", std::ios::binary) << driver_file;
}

// Members are initialised in the order the class declares them: the folder must exist before the
// printer path and the machine's settings are derived from it.
GraphicsRig::GraphicsRig(const std::string& driver_file, const std::string& printer_path)
    : folder_(driver_file),
      printer_file_(printer_path.empty() ? folder_.path() / "prn.pcl" : std::filesystem::path(printer_path)),
      machine_(frontend_, printing_to(printer_file_, folder_.path())),
      scope_(machine_) {
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, folder_.path().c_str());
    initgraph_result_ = graphresult();
}

std::string GraphicsRig::printed() {
    machine_.printer().flush();
    return read_file(printer_file_);
}

}  // namespace test_support
