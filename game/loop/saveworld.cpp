// The checks of a saved world: the map loader's link checks on the sectors and walls, the
// coordinate bound, every sprite either in use in a saved sector and status or free on both
// sides, and the sector and status lists threading every sprite exactly once.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/start/mapload.h"
#include "game/loop/savecheck.h"

namespace {

// Collects what the map loader's link check reports: the text of the first problem, which goes
// into the fault, and a count of all the reports.
struct FirstProblem {
    char text[160];
    int count;
};

// The count goes up in the test itself, so the first call copies its text and returns true, while
// a second call finds 1, leaves the text alone and returns false.
bool keepfirst(void* ctx, const char* problem) {
    FirstProblem* f = static_cast<FirstProblem*>(ctx);
    if (f->count++ == 0) std::snprintf(f->text, sizeof(f->text), "%s", problem);
    return f->count == 1; // the rest are only counted
}

// One side of the sprite lists as the image holds it.
struct Side {
    const char* what;
    const int16* head;
    const int16* prev;
    const int16* next;
    int32 limit; // the free list's entry in the heads
    // Which Sprite member must name the list a sprite is on; this lets one walk serve both the
    // sector and the status lists.
    int16 Sprite::*field;
};

// Walks every list from its head up to and including the free list at `limit`, marking each sprite
// in `seen`. With head 5 and links 5 to 7 to -1, prev[5] must be -1 and prev[7] must be 5. Returns
// -1 at the first fault, with `fault` filled in.
int checkside(const Side& side, const Sprite* sprs, uint8* seen, SaveFault& fault) {
    std::memset(seen, 0, SPRITE_LIMIT);
    int32 reached = 0;
    for (int32 list = 0; list <= side.limit; list++) {
        int32 before = -1;
        for (int32 i = side.head[list]; i != -1; before = i, i = side.next[i]) {
            // Must come before any use of i as an index; the unsigned cast also catches negative
            // links other than -1.
            if ((uint32)i >= (uint32)SPRITE_LIMIT) {
                savefault(fault, true, "%s list %d links to sprite %d", side.what, list, i);
                return -1;
            }
            // Also what ends the walk on a ring of links: no sprite is passed twice, so the loop
            // is bounded by SPRITE_LIMIT.
            if (seen[i]) {
                savefault(fault, true, "sprite %d is reached twice through the %s lists", i, side.what);
                return -1;
            }
            seen[i] = 1;
            reached++;
            if (side.prev[i] != before || sprs[i].*side.field != list) {
                if (side.prev[i] != before)
                    savefault(fault, true, "sprite %d's previous %s link is %d, its list says %d", i,
                              side.what, side.prev[i], before);
                else
                    savefault(fault, true, "sprite %d is on %s list %d but names %d", i, side.what, list,
                              sprs[i].*side.field);
                return -1;
            }
        }
    }
    // No sprite is counted twice, so a full count proves that all were reached; the scan runs only
    // to name a missing one.
    if (reached != SPRITE_LIMIT)
        for (int32 i = 0; i < SPRITE_LIMIT; i++)
            if (!seen[i]) {
                savefault(fault, true, "sprite %d is on no %s list", i, side.what);
                return -1;
            }
    return 0;
}

} // namespace

