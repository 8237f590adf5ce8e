#pragma once
// For tests that draw: driver files of the screen modes the program meets, and a fresh machine in
// graphics mode started from one of them in a folder of its own.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include "platform/frontend.h"
#include "platform/machine.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_frontend.h"

namespace test_support {

// EGAVGA.BGI for one mode each: mode number, width, height, colours, x aspect.
inline constexpr const char* driver_640x480 = "FILTRESP-GRAPHICS-DRIVER 1\n2 640 480 16 10000\n";
inline constexpr const char* driver_640x350 = "FILTRESP-GRAPHICS-DRIVER 1\n1 640 350 16 7750\n";
inline constexpr const char* driver_720x348 = "FILTRESP-GRAPHICS-DRIVER 1\n0 720 348 16 6444\n";

// A scratch folder holding EGAVGA.BGI with the given text, handed to initgraph as its
// path so that the current directory stays untouched. Throws std::runtime_error when it
// cannot be made.
class DriverFolder : public ScratchFolder {
public:
    explicit DriverFolder(const std::string& driver_file);
};

// A fresh machine, installed for the program's calls, after initgraph on a driver
// folder of its own. It prints to prn.pcl in that folder unless given another path.
class GraphicsRig {
public:
    explicit GraphicsRig(const std::string& driver_file, const std::string& printer_path = "");
    GraphicsRig(const GraphicsRig&) = delete;
    GraphicsRig& operator=(const GraphicsRig&) = delete;

    // graphresult right after initgraph: 0 when graphics started.
    int initgraph_result() const { return initgraph_result_; }
    bool started() const { return initgraph_result_ == 0; }

    vpc::Machine& machine() { return machine_; }
    const vpc::Framebuffer& framebuffer() { return machine_.graphics().framebuffer(); }
    const std::filesystem::path& folder() const { return folder_.path(); }
    const std::filesystem::path& printer_file() const { return printer_file_; }

    // The printer file's bytes once the port has sent what it holds.
    std::string printed();

private:
    DriverFolder folder_;
    std::filesystem::path printer_file_;
    TestFrontend frontend_;  // drawing and printing never wait for a key
    vpc::Machine machine_;
    vpc::MachineScope scope_;
    int initgraph_result_ = 0;
};

}  // namespace test_support
