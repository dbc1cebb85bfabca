// The 8-bit windowed target: a top-down 8-bit DIB section with its 256-entry colour table, shown
// by a block transfer; on a desktop of 8 bits or fewer the palette also becomes the system's.
#include <cstring>

#include "platform/windows/winform.h"

namespace {

// Shows 8-bit frames in the main window by copying them into a DIB section's memory and blitting
// that section through a memory device context. gdistart creates these objects, gdipresent and
// gdisetpalette use them, and gdistop releases them. Colours come from palette_fade, which goes
// into the DIB's colour table and, through systempalette, into a logical palette realized on the
// window. That path also turns the desktop's colours black and white, so gdisavesystemcolours has
// to run beforehand for gdirestoresystemcolours to have something to put back.
HDC window_dc, memory_dc;
HBITMAP dib, old_bitmap;
uint8* dib_bits;
int32 dib_width, dib_height, dib_pitch;
HPALETTE logical_palette;
int32 colours_replaced; // the black-and-white scheme is in place for this activation

constexpr int SYSTEM_COLOURS = 25;
COLORREF saved_colours[SYSTEM_COLOURS];
int32 colours_saved;

// Laid out like LOGPALETTE, whose own entry array holds a single element, so that a pointer to
// this can be cast for CreatePalette.
struct LogPalette256 {
    WORD version;
    WORD count;
    PALETTEENTRY entries[256];
};

void blackandwhite() {
    if (colours_replaced) return;
    // Indices of the system colours that turn white; the others stay black.
    static const int white[] = {0, 3, 4, 5, 6, 9, 10, 11, 12, 14, 15, 22, 24};
    int elements[SYSTEM_COLOURS];
    COLORREF values[SYSTEM_COLOURS];
    for (int i = 0; i < SYSTEM_COLOURS; i++) {
        elements[i] = i;
        values[i] = RGB(0, 0, 0);
        for (int w : white)
            if (w == i) values[i] = RGB(255, 255, 255);
    }
    SetSysColors(SYSTEM_COLOURS, elements, values);
    colours_replaced = 1;
}

void systempalette() {
    if (!window_dc) return;
    if (SetSystemPaletteUse(window_dc, SYSPAL_NOSTATIC) == SYSPAL_ERROR)
        logprintf("Problem setting system palette use.\n");
    LogPalette256 lp;
    lp.version = 0x300;
    lp.count = 256;
    for (int i = 0; i < 256; i++) {
        lp.entries[i].peRed = palette_fade[i][0];
        lp.entries[i].peGreen = palette_fade[i][1];
        lp.entries[i].peBlue = palette_fade[i][2];
        lp.entries[i].peFlags = PC_RESERVED | PC_NOCOLLAPSE;
    }
    // SYSPAL_NOSTATIC leaves the system just two static colours, black and white, so the two ends
    // of the palette are fixed to them whatever palette_fade holds.
    lp.entries[0] = {0, 0, 0, 0};
    lp.entries[255] = {255, 255, 255, 0};
    if (!logical_palette) {
        logical_palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
        if (!logical_palette) {
            logprintf("Problem creating palette.\n");
            return;
        }
    } else {
        // The palette object is created once and refilled on later calls; selecting and realizing
        // it again brings the new entries to the display.
        SetPaletteEntries(logical_palette, 0, 256, lp.entries);
    }
    if (!SelectPalette(window_dc, logical_palette, FALSE)) {
        logprintf("Problem selecting palette.\n");
        return;
    }
    if (RealizePalette(window_dc) == GDI_ERROR) logprintf("Failure realizing palette.\n");
    blackandwhite();
}

} // namespace

void gdisavesystemcolours() {
    for (int i = 0; i < SYSTEM_COLOURS; i++) saved_colours[i] = GetSysColor(i);
    colours_saved = 1;
}

void gdirestoresystemcolours() {
    // Without a saved set, or with the scheme not in place, the desktop is left alone; a second
    // call in a row therefore does nothing.
    if (!colours_saved || !colours_replaced) return;
    int elements[SYSTEM_COLOURS];
    for (int i = 0; i < SYSTEM_COLOURS; i++) elements[i] = i;
    SetSysColors(SYSTEM_COLOURS, elements, saved_colours);
    if (window_dc) SetSystemPaletteUse(window_dc, SYSPAL_STATIC);
    colours_replaced = 0;
}

