// The video mode list and its matching rules, mode setting, the frame lock and the
// presentation of the 8-bit back buffer.
#include <cstdlib>
#include <cstring>

#include "platform/form.h"
#include "platform/startform.h"

// The widescreen sizes of today's displays first, then the classic ones.
const int32 standard_sizes[STANDARD_SIZE_COUNT][2] = {
    {3840, 2160}, {3440, 1440}, {2560, 1440}, {1920, 1200}, {1920, 1080}, {1680, 1050},
    {1600, 1200}, {1600, 900},  {1440, 900},  {1280, 1024}, {1280, 960},  {1280, 800},
    {1280, 720},  {1152, 864},  {1024, 768},  {800, 600},   {640, 480},   {640, 400},
    {512, 384},   {480, 360},   {400, 300},   {320, 240},   {320, 200}};

// The back buffer, sized for the mode (with the pitch's padding and one spare row).
static uint8* back_buffer;
// Bytes allocated; it grows with the largest mode and falls back only at shutdown.
static size_t back_buffer_size;

// Set when the back buffer is cleared or locked for drawing, and reset by showframe just before it
// presents.
int32 frame_drawn_since_shown = 1;

// Makes room for height + 1 rows and clears them: a 640 x 480 window has pitch 644 and needs 644 *
// 481 = 309764 bytes. If realloc fails, the old buffer and its size stay valid.
static int backbufferfit(int32 pitch, int32 height) {
    frame_drawn_since_shown = 1;
    const size_t need = (size_t)pitch * (size_t)(height + 1);
    if (need > back_buffer_size) {
        uint8* p = (uint8*)realloc(back_buffer, need);
        if (!p) return -1;
        // realloc may move the block, so a frame pointer into the old one is moved with it; a
        // pointer to an offscreen tile is left alone.
        if (frame_base == back_buffer && !offscreen_rendering) frame_base = p;
        back_buffer = p;
        back_buffer_size = need;
    }
    memset(back_buffer, 0, need);
    return 0;
}

// While set, videomodesdetect returns the list it has; clearing it makes the next call build the
// list again.
static int32 modes_detected;
// Makes videomodeset go through even for the current mode; it is reset by a successful set or by
// shutdown.
static int32 invalidate_pending;

static void addmode(int32 width, int32 height, int32 bpp, int32 fullscreen, int32 refresh) {
    // Modes past the limit are dropped silently, so those added first win.
    if (num_video_modes >= VIDEO_MODE_LIMIT) return;
    VideoMode& m = video_modes[num_video_modes++];
    m.width = width;
    m.height = height;
    m.bpp = (uint8)bpp;
    m.fullscreen = (uint8)fullscreen;
    m.refresh = refresh;
    logprintf("  - %dx%d %d-bit %s\n", width, height, bpp, fullscreen ? "fullscreen" : "windowed");
}

static int listed(int32 width, int32 height, int32 bpp, int32 fullscreen) {
    for (int i = 0; i < num_video_modes; i++) {
        const VideoMode& m = video_modes[i];
        if (m.width == width && m.height == height && m.bpp == bpp && m.fullscreen == fullscreen) return 1;
    }
    return 0;
}

static void readdesktop() {
    if (platform_form) platform_form->desktop(&desktop_width, &desktop_height, &desktop_bpp);
}

void platformdesktopchanged(int32 width, int32 height, int32 bpp) {
    desktop_width = width;
    desktop_height = height;
    desktop_bpp = bpp;
    modes_detected = 0;
}

