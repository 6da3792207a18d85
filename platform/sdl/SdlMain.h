#pragma once
// Included by Project1.cpp, the file that defines main, and by nothing else.
// Where SDL needs its own entry (Windows: SDL2main's WinMain), SDL_main.h
// renames main to SDL_main, which that entry calls; elsewhere it changes nothing.

#include <SDL_main.h>
