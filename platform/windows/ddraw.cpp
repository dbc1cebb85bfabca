// The 8-bit full-screen target: DirectDraw, loaded from "DDRAW.DLL" at run time, in exclusive
// full-screen mode with a flipping primary surface of two back buffers and an 8-bit palette; the
// engine's back buffer is copied row by row to the first back buffer at each frame.
// The Windows header first: the others build on it.
#include "platform/windows/winform.h"

#include <ddraw.h>

#include <cstdio>

#include "platform/windows/plain/winplain.h"

namespace {

using EnumerateFn = HRESULT(WINAPI*)(LPDDENUMCALLBACKA, LPVOID);
using CreateFn = HRESULT(WINAPI*)(GUID*, LPDIRECTDRAW*, IUnknown*);

// Doubles as the mark that DirectDraw is loaded: ddrawuninit does nothing while it is null, and
// clears it last, because the code behind dd lives in this module.
HMODULE library;
IDirectDraw* dd;
IDirectDrawSurface* primary;
IDirectDrawSurface* back;
IDirectDrawPalette* palette;
// Both stay 0 until ddrawstart has succeeded in full; ddrawpresent takes the size of its row copy
// from them.
int32 surface_width, surface_height;
int32 exclusive; // the cooperative level is exclusive and the display mode set

const char* ddname(HRESULT r) {
    return ddrawerrorname((uint32)r);
}

void ddfail(const char* what, HRESULT r) {
    errorbox("%s: %s", what, ddname(r));
}

BOOL WINAPI listdevice(GUID*, LPSTR description, LPSTR, LPVOID) {
    logprintf("    * %s\n", description ? description : "");
    return TRUE;
}

// Carries the caller's array through the untyped context pointer of EnumDisplayModes; count is
// both the next free slot and the final result.
struct ModeList {
    DisplayMode* out;
    int limit, count;
};

HRESULT WINAPI listmode(LPDDSURFACEDESC desc, LPVOID context) {
    ModeList* list = (ModeList*)context;
    // Modes beyond the limit are dropped while the enumeration runs on: with a limit of 2 and five
    // modes, the first two are kept and count ends at 2.
    if (list->count < list->limit)
        list->out[list->count++] = {(int32)desc->dwWidth, (int32)desc->dwHeight,
                                    (int32)desc->ddpfPixelFormat.dwRGBBitCount, (int32)desc->dwRefreshRate};
    return DDENUMRET_OK;
}

// Reads palette_fade from first but fills e from its start: first 16 and count 4 put colours 16 to
// 19 into e[0] to e[3].
void paletteentries(PALETTEENTRY* e, int32 first, int32 count) {
    for (int32 i = 0; i < count; i++) {
        const uint8* c = palette_fade[first + i];
        e[i] = {c[0], c[1], c[2], PC_RESERVED | PC_NOCOLLAPSE};
    }
}

} // namespace

// Returns 0 or -1. A failure after the DLL is loaded goes through ddrawuninit, so nothing stays
// loaded or half created.
int ddrawinit() {
    logprintf("Initialising DirectDraw...\n");
    logprintf("  - Loading DDRAW.DLL\n");
    library = LoadLibraryA("DDRAW.DLL");
    if (!library) {
        winerror("Error loading DDRAW.DLL");
        return -1;
    }
    EnumerateFn enumerate = (EnumerateFn)(void*)GetProcAddress(library, "DirectDrawEnumerateA");
    if (!enumerate) {
        winerror("Error fetching DirectDrawEnumerate()");
        ddrawuninit();
        return -1;
    }
    logprintf("  - Enumerating display devices\n");
    // The list serves the log only; it has no say in which device is created below.
    enumerate(listdevice, nullptr);
    CreateFn create = (CreateFn)(void*)GetProcAddress(library, "DirectDrawCreate");
    if (!create) {
        winerror("Error fetching DirectDrawCreate()");
        ddrawuninit();
        return -1;
    }
    logprintf("  - Creating DirectDraw object\n");
    // A null GUID asks for the active display driver.
    HRESULT r = create(nullptr, &dd, nullptr);
    if (r != DD_OK) {
        // Cleared before ddrawuninit runs, which would otherwise call Release through it.
        dd = nullptr;
        ddfail("DirectDrawCreate() failed", r);
        ddrawuninit();
        return -1;
    }
    return 0;
}

// Undoes things in reverse order of need: surfaces and palette, display mode, DirectDraw object,
// DLL. It also serves a partly finished ddrawinit.
void ddrawuninit() {
    if (!library) return;
    ddrawstop();
    logprintf("Uninitialising DirectDraw...\n");
    if (dd) {
        ddrawrestore();
        logprintf("  - Releasing DirectDraw object\n");
        dd->Release();
        dd = nullptr;
    }
    logprintf("  - Unloading DDRAW.DLL\n");
    FreeLibrary(library);
    library = nullptr;
}

int ddrawavailable() {
    return dd != nullptr;
}

// Returns the number of modes stored, never more than limit, or -1 without a DirectDraw object or
// when the enumeration fails.
int ddrawmodes(DisplayMode* out, int limit) {
    if (!dd) return -1;
    ModeList list = {out, limit, 0};
    // With no filter, modes of every colour depth are reported, not just the 8-bit ones that
    // ddrawstart sets.
    if (dd->EnumDisplayModes(0, nullptr, &list, listmode) != DD_OK) return -1;
    return list.count;
}

