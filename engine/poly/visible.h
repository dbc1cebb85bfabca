// The exact 2D occlusion of the polygonal renderer: the still-open part of the screen as a list of
// vertical trapezoids ordered by x, which painting a surface's edge shrinks.
#pragma once

#include "engine/world/world.h"

constexpr int VISIBLE_SPAN_LIMIT = 4096; // node 0 is the list head

struct VisibleSpan {
    float x; // where the trapezoid begins; it ends at the next node's x (the head's x after the last)
    float top_left, top_right;
    float bottom_left, bottom_right;
    int32 next, prev;
    int32 cut;                 // scratch of paintedge: -1 none, 0 upper boundary crossed here, 1 lower
    int32 top_tag, bottom_tag; // identity of the boundary pieces; -1 on both: closed
};

extern VisibleSpan visible_spans[VISIBLE_SPAN_LIMIT];
extern int32 visible_free;  // first free node, -1 when none is left
extern int32 paint_counter; // tags the boundaries each paint moves
extern int32 paint_method;  // emitpolygon method of the painted polygons

// Seeds the list from a convex polygon given clockwise on screen; fewer than three points (or
// unusable ones) leave an empty list, so that nothing is painted.
void initvisible(const double* xs, const double* ys, int n);
// Copies a node into a free one linked right after it; -1 when no node is free.
int spansplit(int node);
// 1 when an open trapezoid overlaps the open interval (x0, x1).
int spanvisible(double x0, double x1);
// Paints between the line and the open region's boundary with the current surface and moves the
// boundary: left to right the region below the line (a floor), right to left the region above
// it (a ceiling).
void paintedge(double x0, double y0, double x1, double y1);
