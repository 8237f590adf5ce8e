#pragma once
// For benchmarks that draw or print: a machine in the build's default graphics mode, as
// the program finds it after initgraph, made of the product's own parts only: the
// headless front end with no keys (drawing and printing never wait for one) and the
// graphics driver file the build writes beside the programs.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frontends/script/script_frontend.h"
#include "platform/graphics.h"
#include "platform/machine.h"

namespace bench {

class GraphicsMachine {
public:
    GraphicsMachine()
        : folder_(new_folder()), frontend_({}, folder_), machine_(frontend_, settings()), scope_(machine_) {
        int driver = DETECT;
        int mode = 0;
        initgraph(&driver, &mode, FILTRESP_BUILD_DIR);
        if (graphresult() != 0) std::abort();
    }
    ~GraphicsMachine() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    GraphicsMachine(const GraphicsMachine&) = delete;
    GraphicsMachine& operator=(const GraphicsMachine&) = delete;

    vpc::Machine& machine() { return machine_; }
    const vpc::Framebuffer& framebuffer() { return machine_.graphics().framebuffer(); }
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path printer_file() const { return folder_ / "prn.pcl"; }

    // The printer file's bytes once the port has sent what it holds.
    std::string printed() {
        machine_.printer().flush();
        std::ifstream file(printer_file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

private:
    static std::filesystem::path new_folder() {
        std::string pattern = FILTRESP_BUILD_DIR "/bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }
    vpc::Settings settings() const {
        vpc::Settings settings;
        settings.printer.target = printer_file().string();
        settings.printer.keep_path = (folder_ / "prn-undelivered.pcl").string();
        return settings;
    }

    std::filesystem::path folder_;
    frontends::script::ScriptFrontend frontend_;
    vpc::Machine machine_;
    vpc::MachineScope scope_;
};

}  // namespace bench
