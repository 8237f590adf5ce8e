/*
 * Builds the destination for a printer setting by its kind, and wraps a destination that already
 * exists so that another owner can hold it without owning it. Only the kinds listed with an
 * interruption are handed one; the PDF and PNG ones are made without it.
 */
#include "printing/destinations/destinations.h"

#include <utility>

namespace printing {

std::unique_ptr<vpc::PrinterDestination> make_destination(const vpc::PrinterSetting& setting,
                                                          Interruption interruption) {
    switch (setting.kind) {
        case vpc::PrinterKind::file: return vpc::file_destination(setting, std::move(interruption));
        case vpc::PrinterKind::cups: return cups_destination(setting, std::move(interruption));
        case vpc::PrinterKind::socket: return socket_destination(setting, std::move(interruption));
        case vpc::PrinterKind::command: return command_destination(setting, std::move(interruption));
        case vpc::PrinterKind::pdf: return pdf_destination(setting);
        case vpc::PrinterKind::png: return png_destination(setting);
    }
    // The switch has no default, so a kind without a case of its own ends up here.
    return vpc::platform_destination(setting);
}

namespace {

class BorrowedDestination final : public vpc::PrinterDestination {
public:
    explicit BorrowedDestination(vpc::PrinterDestination& destination) : destination_(destination) {}
    vpc::Delivery deliver(std::string_view job) noexcept override { return destination_.deliver(job); }
    std::string where() const override { return destination_.where(); }
    std::uint64_t system_writes() const noexcept override { return destination_.system_writes(); }

private:
    // Not owned: it must outlive this wrapper, whose end leaves it and its state alone.
    vpc::PrinterDestination& destination_;
};

}  // namespace

std::unique_ptr<vpc::PrinterDestination> borrowed_destination(vpc::PrinterDestination& destination) {
    return std::make_unique<BorrowedDestination>(destination);
}

}  // namespace printing
