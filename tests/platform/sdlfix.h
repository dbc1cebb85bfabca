// Helpers of the SDL form's tests on a real X display: an SDL window's X window, and events
// pumped until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/platform.h"

inline Window x11window(SDL_Window* w) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    EXPECT_TRUE(SDL_GetWindowWMInfo(w, &info));
    return info.info.x11.window;
}

// Pumps until the condition holds or two seconds pass.
template <class F> bool pumpuntil(F cond) {
    for (int i = 0; i < 200; i++) {
        pumpevents();
        if (cond()) return true;
        SDL_Delay(10);
    }
    return false;
}
