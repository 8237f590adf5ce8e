#pragma once
// The printer destination FILTRESP_PRINTER names, for a native front end to hand to the
// machine. Each takes a job whole or not at all and never waits longer than the
// setting's timeout for a byte to be taken.
#include <functional>
#include <memory>
#include <vector>

#include "platform/printer_jobs.h"
#include "platform/settings.h"

namespace printing {

// How the person's wish to stop reaches a printout that waits on its printer: the
// descriptors that become readable when it may have come (a signal's wake-up, a key),
// and the question whether it did, which takes in what made them readable. Every wait
// of a destination watches them and gives the job up at once, so that it is kept and
// the program ends without waiting out the printer. None given: only the timeout ends
// a wait.
struct Interruption {
    std::vector<int> fds;
    std::function<bool()> requested;
};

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
