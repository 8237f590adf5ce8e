// The baseline the window front end is measured against: a bare SDL2 program that opens
// a window of the same size, presents one frame (light grey), and then only waits for
// events. A key press repaints the rectangle given on the command line in another
// colour, so the key-to-frame benchmark has the same work to time.
//   bare_sdl_window [X Y WIDTH HEIGHT]
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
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
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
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
