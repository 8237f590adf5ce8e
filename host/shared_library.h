#pragma once
// A system library opened when it is first needed rather than linked: libcups and cairo
// bring some forty libraries of their own (TLS, Kerberos, X11, fonts), chafa brings
// glib, and loading them would cost every start of the program milliseconds and
// megabytes though few runs print to a queue or a PDF, and symbol art is one image kind
// of three. The headers still give every type and signature.
#include <dlfcn.h>

#include <string>

namespace host {

class SharedLibrary {
public:
    // Stays loaded once opened: such libraries keep state of their own that an unload
    // would strand.
    explicit SharedLibrary(const char* file) noexcept
        : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
        if (handle_ == nullptr) {
            const char* why = dlerror();
            error_ = std::string("cannot load ") + file +
                     (why != nullptr ? std::string(": ") + why : std::string());
        }
    }
    ~SharedLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Empty when the library and every function asked for were found.
    const std::string& error() const noexcept { return error_; }

    // The library's function of that name, as its header declares it (Declared is
    // decltype of the declaration); null, and error() says so, when it is missing.
    template <typename Declared>
    Declared* function(const char* name) noexcept {
        if (handle_ == nullptr) return nullptr;
        void* found = dlsym(handle_, name);
        if (found == nullptr && error_.empty()) error_ = std::string("no ") + name + " in the loaded library";
        return reinterpret_cast<Declared*>(found);
    }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace host

// A member holding the library's function of that name, typed by its header's
// declaration, the name written once:
//     struct Cups { host::SharedLibrary library{"libcups.so.2"}; HOST_LIBRARY_FUNCTION(library, cupsServer); };
// A macro, because only the preprocessor can make the one name a type, a member and a
// string.
#define HOST_LIBRARY_FUNCTION(library, name) \
    decltype(::name)* name = (library).function<decltype(::name)>(#name)
