// Images held in memory: recognising the format, telling the size, and decoding into 32-bit
// pixels (A << 24 | R << 16 | G << 8 | B, so blue, green, red, alpha in memory) in a buffer the
// caller owns. Every decoder writes only the pixels of the image that fall inside the destination,
// placing the image's top-left pixel at (x, y); pixels it does not cover are left as they were.
// Each decoder returns 0 on success and -1 for data it does not accept. Its working state lives
// in an ImageContext, so several images can decode at once, one context each; a call given no
// context makes one for itself.
#pragma once

#include "engine/image/bytes.h"

constexpr int IMAGE_NONE = 0;
constexpr int IMAGE_PNG = 1;
constexpr int IMAGE_JPEG = 2;
constexpr int IMAGE_GIF = 3;
constexpr int IMAGE_CEL = 4;
constexpr int IMAGE_BMP = 5;
constexpr int IMAGE_PCX = 6;
constexpr int IMAGE_TGA = 7;

struct ImageContext;

ImageContext* imagecontextmake();
void imagecontextfree(ImageContext* context);
// Why the context's last decode returned -1 ("" when it did not).
const char* imagefault(const ImageContext* context);

// The format the first bytes announce, IMAGE_NONE when none; and its name ("PNG", ...).
int imageformat(const uint8* data, int32 length);
const char* imageformatname(int format);

// The pixel size the image's header gives; 0 x 0 when the format is not recognised, the header
// is unusable or the data is shorter than 16 bytes.
void imagesize(const uint8* data, int32 length, int32* width, int32* height);

// Decodes the image of any recognised format into dest, whose lines are bytes_per_line apart
// (at least 4 * dest_width). -1 when the format is not recognised or the image is refused.
int imagedecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
                int32 dest_height, int32 x, int32 y, ImageContext* context = nullptr);

// The decoders, with the arguments of imagedecode.
int pngdecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
              int32 dest_height, int32 x, int32 y, ImageContext* context = nullptr);
int jpegdecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
               int32 dest_height, int32 x, int32 y, ImageContext* context = nullptr);
int gifdecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
              int32 dest_height, int32 x, int32 y, ImageContext* context = nullptr);
int celdecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
              int32 dest_height, int32 x, int32 y, ImageContext* context = nullptr);
int bmpdecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
              int32 dest_height, int32 x, int32 y, ImageContext* context = nullptr);
int pcxdecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
              int32 dest_height, int32 x, int32 y, ImageContext* context = nullptr);
int tgadecode(const uint8* data, int32 length, uint32* dest, int32 bytes_per_line, int32 dest_width,
              int32 dest_height, int32 x, int32 y, ImageContext* context = nullptr);
