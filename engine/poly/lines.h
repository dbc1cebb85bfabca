// Lines of the software forms, in view pixel coordinates.
#pragma once

#include "engine/poly/raster.h"

// A line between two continuous view points; with a depth plane, a pixel is drawn only where
// that plane is not behind the depth stored there.
void linedraw(double x0, double y0, double x1, double y1, uint8 colour, const Plane* depth);
