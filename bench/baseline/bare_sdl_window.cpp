// The baseline the window front end is measured against: a bare SDL2 program that opens
// a window of the same size, presents one frame (light grey), and then only waits for
// events. A key press repaints the rectangle given on the command line in another
// colour, so the key-to-frame benchmark has the same work to time. With --blink it also
// blinks a cursor-sized rectangle at the text cursor's rate (a change every 8 frames of
// a 60 Hz monitor), the work the window front end does idle on the form.
//   bare_sdl_window [--blink] [X Y WIDTH HEIGHT]
#include <SDL.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool blink = argc > 1 && std::strcmp(argv[1], "--blink") == 0;
    if (blink) {
        --argc;
        ++argv;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 540,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) return 1;
    SDL_Rect changed{0, 0, 9, 21};
    if (argc == 5) changed = {std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 170, 170, 170));
    SDL_UpdateWindowSurface(window);
    bool dark = false;
    // The underline cursor: a cell's width, its last two of 16 rows at 540 lines for 400.
    const SDL_Rect cursor{changed.x, changed.y + 19, 9, 3};
    constexpr Uint32 blink_ms = 8 * 1000 / 60;
    Uint32 next_blink = SDL_GetTicks() + blink_ms;
    bool cursor_on = true;
    SDL_Event event;
    for (;;) {
        if (blink) {
            const Uint32 now = SDL_GetTicks();
            if (static_cast<Sint32>(next_blink - now) <= 0) {
                cursor_on = !cursor_on;
                next_blink += blink_ms;
                surface = SDL_GetWindowSurface(window);
                SDL_FillRect(surface, &cursor,
                             cursor_on ? SDL_MapRGB(surface->format, 170, 170, 170)
                                       : SDL_MapRGB(surface->format, 0, 0, 170));
                SDL_UpdateWindowSurfaceRects(window, &cursor, 1);
                continue;
            }
            if (SDL_WaitEventTimeout(&event, static_cast<int>(next_blink - now)) == 0) continue;
        } else if (SDL_WaitEvent(&event) == 0) {
            break;
        }
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_KEYDOWN) {
            dark = !dark;
            surface = SDL_GetWindowSurface(window);
            SDL_FillRect(
                surface, &changed,
                dark ? SDL_MapRGB(surface->format, 0, 0, 170) : SDL_MapRGB(surface->format, 170, 170, 170));
            SDL_UpdateWindowSurfaceRects(window, &changed, 1);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            SDL_UpdateWindowSurface(window);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
