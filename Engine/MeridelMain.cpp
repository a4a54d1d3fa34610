// The game program's entry point: wires the subsystems together and runs the game.
#include "Engine/Foundation/Log.h"

#include <SDL.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 3;
    }
    SDL_Quit();
    std::puts("[[EXIT]]");
    return 0;
}