// Builds the list in the order full screen, then windowed. Mode indexes are positions in this
// list, so a rebuild can change what an index refers to.
int videomodesdetect() {
    if (modes_detected) return num_video_modes;
    modes_detected = 1;
    num_video_modes = 0;
    readdesktop();
    logprintf("Detecting video modes:\n");
    // Deep modes are listed only at the desktop's depth, and only while OpenGL has not been ruled
    // out.
    int32 depths[2] = {8, desktop_bpp}, ndepths = desktop_bpp > 8 && !gl_modes_unavailable ? 2 : 1;

    static DisplayMode dm[1024];
    int n = platform_form ? platform_form->displaymodes(dm, 1024) : -1;
    // Only a negative count brings in the default list; a form that reports 0 modes gets no
    // full-screen entries.
    if (n < 0) {
        logprintf("Unable to enumerate fullscreen modes. Using default list.\n");
        for (int d = 0; d < ndepths; d++)
            for (const auto& s : standard_sizes) addmode(s[0], s[1], depths[d], 1, -1);
    } else {
        // The same size can be reported at several refresh rates; listed keeps one entry, with -1
        // for no particular rate.
        for (int i = 0; i < n; i++)
            if (dm[i].bpp == 8 && dm[i].width <= VIDEO_WIDTH_LIMIT && dm[i].height <= VIDEO_HEIGHT_LIMIT &&
                !listed(dm[i].width, dm[i].height, 8, 1))
                addmode(dm[i].width, dm[i].height, 8, 1, -1);
        for (int i = 0; i < n; i++) {
            const DisplayMode& a = dm[i];
            if (a.bpp <= 8 || gl_modes_unavailable || a.width > VIDEO_WIDTH_LIMIT ||
                a.height > VIDEO_HEIGHT_LIMIT || listed(a.width, a.height, a.bpp, 1))
                continue;
            // Highest rate within the limit among the same size and depth; else the first seen.
            int32 rate = a.refresh, best = -1;
            // Earlier entries of this size and depth were dealt with on their first sight, so the
            // search starts at i. With rates 60, 144 and 120, a limit of 120 picks 120, no limit
            // (0) picks 144, and a limit of 50 leaves the first, 60.
            for (int j = i; j < n; j++) {
                const DisplayMode& b = dm[j];
                if (b.width != a.width || b.height != a.height || b.bpp != a.bpp) continue;
                if ((max_refresh_freq == 0 || b.refresh <= max_refresh_freq) && b.refresh > best)
                    best = b.refresh;
            }
            if (best >= 0) rate = best;
            addmode(a.width, a.height, a.bpp, 1, rate);
        }
    }
    // A window must be at least two pixels smaller than the desktop each way: on 1920 x 1080 the
    // first size offered is 1680 x 1050.
    for (int d = 0; d < ndepths; d++)
        for (const auto& s : standard_sizes)
            if (s[0] < desktop_width - 1 && s[1] < desktop_height - 1) addmode(s[0], s[1], depths[d], 0, -1);
    return num_video_modes;
}

void videoinvalidate() {
    invalidate_pending = 1;
    modes_detected = 0;
}

int videoinvalidatepending() {
    return invalidate_pending ? 1 : 0;
}

// Gives 641 for a full-screen width of 640 and 644 for a window. The buffer's size, the row table
// and present all take the pitch from here, and must agree.
static int32 pitchfor(int32 width, int32 fullscreen) {
    return fullscreen ? (width | 1) : (width | 4);
}

// Works in three stages: match the request against the list, have the form switch, then publish
// the new state. A failure before the last stage leaves the video_ variables describing the old
// mode.
int videomodeset(int32 width, int32 height, int32 bpp, int32 fullscreen) {
    fullscreen = fullscreen ? 1 : 0;
    if (!invalidate_pending && video_mode_index != VIDEO_MODE_NONE && width == video_width &&
        height == video_height && bpp == video_bpp && fullscreen == video_fullscreen)
        return 0;
    // The first OpenGL mode asked for loads the driver; without one the deep modes leave the list.
    if (bpp > 8 && platformglready() != 0) {
        modes_detected = 0;
        return -1;
    }
    videomodesdetect();
    width = width < 320 ? 320 : width > VIDEO_WIDTH_LIMIT ? VIDEO_WIDTH_LIMIT : width;
    // The width is rounded down to a multiple of 8, so 1366 becomes 1360; full screen later takes
    // the size of the listed mode it matched.
    width &= ~7;
    height = height < 200 ? 200 : height > VIDEO_HEIGHT_LIMIT ? VIDEO_HEIGHT_LIMIT : height;

    int exact = -1, candidate = -1, anydepth = 0;
    int32 bestdx = 9999, bestdy = 9999;
    for (int i = 0; i < num_video_modes; i++) {
        const VideoMode& m = video_modes[i];
        if (m.bpp != bpp) continue;
        anydepth = 1;
        if (m.fullscreen != fullscreen) continue;
        if (m.width == width && m.height == height) {
            exact = i;
            break;
        }
        int32 dx = abs(m.width - width), dy = abs(m.height - height);
        // A candidate gives way only when neither distance grows: for 1000 x 760, 1280 x 720 (280
        // and 40 off) yields to 1024 x 768 (24 and 8 off). On equal distances the later entry
        // wins.
        if (dx <= bestdx && dy <= bestdy) {
            candidate = i;
            bestdx = dx;
            bestdy = dy;
        }
    }
    int32 index, refresh = -1;
    // Full screen needs a listed mode and takes its size and rate. A window may have any size
    // within the limits, as long as some listed mode has the depth.
    if (fullscreen) {
        index = exact >= 0 ? exact : candidate;
        if (index < 0) return -1;
        width = video_modes[index].width;
        height = video_modes[index].height;
        refresh = video_modes[index].refresh;
    } else if (exact >= 0) {
        index = exact;
    } else if (anydepth) {
        index = VIDEO_MODE_CUSTOM;
    } else {
        return -1;
    }
    // A listed mode past the limits, or no memory for its frame.
    if (width > VIDEO_WIDTH_LIMIT || height > VIDEO_HEIGHT_LIMIT) return -1;
    // Only 8-bit modes draw into the back buffer. It is made ready before the form switches, so
    // running out of memory does not leave a new window without a frame.
    if (bpp <= 8 && backbufferfit(pitchfor(width, fullscreen), height) != 0) return -1;

    int32 retake = mouse_taken;
    // The mouse is released for the switch and taken again even when the switch fails, but only if
    // the application is active.
    if (mouse_taken && platform_form && platform_form->grab) platform_form->grab(0);
    mouse_taken = 0;
    logprintf("Setting video mode %dx%d (%d-bit %s)\n", width, height, bpp,
              fullscreen ? "fullscreen" : "windowed");
    int ok = platform_form ? platform_form->switchmode(width, height, bpp, fullscreen, refresh) : -1;
    if (retake && app_active) {
        mouse_taken = 1;
        if (platform_form && platform_form->grab) platform_form->grab(1);
    }
    if (ok != 0) return -1;
    // The game's window is up: the start-up window's work is done.
    startupwindowclose();

    video_width = width;
    video_height = height;
    video_bpp = bpp;
    video_fullscreen = fullscreen;
    video_mode_index = index;
    video_pages = bpp > 8 ? 2 : 1;
    frame_lock_count = 0;
    if (!offscreen_rendering) frame_base = nullptr;
    // Makes the next framelock outside offscreen rendering work out the pitch and row table again.
    video_mode_changed = 1;
    invalidate_pending = 0;
    // The hooks run last, so they find the new size and depth already in place.
    if (bpp > 8 && glreset_hook) glreset_hook();
    if (resize_hook) resize_hook(width, height);
    return 0;
}

