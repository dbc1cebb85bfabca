// Real OpenGL for the renderer's tests: a window of SDL (x11 under a display, else the offscreen
// driver) in a deep mode, frames read back before they are shown, and the measure by which an
// OpenGL frame and a software one of the same view agree.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/common/frame.h"

// Opens (once) a width x height OpenGL mode and makes it the drawing target again, with fog off,
// nearest filtering and no compression; false when this machine has no OpenGL.
bool glfixmode(int32 width, int32 height);
// The frame drawn so far as RGB rows, top row first.
std::vector<uint8_t> glfixread();
// A software frame as RGB through the palette the textures are made with.
std::vector<uint8_t> glfixrgb(TestFrame& f);

// The share of pixels of a whose every channel lies within `tolerance` of b's pixel at the same
// place, or with `neighbours` also at one of its four neighbours (the renderers may sample half
// a pixel apart).
double glfixagreement(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32 width, int32 height,
                      int tolerance, bool neighbours);
// Skips the test with a message, or fails it where KOLTA_REQUIRE_GL is set (CI has OpenGL).
#define GLFIX_REQUIRE(w, h)                                                                                  \
    do {                                                                                                     \
        if (!glfixmode(w, h)) {                                                                              \
            if (std::getenv("KOLTA_REQUIRE_GL")) FAIL() << "no OpenGL on this machine";                      \
            GTEST_SKIP() << "no OpenGL on this machine (set DISPLAY to an X server with GLX, or use EGL)";   \
        }                                                                                                    \
    } while (0)
