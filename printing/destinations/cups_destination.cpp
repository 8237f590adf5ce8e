#include <cups/cups.h>

#include <string>

#include "host/shared_library.h"
#include "printing/destinations/destinations.h"

namespace printing {

namespace {

// libcups asks what to do each time the server has been silent for the timeout: give up.
int keep_waiting(http_t*, void*) { return 0; }

// The functions of libcups used here, from the library opened when a queue is the
// printer: only runs that print to CUPS load it.
struct Cups {
    host::SharedLibrary library{"libcups.so.2"};
    HOST_LIBRARY_FUNCTION(library, cupsServer);
    HOST_LIBRARY_FUNCTION(library, httpConnect2);
    HOST_LIBRARY_FUNCTION(library, ippPort);
    HOST_LIBRARY_FUNCTION(library, cupsEncryption);
    HOST_LIBRARY_FUNCTION(library, cupsLastErrorString);
    HOST_LIBRARY_FUNCTION(library, httpSetTimeout);
    HOST_LIBRARY_FUNCTION(library, httpClose);
    HOST_LIBRARY_FUNCTION(library, cupsGetNamedDest);
    HOST_LIBRARY_FUNCTION(library, cupsFreeDests);
    HOST_LIBRARY_FUNCTION(library, cupsCreateJob);
    HOST_LIBRARY_FUNCTION(library, cupsStartDocument);
    HOST_LIBRARY_FUNCTION(library, cupsWriteRequestData);
    HOST_LIBRARY_FUNCTION(library, cupsFinishDocument);
    HOST_LIBRARY_FUNCTION(library, cupsCancelJob2);
};

// A raw job, as `lp -o raw` submits one: the printer gets the job's bytes as they stand,
// through no filter. The server is the one CUPS clients use (CUPS_SERVER, client.conf,
// the local scheduler); the connection and every answer get the setting's timeout.
class CupsDestination final : public vpc::PrinterDestination {
public:
    explicit CupsDestination(const vpc::PrinterSetting& setting)
        : queue_(setting.target), where_(setting.where()), timeout_ms_(setting.timeout_ms) {}

    vpc::Delivery deliver(std::string_view job) noexcept override {
        if (!cups_.library.error().empty()) return {false, cups_.library.error()};
        const char* const server = cups_.cupsServer();
        http_t* http = cups_.httpConnect2(server, cups_.ippPort(), nullptr, AF_UNSPEC, cups_.cupsEncryption(),
                                          1, timeout_ms_, nullptr);
        if (http == nullptr)
            return {false, std::string("cannot reach the CUPS server ") + server + ": " +
                               cups_.cupsLastErrorString()};
        cups_.httpSetTimeout(http, timeout_ms_ / 1000.0, keep_waiting, nullptr);
        vpc::Delivery delivery = submit(http, job);
        cups_.httpClose(http);
        return delivery;
    }
    std::string where() const override { return where_; }

private:
    vpc::Delivery submit(http_t* http, std::string_view job) const {
        cups_dest_t* dest = cups_.cupsGetNamedDest(http, queue_.empty() ? nullptr : queue_.c_str(), nullptr);
        if (dest == nullptr)
            return {false, queue_.empty() ? "CUPS has no default queue" : "CUPS has no queue " + queue_};
        const std::string name = dest->name;
        cups_.cupsFreeDests(1, dest);
        const int id = cups_.cupsCreateJob(http, name.c_str(), "filtresp printout", 0, nullptr);
        if (id == 0) return {false, std::string("CUPS refused the job: ") + cups_.cupsLastErrorString()};
        bool sent = cups_.cupsStartDocument(http, name.c_str(), id, "printout", CUPS_FORMAT_RAW, 1) ==
                    HTTP_STATUS_CONTINUE;
        sent = sent && cups_.cupsWriteRequestData(http, job.data(), job.size()) == HTTP_STATUS_CONTINUE;
        const bool finished = cups_.cupsFinishDocument(http, name.c_str()) == IPP_STATUS_OK;
        if (sent && finished) return {true, {}};
        const std::string why = std::string("CUPS did not take the job: ") + cups_.cupsLastErrorString();
        cups_.cupsCancelJob2(http, name.c_str(), id, 0);
        return {false, why};
    }

    std::string queue_;
    std::string where_;
    int timeout_ms_;
    Cups cups_;
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> cups_destination(const vpc::PrinterSetting& setting) {
    return std::make_unique<CupsDestination>(setting);
}

}  // namespace printing