int gdistart(int32 width, int32 height) {
    window_dc = GetDC(main_window);
    if (!window_dc) {
        winerror("Error getting device context");
        return -1;
    }
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width | 1;
    info.header.biHeight = -height; // top-down
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    // palette_fade holds red, green, blue, while RGBQUAD starts with blue.
    for (int i = 0; i < 256; i++)
        info.colours[i] = {palette_fade[i][2], palette_fade[i][1], palette_fade[i][0], 0};
    void* bits = nullptr;
    dib =
        CreateDIBSection(window_dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) {
        winerror("Error creating DIB section");
        // gdistop copes with a half-built state, so each later failure can use it to release what
        // exists so far.
        gdistop();
        return -1;
    }
    memory_dc = CreateCompatibleDC(window_dc);
    if (!memory_dc) {
        winerror("Error creating compatible DC");
        gdistop();
        return -1;
    }
    old_bitmap = (HBITMAP)SelectObject(memory_dc, dib);
    dib_bits = (uint8*)bits;
    dib_width = width;
    dib_height = height;
    // A width of 640 gives 641 + 3 = 644, already a multiple of 4. This must agree with biWidth
    // above, since the copies in gdipresent step through the DIB by it.
    dib_pitch = ((width | 1) + 3) & ~3; // rows padded to 4 bytes: width | 4 for multiples of 8
    std::memset(dib_bits, 0, (size_t)dib_pitch * (size_t)height);
    return 0;
}

void gdistop() {
    if (memory_dc) {
        // A bitmap cannot be deleted while selected into a device context, so the original one
        // goes back before the DIB is deleted below.
        if (old_bitmap) SelectObject(memory_dc, old_bitmap);
        DeleteDC(memory_dc);
    }
    memory_dc = nullptr;
    old_bitmap = nullptr;
    if (dib) DeleteObject(dib);
    dib = nullptr;
    dib_bits = nullptr;
    if (window_dc && main_window) ReleaseDC(main_window, window_dc);
    window_dc = nullptr;
    if (logical_palette) DeleteObject(logical_palette);
    logical_palette = nullptr;
}

void gdipresent(const uint8* frame, int32 pitch) {
    if (!dib_bits || !memory_dc) return;
    // A null frame keeps the pixels already in the DIB and just shows them again, which is how a
    // palette change reaches the window.
    if (frame) {
        if (pitch == dib_pitch) {
            std::memcpy(dib_bits, frame, (size_t)pitch * (size_t)dib_height);
        } else {
            // Rows start at different distances here: with a frame pitch of 640 and a DIB pitch of
            // 644, row 2 goes from byte 1280 to byte 1288.
            for (int32 y = 0; y < dib_height; y++)
                std::memcpy(dib_bits + (size_t)y * dib_pitch, frame + (size_t)y * pitch, (size_t)dib_width);
        }
    }
    GdiFlush();
    BitBlt(window_dc, 0, 0, dib_width, dib_height, memory_dc, 0, 0, SRCCOPY);
}

// The range first to first + count - 1 must lie within the 256 entries. The colour table changed
// is that of the DIB selected into memory_dc, so nothing happens before gdistart.
void gdisetpalette(int32 first, int32 count) {
    if (!memory_dc) return;
    RGBQUAD colours[256];
    for (int32 i = 0; i < count; i++) {
        const uint8* c = palette_fade[first + i];
        colours[i] = {c[2], c[1], c[0], 0};
    }
    SetDIBColorTable(memory_dc, (UINT)first, (UINT)count, colours);
    if (win_desktop_8bit) systempalette();
    // An 8-bit display shows a palette change at once; so does this window.
    gdipresent(nullptr, 0);
}

void gdiactivate(int active) {
    if (active) {
        // Clearing the flag makes blackandwhite set the scheme again for this activation instead
        // of returning early.
        colours_replaced = 0;
        systempalette();
    } else {
        gdirestoresystemcolours();
    }
}
