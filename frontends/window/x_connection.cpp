#include "frontends/window/x_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace frontends::window {

struct XConnection::Connection {
    ::Display* display = nullptr;
    ::Window window = 0;
    ::Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
};

XConnection::XConnection(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

XConnection::~XConnection() = default;

std::unique_ptr<XConnection> XConnection::of(SDL_Window* window) {
    SDL_SysWMinfo system{};
    SDL_VERSION(&system.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &system) != SDL_TRUE ||
        system.subsystem != SDL_SYSWM_X11)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = system.info.x11.display;
    connection->window = system.info.x11.window;
    // The visual and depth SDL made the window with: an image of another depth is refused.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection->display, connection->window, &attributes) == 0) return nullptr;
    connection->visual = attributes.visual;
    connection->depth = attributes.depth;
    XGCValues values{};
    values.graphics_exposures = False;
    connection->gc = XCreateGC(connection->display, connection->window, GCGraphicsExposures, &values);
    if (connection->gc == nullptr) return nullptr;
    return std::unique_ptr<XConnection>(new XConnection(std::move(connection)));
}

bool XConnection::put(const SDL_Surface& surface, const std::vector<SDL_Rect>& rects) {
    if (!connection_ || surface.pixels == nullptr) return false;
    Connection& x = *connection_;
    // The image only describes the surface's memory, which stays SDL's.
    XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                                 static_cast<char*>(surface.pixels), static_cast<unsigned>(surface.w),
                                 static_cast<unsigned>(surface.h), 32, surface.pitch);
    if (image == nullptr) return false;
    // The surface is in this machine's byte order; Xlib reorders for a server of the other.
    image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    const SDL_PixelFormat& format = *surface.format;
    const bool same_layout = image->bits_per_pixel == format.BitsPerPixel &&
                             image->red_mask == format.Rmask && image->green_mask == format.Gmask &&
                             image->blue_mask == format.Bmask;
    if (same_layout) {
        for (const SDL_Rect& rect : rects)
            if (rect.w > 0 && rect.h > 0)
                XPutImage(x.display, x.window, x.gc, image, rect.x, rect.y, rect.x, rect.y,
                          static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
        XFlush(x.display);
    }
    image->data = nullptr;
    XDestroyImage(image);
    return same_layout;
}

void XConnection::wait(int timeout_ms, int other_fd) {
    if (!connection_) return;
    ::Display* display = connection_->display;
    XFlush(display);
    // Read from the socket already, by a call that waited for a reply or room to write.
    if (XEventsQueued(display, QueuedAlready) > 0) return;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {other_fd, POLLIN, 0}};
    // Woken early by a signal, the caller looks at the time again.
    poll(fds, other_fd >= 0 ? 2 : 1, timeout_ms);
}

void XConnection::release() noexcept {
    if (!connection_) return;
    XFreeGC(connection_->display, connection_->gc);
    connection_.reset();
}

}  // namespace frontends::window
