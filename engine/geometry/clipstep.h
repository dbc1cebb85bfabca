// The step test that slidemove and unstick share. Internal to the geometry library.
#pragma once

#include "platform/types.h"

// Whether the step or overhang from sector `from` into `to` at (px, py) stops an object at
// height z.
bool steptoohigh(int16 from, int16 to, int32 px, int32 py, int32 z, int32 ceildist, int32 floordist);
