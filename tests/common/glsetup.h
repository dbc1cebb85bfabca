// The environment of the tests that draw with the system's OpenGL: which SDL driver makes the
// window (x11 under a display, else the offscreen one through EGL), no sound device, and what
// sanitizer builds need of Mesa.
#pragma once

// Before the platform starts.
void testglenvironment();
// Once an OpenGL context has been made.
void testglkeepdriver();