// Returns 0 if the image holds together, or -1 at the first fault found. It only reads the image.
int saveworldcheck(const SaveImage& img, SaveFault& fault) {
    const int32 ns = img.count[SI_SECTORS], nw = img.count[SI_WALLS];
    // The casts read the image's bytes in place, so its records must have the memory layout of
    // these structs.
    const Sector* sects = reinterpret_cast<const Sector*>(saveitem(img, SI_SECTORS));
    const Wall* wls = reinterpret_cast<const Wall*>(saveitem(img, SI_WALLS));
    const Sprite* sprs = reinterpret_cast<const Sprite*>(saveitem(img, SI_SPRITES));

    FirstProblem first{};
    const int bad = mapchecklinks(sects, ns, wls, nw, nullptr, 0, keepfirst, &first);
    if (bad > 0) {
        if (bad > 1)
            savefault(fault, true, "%s (and %d more problems)", first.text, bad - 1);
        else
            savefault(fault, true, "%s", first.text);
        return -1;
    }
    for (int32 i = 0; i < ns; i++)
        if (!mapvalueok(sects[i].ceil_z) || !mapvalueok(sects[i].floor_z)) {
            savefault(fault, true, "sector %d: ceiling %d or floor %d lies beyond +-%d", i, sects[i].ceil_z,
                      sects[i].floor_z, SAVE_VALUE_LIMIT);
            return -1;
        }
    for (int32 i = 0; i < nw; i++)
        if (!mapvalueok(wls[i].x) || !mapvalueok(wls[i].y)) {
            savefault(fault, true, "wall %d: point (%d, %d) lies beyond +-%d", i, wls[i].x, wls[i].y,
                      SAVE_VALUE_LIMIT);
            return -1;
        }

    for (int32 i = 0; i < SPRITE_LIMIT; i++) {
        const Sprite& s = sprs[i];
        // A free sprite skips the position test below, since its record may still hold its last
        // occupant's bytes.
        if (s.sector == SECTOR_LIMIT && s.status == STATUS_LIMIT) continue;
        if (s.sector == SECTOR_LIMIT || s.status == STATUS_LIMIT) {
            if (s.sector != SECTOR_LIMIT || s.status != STATUS_LIMIT) {
                savefault(fault, true, "sprite %d is free on one side of the lists only", i);
                return -1;
            }
            continue;
        }
        // The list walk can't catch this: it accepts any list up to SECTOR_LIMIT, even one for a
        // sector past the saved count.
        if (s.sector < 0 || s.sector >= ns) {
            savefault(fault, true, "sprite %d: sector %d is outside the %d sectors", i, s.sector, ns);
            return -1;
        }
        if (s.status < 0 || s.status >= STATUS_LIMIT) {
            savefault(fault, true, "sprite %d: status %d is outside 0..%d", i, s.status, STATUS_LIMIT - 1);
            return -1;
        }
        if (!mapvalueok(s.x) || !mapvalueok(s.y) || !mapvalueok(s.z)) {
            savefault(fault, true, "sprite %d: position (%d, %d, %d) lies beyond +-%d", i, s.x, s.y, s.z,
                      SAVE_VALUE_LIMIT);
            return -1;
        }
    }

    // Shared by both walks, as checkside clears it on entry; being static, it also makes this
    // function unfit for two threads at once.
    static uint8 seen[SPRITE_LIMIT];
    const auto heads = [&](int item) { return reinterpret_cast<const int16*>(saveitem(img, item)); };
    const Side sector_side{
        "sector",     heads(SI_SECTOR_HEAD), heads(SI_PREV_IN_SECTOR), heads(SI_NEXT_IN_SECTOR),
        SECTOR_LIMIT, &Sprite::sector};
    const Side status_side{
        "status",     heads(SI_STATUS_HEAD), heads(SI_PREV_IN_STATUS), heads(SI_NEXT_IN_STATUS),
        STATUS_LIMIT, &Sprite::status};
    // Has to pass before the free lists are compared: that loop has no bounds test and relies on
    // links already proved to be in range and to end at -1.
    if (checkside(sector_side, sprs, seen, fault) < 0 || checkside(status_side, sprs, seen, fault) < 0)
        return -1;
    // Taking a sprite takes the head of both free lists, so they must run in step.
    int32 a = sector_side.head[SECTOR_LIMIT], b = status_side.head[STATUS_LIMIT];
    while (a != -1 && a == b) a = sector_side.next[a], b = status_side.next[b];
    // Equal here means both lists ended at -1 together. Lists 4, 9 and 4, 7 stop at 9 and 7, and
    // those are the numbers reported.
    if (a != b) {
        savefault(fault, true, "the two free sprite lists differ at sprites %d and %d", a, b);
        return -1;
    }
    return 0;
}
