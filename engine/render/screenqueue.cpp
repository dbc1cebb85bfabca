// Screen sprites: what happens to one before its drawing step. It is drawn now unless it waits
// for the next flip, a full-screen opaque sprite empties the permanent queue, and a permanent
// one joins the queue, disabling the queued sprites it covers.
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "platform/platform.h"

namespace {

// Decides, for each screen sprite, whether it is drawn at once, queued for later frames, or both.
// A valid sprite passes the drawing step first, may then empty the queue, and last, if permanent,
// is written at the tail of a ring that runs from screen_queue_head up to screen_queue_tail.
// Entries it hides stay in the ring with pages set to 0, so nothing has to be moved. The outcome
// depends on video_pages and on scene_presented.
inline bool rectinside(const QueuedScreenSprite& a, const QueuedScreenSprite& b) {
    return a.clip_x1 >= b.clip_x1 && a.clip_y1 >= b.clip_y1 && a.clip_x2 <= b.clip_x2 &&
           a.clip_y2 <= b.clip_y2;
}

void coverqueued(const QueuedScreenSprite& n) {
    const int nt = tileanimated(n.tile);
    const int32 nx = n.x >> 16, ny = n.y >> 16;
    for (int32 i = screen_queue_head; i != screen_queue_tail; i = (i + 1) % SCREEN_QUEUE_LIMIT) {
        QueuedScreenSprite& e = screen_queue[i];
        if (e.pages == 0 || !rectinside(e, n)) continue;
        // A queued tile number out of range is measured as tile 0, which keeps the size tables
        // from being indexed outside their bounds.
        const int et = (e.tile >= 0 && e.tile < TILE_LIMIT) ? tileanimated(e.tile) : 0;
        // With position, zoom and angle equal, comparing the tile sizes is enough to tell that the
        // older sprite is hidden.
        if (e.x == n.x && e.y == n.y && e.zoom == n.zoom && e.angle == n.angle &&
            tile_width[et] <= tile_width[nt] && tile_height[et] <= tile_height[nt]) {
            e.pages = 0;
            continue;
        }
        if (n.zoom == 65536 && n.angle == 0 && e.zoom == 65536 && e.angle == 0) {
            const int32 ex = e.x >> 16, ey = e.y >> 16;
            if (ex >= nx && ey >= ny && ex + tile_width[et] <= nx + tile_width[nt] &&
                ey + tile_height[et] <= ny + tile_height[nt])
                e.pages = 0;
        }
    }
}

} // namespace

void queuereset() {
    screen_queue_head = screen_queue_tail = 0;
}

int32 drawscreensprite(int32 x, int32 y, int32 zoom, int16 angle, int16 tile, int8 shade, uint8 palette,
                       uint8 flags, int32 x1, int32 y1, int32 x2, int32 y2) {
    if (x2 < x1 || y2 < y1 || zoom <= 16) return screen_queue_tail;
    if (tile < 0 || tile >= TILE_LIMIT) return screen_queue_tail;
    const int t = tileanimated(tile);
    if (tile_width[t] <= 0 || tile_height[t] <= 0) return screen_queue_tail;
    const QueuedScreenSprite e = {x, y, zoom, angle, tile, shade, palette, flags, 0, x1, y1, x2, y2, y2};
    // A page count of 0 is taken as 1; with a single page a permanent sprite is drawn now and
    // never queued.
    const int32 pages = video_pages > 0 ? video_pages : 1;
    const bool permanent = flags & SS_PERMANENT;

    if (!(permanent && pages >= 2 && !scene_presented)) drawqueuedsprite(&e);
    // The position is the middle of a 320 x 200 screen in 16.16. The queue is emptied before this
    // sprite is added, so a permanent background stays as its first entry.
    if ((flags & SS_OPAQUE) && !(flags & SS_TRANSLUCENT) && angle == 0 && zoom == 65536 && x == 160 * 65536 &&
        y == 100 * 65536 && x1 <= 0 && y1 <= 0 && x2 >= screen_width - 1 && y2 >= screen_height - 1)
        screen_queue_head = screen_queue_tail = 0;
    if (!permanent || pages < 2) return screen_queue_tail;

    if (flags & SS_OPAQUE) coverqueued(e);
    QueuedScreenSprite& q = screen_queue[screen_queue_tail];
    q = e;
    // With 3 pages this stores 3 before the frame is presented and 3 + 128 = 131 after it.
    q.pages = (uint8)(pages + (scene_presented ? 128 : 0));
    // Equal head and tail mean an empty ring, so one slot stays unused and at most 511 entries
    // wait.
    screen_queue_tail = (screen_queue_tail + 1) % SCREEN_QUEUE_LIMIT;
    // A full ring forgets its oldest entry rather than wrapping onto it.
    if (screen_queue_tail == screen_queue_head)
        screen_queue_head = (screen_queue_head + 1) % SCREEN_QUEUE_LIMIT;
    return screen_queue_tail;
}
