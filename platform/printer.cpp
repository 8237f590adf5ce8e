#include "platform/printer.h"

#include <cstdarg>
#include <string_view>

#include "platform/internal/format.h"
#include "platform/machine.h"

namespace pc {

// The stream has no buffer of its own: the bytes go to the port at once, and the port
// decides when they reach the destination.
int fprintf(Stream, const char* format, ...) noexcept {
    std::va_list arguments;
    va_start(arguments, format);
    // A raster row goes out one "%c" a byte, tens of thousands a page: that one byte
    // straight to the port, as the formatter would have made it.
    if (format[0] == '%' && format[1] == 'c' && format[2] == '\0') {
        const char byte = static_cast<char>(static_cast<unsigned char>(va_arg(arguments, int)));
        va_end(arguments);
        vpc::this_machine().printer().write(std::string_view(&byte, 1));
        return 1;
    }
    const std::string bytes = vpc::internal::vformat(format, arguments);
    va_end(arguments);
    vpc::this_machine().printer().write(bytes);
    return static_cast<int>(bytes.size());
}

}  // namespace pc
