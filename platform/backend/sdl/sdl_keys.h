#pragma once
#include "platform/core/detail/internal.h"
// SDL key codes and controller buttons to the engine's key codes.
#include <SDL.h>

#include "platform/input/input.h"

namespace rs::sdl {

Key keyFromSdl(SDL_Keycode code);
// The engine numbers controller buttons in the common pad layout: A 0, B 1, X 2, Y 3, left
// bumper 4, right bumper 5, back 6, start 7, left stick 8, right stick 9, guide 10, d-pad 11-14.
int padButton(Uint8 sdlButton);
// Axes: left x 0, left y 1, right x 3, right y 4, left trigger 8, right trigger 9; -1 for others.
int padAxis(Uint8 sdlAxis);

}  // namespace rs::sdl
