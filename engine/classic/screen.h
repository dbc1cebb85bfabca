// The classic renderer's 2D layer on the 8-bit frame: the drawing step of screen sprites, text
// with the built-in fonts, darkened areas, clipped lines, the textured overhead map and the screen capture.
// Internal to the classic renderer.
#pragma once

#include "engine/render/render.h"

void classicscreensprite(const QueuedScreenSprite* entry);
// Pixels off the screen are dropped.
void classictext(int32 x, int32 y, int32 colour, int32 background, const char* text, int32 small,
                 int32 scale);
// Each pixel of the rectangle through palette 0's shade table at that shade.
void classicshade(int32 x1, int32 y1, int32 x2, int32 y2, int32 shade);
void classicline(int32 x1, int32 y1, int32 x2, int32 y2, int32 colour);
// Nothing when the frame is drawn by OpenGL.
void classicoverheadmap(int32 cx, int32 cy, int32 zoom, int16 angle);

// The number given to the next capture file.
extern int16 capture_counter;
// The file name for a counter value from a template such as "captxxxx.tga"; false when the
// template has no room (no '.', or fewer than four characters before it).
bool capturename(const char* templ, int32 number, int32 format, char* out, int outsize);
// 8-bit frames with their palette, or the OpenGL frame read back as 24-bit colour.
int classiccapture(const char* templ, uint8 option);
// PCX run-length encoding of one plane row; returns the bytes written to out (at most 2n + 1).
int32 pcxencoderow(const uint8* row, int32 n, uint8* out);
