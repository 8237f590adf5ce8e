#include "printing/destinations/destinations.h"

#include <utility>

namespace printing {

std::unique_ptr<vpc::PrinterDestination> make_destination(const vpc::PrinterSetting& setting,
                                                          Interruption interruption) {
    switch (setting.kind) {
        case vpc::PrinterKind::file: return vpc::file_destination(setting);
        case vpc::PrinterKind::cups: return cups_destination(setting, std::move(interruption));
        case vpc::PrinterKind::socket: return socket_destination(setting, std::move(interruption));
        case vpc::PrinterKind::command: return command_destination(setting, std::move(interruption));
        case vpc::PrinterKind::pdf: return pdf_destination(setting);
        case vpc::PrinterKind::png: return png_destination(setting);
    }
    return vpc::platform_destination(setting);
}

}  // namespace printing
