#include "platform/printer.h"

#include <cstdarg>

#include "platform/internal/format.h"
#include "platform/machine.h"

namespace pc {

// The stream has no buffer of its own: the bytes go to the port at once, and the port
// decides when they reach the destination.
int fprintf(Stream, const char* format, ...) noexcept {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string bytes = vpc::internal::vformat(format, arguments);
    va_end(arguments);
    vpc::this_machine().printer().write(bytes);
    return static_cast<int>(bytes.size());
}

}  // namespace pc
