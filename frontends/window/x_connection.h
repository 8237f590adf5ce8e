#pragma once
// What the window does on its X connection itself, where SDL's own way costs the
// process a wake-up it does not need. SDL's update of a few cells puts the window's
// shared memory image and then waits for the server's reply to a round trip (the
// memory may not be written again before the server has read it): a second wake-up at
// every blink of the cursor. Here the cells go as the core protocol's PutImage, the
// pixels inside the request, with nothing to wait for. SDL's timed event wait counts
// its timeout in milliseconds that are sometimes read a little ahead, and then sleeps
// another millisecond after the time has come; here the wait is one poll.
#include <SDL.h>

#include <memory>
#include <vector>

namespace frontends::window {

class XConnection {
public:
    // Empty when the window is not on an X server (SDL's other drivers do as they
    // must). Call from the thread that drives SDL's video, as every member.
    static std::unique_ptr<XConnection> of(SDL_Window* window);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Sends the rectangles of the window's surface and flushes them to the server. False
    // when the surface's pixels are not laid out as an image of the window's visual
    // (SDL then sends them its own way).
    bool put(const SDL_Surface& surface, const std::vector<SDL_Rect>& rects);

    // Sends what is buffered, then sleeps until the server sends something, other_fd is
    // readable or timeout_ms have passed (-1: no limit). Call once SDL has taken every
    // event there is; returns at once when Xlib already holds one.
    void wait(int timeout_ms, int other_fd);

    // Frees what the server holds for it while the connection still stands; without it
    // the server frees that when the connection closes.
    void release() noexcept;

private:
    struct Connection;
    explicit XConnection(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

}  // namespace frontends::window
