#pragma once
// The printer destination FILTRESP_PRINTER names, for a native front end to hand to the
// machine. Each takes a job whole or not at all and never waits longer than the
// setting's timeout for a byte to be taken.
#include <memory>

#include "platform/printer_jobs.h"
#include "platform/settings.h"

namespace printing {

std::unique_ptr<vpc::PrinterDestination> make_destination(const vpc::PrinterSetting& setting);

// One each; make_destination chooses among them.
std::unique_ptr<vpc::PrinterDestination> cups_destination(const vpc::PrinterSetting& setting);
std::unique_ptr<vpc::PrinterDestination> socket_destination(const vpc::PrinterSetting& setting);
std::unique_ptr<vpc::PrinterDestination> command_destination(const vpc::PrinterSetting& setting);
std::unique_ptr<vpc::PrinterDestination> pdf_destination(const vpc::PrinterSetting& setting);
std::unique_ptr<vpc::PrinterDestination> png_destination(const vpc::PrinterSetting& setting);

}  // namespace printing
