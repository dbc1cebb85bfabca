// The software depth buffer: one 32-bit depth per frame-buffer byte, remade when the frame's row
// pitch or height changes. When memory for it cannot be had, the software forms draw nothing
// (an old buffer of another size would be addressed out of its bounds) and say so once.
#include <cstdlib>

#include "console/console.h"
#include "engine/poly/poly.h"

int32* depth_buffer;
int32 depth_pitch, depth_height;

namespace {
bool failure_told;
}

bool depthbufferensure() {
    const int32 pitch = poly_target.pitch, height = poly_target.frame_height;
    if (pitch <= 0 || height <= 0) return false;
    if (depth_buffer && depth_pitch == pitch && depth_height == height) return true;
    std::free(depth_buffer);
    depth_buffer = (int32*)std::malloc((size_t)pitch * (size_t)height * sizeof(int32));
    if (!depth_buffer) {
        depth_pitch = depth_height = 0;
        if (!failure_told)
            osdprint("Not enough memory for the %dx%d depth buffer: the polygonal view is not drawn.\n",
                     (int)pitch, (int)height);
        failure_told = true;
        return false;
    }
    failure_told = false;
    depth_pitch = pitch;
    depth_height = height;
    return true;
}

void depthbufferfree() {
    std::free(depth_buffer);
    depth_buffer = nullptr;
    depth_pitch = depth_height = 0;
}