// Needs a successful ddrawinit first, as dd is used without a test. Failures after the mode change
// release the objects through ddrawstop, which leaves the display mode and the exclusive level
// alone; those are given back by ddrawrestore.
int ddrawstart(int32 width, int32 height) {
    HRESULT r = dd->SetCooperativeLevel(main_window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT);
    if (r != DD_OK) {
        ddfail("Error setting cooperative level", r);
        return -1;
    }
    // Set before the mode is tried, so that ddrawrestore also gives up the exclusive level when
    // SetDisplayMode fails.
    exclusive = 1;
    r = dd->SetDisplayMode((DWORD)width, (DWORD)height, 8);
    if (r != DD_OK) {
        ddfail("Error setting display mode", r);
        ddrawrestore();
        return -1;
    }
    logprintf("  - Creating primary surface\n");
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // With the visible surface this makes a flipping chain of three.
    desc.dwBackBufferCount = 2;
    r = dd->CreateSurface(&desc, &primary, nullptr);
    if (r != DD_OK) {
        primary = nullptr;
        ddfail("Failure creating primary surface", r);
        ddrawstop();
        return -1;
    }
    logprintf("  - Getting back buffer\n");
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    // The back buffer comes with a reference of its own, which is why ddrawstop releases it apart
    // from the primary surface.
    r = primary->GetAttachedSurface(&caps, &back);
    if (r != DD_OK) {
        back = nullptr;
        ddfail("Failure fetching back-buffer surface", r);
        ddrawstop();
        return -1;
    }
    // The engine draws into the platform's own back buffer, (width | 1) bytes a row.
    logprintf("  - Allocating offscreen buffer\n");
    logprintf("  - Creating palette\n");
    PALETTEENTRY entries[256];
    paletteentries(entries, 0, 256);
    // DDPCAPS_ALLOW256 lets all 256 entries be defined; without it, entries 0 and 255 are kept as
    // black and white.
    r = dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr);
    if (r != DD_OK) {
        palette = nullptr;
        ddfail("Failure creating palette", r);
        ddrawstop();
        return -1;
    }
    r = primary->SetPalette(palette);
    if (r != DD_OK) {
        ddfail("Failure setting palette", r);
        ddrawstop();
        return -1;
    }
    surface_width = width;
    surface_height = height;
    return 0;
}

// Tests and clears each pointer, so it can follow a start that failed halfway and can be called
// twice.
void ddrawstop() {
    if (palette) {
        logprintf("  - Releasing palette\n");
        palette->Release();
        palette = nullptr;
    }
    if (back) {
        logprintf("  - Releasing back-buffer surface\n");
        back->Release();
        back = nullptr;
    }
    if (primary) {
        logprintf("  - Releasing primary surface\n");
        primary->Release();
        primary = nullptr;
    }
    if (surface_width) logprintf("  - Freeing offscreen buffer\n");
    surface_width = surface_height = 0;
}

void ddrawrestore() {
    if (!dd || !exclusive) return;
    // The mode is restored first because DirectDraw requires the exclusive level for it.
    dd->RestoreDisplayMode();
    dd->SetCooperativeLevel(main_window, DDSCL_NORMAL);
    exclusive = 0;
}

void ddrawpresent(const uint8* frame, int32 pitch) {
    if (!back || !primary) return;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    HRESULT r;
    for (;;) {
        r = back->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_SURFACEMEMORYPTR, nullptr);
        // A lost surface is retried only while the program is active and Restore succeeds;
        // otherwise the frame is given up. Restoring the primary surface brings back the back
        // buffers created with it.
        if (r == DDERR_SURFACELOST && app_active && primary->Restore() == DD_OK) continue;
        break;
    }
    if (r != DD_OK) {
        logprintf("Failed locking back-buffer surface: %s\n", ddname(r));
        return;
    }
    uint8* dest = (uint8*)desc.lpSurface;
    // The two row lengths differ, so rows are copied one at a time: at width 640 with a pitch of
    // 641, row 2 is read at byte 1282 and written at twice lPitch.
    for (int32 y = 0; y < surface_height; y++)
        memcpy(dest + (size_t)y * desc.lPitch, frame + (size_t)y * pitch, (size_t)surface_width);
    r = back->Unlock(nullptr);
    if (r != DD_OK) logprintf("Failed unlocking back-buffer surface: %s\n", ddname(r));
    for (;;) {
        r = primary->Flip(nullptr, DDFLIP_WAIT);
        if (r == DDERR_SURFACELOST && app_active && primary->Restore() == DD_OK) continue;
        break;
    }
    if (r != DD_OK && r != DDERR_WASSTILLDRAWING) logprintf("IDirectDrawSurface_Flip(): %s\n", ddname(r));
}

// The range has to lie within the 256 entries: first + count may be 256 at most.
void ddrawsetpalette(int32 first, int32 count) {
    if (!palette || count <= 0) return;
    PALETTEENTRY entries[256];
    paletteentries(entries, first, count);
    HRESULT r = palette->SetEntries(0, (DWORD)first, (DWORD)count, entries);
    if (r != DD_OK) logprintf("Palette set failed: %s\n", ddname(r));
}
