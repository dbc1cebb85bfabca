// The platform started on the X display for the OpenGL benchmarks.
#pragma once

// Starts SDL on x11 (audio off), the renderers and the platform once per process; false when
// DISPLAY is not set.
bool glstarted();