// Locks nest: the outermost one points frame_base at the back buffer and each needs its own
// frameunlock. Deep modes have no such buffer and do not count.
void framelock() {
    if (video_bpp > 8) {
        if (!offscreen_rendering) {
            frame_base = nullptr;
            bytes_per_line = 0;
        }
        return;
    }
    if (frame_lock_count++ == 0 && !offscreen_rendering) {
        frame_base = back_buffer;
        frame_drawn_since_shown = 1;
    }
    // While drawing into a tile the tile's row table stays; the pitch is rebuilt afterwards.
    if (video_mode_changed && !offscreen_rendering) {
        bytes_per_line = pitchfor(video_width, video_fullscreen);
        if (pitch_hook) pitch_hook(bytes_per_line);
        // One row more than the height is filled, if the table has room, so the offset just below
        // the picture exists too: with pitch 644, row 2 starts at 1288.
        for (int32 i = 0; i <= video_height && i < ROW_OFFSET_LIMIT; i++) row_offset[i] = i * bytes_per_line;
        video_mode_changed = 0;
    }
}

void frameunlock() {
    if (video_bpp > 8) {
        if (!offscreen_rendering) frame_base = nullptr;
        return;
    }
    if (!frame_base) return;
    // An inner unlock only lowers the count; the frame pointer goes with the last one.
    if (frame_lock_count > 1) {
        frame_lock_count--;
        return;
    }
    frame_lock_count = 0;
    if (!offscreen_rendering) frame_base = nullptr;
}

void showframe() {
    if (video_bpp > 8) {
        if (platform_form && platform_form->swapbuffers) platform_form->swapbuffers();
        return;
    }
    if (offscreen_rendering) return;
    if (frame_lock_count != 0) {
        logprintf("Frame still locked %ld times when showframe() called.\n", (long)frame_lock_count);
        while (frame_lock_count > 0 && frame_base) frameunlock();
        // The loop also stops when frame_base is null, so the count is cleared here in any case.
        frame_lock_count = 0;
        frame_base = nullptr;
    }
    if (platform_form && video_mode_index != VIDEO_MODE_NONE) {
        frame_drawn_since_shown = 0;
        platform_form->present(back_buffer, pitchfor(video_width, video_fullscreen));
    }
}

int videosetpalette(int32 first, int32 count) {
    // Comparing with 256 - first avoids a sum that could overflow; first 256 with count 0 is
    // accepted.
    if (first < 0 || count < 0 || first > 256 || count > 256 - first) return -1;
    if (video_bpp > 8) return 0;
    if (platform_form && platform_form->setpalette) platform_form->setpalette(first, count);
    return 0;
}

void platformvideoshutdown() {
    // The comparison needs the old address, so it comes before the buffer is freed and its pointer
    // cleared.
    if (frame_base == back_buffer && !offscreen_rendering) frame_base = nullptr;
    free(back_buffer);
    back_buffer = nullptr;
    back_buffer_size = 0;
    frame_drawn_since_shown = 1;
    modes_detected = 0;
    invalidate_pending = 0;
    num_video_modes = 0;
    video_mode_index = VIDEO_MODE_NONE;
    video_width = video_height = video_bpp = video_fullscreen = 0;
    frame_lock_count = 0;
    if (!offscreen_rendering) frame_base = nullptr;
}
