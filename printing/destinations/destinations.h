#pragma once
// The printer destination FILTRESP_PRINTER names, for a native front end to hand to the
// machine. Each takes a job whole or not at all and never waits longer than the
// setting's timeout for a byte to be taken.
#include <memory>

#include "host/bounded_wait.h"
#include "platform/printer_jobs.h"
#include "platform/settings.h"

namespace printing {

// How the person's wish to stop reaches a printout that waits on its printer. Every wait
// of a destination watches it and gives the job up at once, so that it is kept and the
// program ends without waiting out the printer.
using host::Interruption;

std::unique_ptr<vpc::PrinterDestination> make_destination(const vpc::PrinterSetting& setting,
                                                          Interruption interruption = {});

// For a machine that goes before the destination does: each run again of a front end a
// fresh PC, all printing to the one destination, so a PDF grows by every run's pages
// instead of starting again at the next run's first printout.
std::unique_ptr<vpc::PrinterDestination> borrowed_destination(vpc::PrinterDestination& destination);

// One each; make_destination chooses among them.
std::unique_ptr<vpc::PrinterDestination> cups_destination(const vpc::PrinterSetting& setting,
                                                          Interruption interruption = {});
std::unique_ptr<vpc::PrinterDestination> socket_destination(const vpc::PrinterSetting& setting,
                                                            Interruption interruption = {});
std::unique_ptr<vpc::PrinterDestination> command_destination(const vpc::PrinterSetting& setting,
                                                             Interruption interruption = {});
std::unique_ptr<vpc::PrinterDestination> pdf_destination(const vpc::PrinterSetting& setting);
std::unique_ptr<vpc::PrinterDestination> png_destination(const vpc::PrinterSetting& setting);

}  // namespace printing
