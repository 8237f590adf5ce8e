#pragma once
// The printer port. Bytes are held as a printer's own buffer holds them, so a job is not
// one system call per byte, and reach the destination on flush(): the machine flushes
// before every key wait and before the program ends by any path.
#include <cstdint>
#include <string>
#include <string_view>

namespace vpc {

class PrinterPort {
public:
    explicit PrinterPort(std::string destination_path);
    ~PrinterPort();
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    void write(std::string_view bytes) noexcept;
    void flush() noexcept;  // a failed or short write drops the bytes; never fatal

    const std::string& destination() const noexcept { return destination_; }
    std::uint64_t system_writes() const noexcept { return system_writes_; }

private:
    std::string destination_;
    std::string held_;
    int fd_ = -1;  // opened (append) at the first flush that has bytes
    std::uint64_t system_writes_ = 0;
};

}  // namespace vpc
