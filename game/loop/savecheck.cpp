// Decoding a saved game into its image, the checks of the players and the effect tables, and
// the comparison with the game in play. The world tables have their own file (saveworld.cpp).
#include "game/loop/savecheck.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/resource/lzw.h"
#include "engine/world/tables.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "net/net.h"

// A saved file is unpacked into a separate image and judged there, so a bad one is refused before
// it touches the game in play. saveread decodes the items and then checks their values;
// savematches then asks whether the image belongs to this game, and expects an image that has
// passed those checks. The order matters inside the checks too: counts and indices are bounded
// before anything is read through them. Failures return -1 or false with a text in SaveFault,
// whose damaged flag separates a bad file from a sound one of another game.
void savefault(SaveFault& fault, bool damaged, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    // vsnprintf cuts a long message to the size of the buffer and still ends it with a zero.
    std::vsnprintf(fault.text, sizeof(fault.text), format, ap);
    va_end(ap);
    fault.damaged = damaged;
}

// Works in two passes over the state table: the first gives each item its place in the image, the
// second unpacks the items into those places. Items are numbered from 1, which leaves 0 free to
// mean that an item has no count item.
int savedecode(const uint8* file, int64 length, SaveImage& img, SaveFault& fault) {
    int64 at = 0;
    for (int i = 1; i <= STATE_ITEMS; i++) {
        // Space is reserved for the table's full count, not the saved one, so the offsets don't
        // depend on the file. Five records of 2 bytes take 10 bytes, rounded up to 16.
        img.offset[i] = at;
        // Each item starts on an 8-byte boundary, so its records can be read in place.
        at += ((int64)state_blocks[i].size * state_blocks[i].count + 7) & ~(int64)7;
    }
    // The buffer only grows, so an image can be reused. Records past an item's saved count may
    // then hold bytes of an earlier decode and must not be read as data.
    if ((int64)img.bytes.size() < at) img.bytes.resize((size_t)at);
    // Counts the items decoded so far. When an item fails, the number stays short of STATE_ITEMS
    // and savecheck refuses the image.
    img.items = 0;
    if (length > SAVE_FILE_LIMIT) {
        savefault(fault, true, "the file is larger than any saved game (%lld bytes)", (long long)length);
        return -1;
    }
    LzwSource source = lzwsourcememory(file, length);
    for (int i = 1; i <= STATE_ITEMS; i++) {
        const StateBlock& b = state_blocks[i];
        int32 n = b.count;
        // A table of varying length takes its record count from another item, which must come
        // earlier in the file to be decoded by now. The count is bounded before use because the
        // image has room for b.count records only.
        if (b.count_item) {
            n = savevalue(img, b.count_item, 0);
            if (n < 0 || n > b.count) {
                savefault(fault, true, "the %s (item %d) is %d, outside 0..%d",
                          state_blocks[b.count_item].name, b.count_item, n, b.count);
                return -1;
            }
        }
        // Kept for the message, since reading moves the position on.
        const int64 start = source.position;
        if (lzwreadstream(source, img.bytes.data() + img.offset[i], b.size, n) != n) {
            savefault(fault, true, "the %s (item %d, from byte %lld) %s", b.name, i, (long long)start,
                      lzw_fault ? lzw_fault : "cannot be read");
            return -1;
        }
        img.count[i] = n;
        img.end[i] = source.position;
        img.items = i;
    }
    // Bytes left over mean the file does not have the layout of the state table, even if each item
    // could be unpacked.
    if (source.position != length) {
        savefault(fault, true, "the file goes on for %lld bytes after its last item",
                  (long long)(length - source.position));
        return -1;
    }
    return 0;
}

// Follows next_point from the hinge, the first listed wall, until it comes round again, and
// returns the number of points, or 0 if the list is not exactly that loop. With leaf 12, 13, 14
// and links 12 to 13 to 14 to 12 the result is 3. Applying a save uses the same walk to restore a
// door's point count, so both agree on what a leaf is.
int32 saveleafpoints(const Sector* sects, int32 nsectors, const Wall* wls, int32 nwalls, int16 sector,
                     const int16* leaf) {
    if (sector < 0 || sector >= nsectors) return 0;
    const int32 lo = sects[sector].first_wall, hi = lo + sects[sector].wall_count;
    const int16 hinge = leaf[0];
    // The sector's walls must also end within the wall table, as the walk below reads wls by any
    // index in lo..hi-1.
    if (hinge < lo || hinge >= hi || hi > nwalls) return 0;
    int32 n = 0;
    int32 w = hinge;
    do {
        // The limit is tested before leaf[n] is read. It also ends a chain of links that never
        // returns to the hinge.
        if (n == SWINGDOOR_POINTS || leaf[n] != w) return 0;
        n++;
        w = wls[w].next_point;
        // Tested before the next step uses w as an index, which keeps the walk inside the sector.
        if (w < lo || w >= hi) return 0;
    } while (w != hinge);
    return n;
}

namespace {

// Checks of one image, stopping at the first problem.
struct Checker {
    const SaveImage& img;
    SaveFault& fault;
    // The sizes of the saved world, not of the one in play, since the saved indices refer to the
    // saved tables.
    int32 nsectors, nwalls;

    int32 value(int item, int32 k = 0) const { return savevalue(img, item, k); }

    // Every record k < n of an item within lo..hi; false (with the fault) at the first one outside.
    bool range(int item, int32 n, int32 lo, int32 hi) {
        // With n of 0 nothing is read and the check passes, which is how empty lists are accepted.
        for (int32 k = 0; k < n; k++) {
            const int32 v = value(item, k);
            if (v < lo || v > hi) {
                if (state_blocks[item].count > 1)
                    savefault(fault, true, "%s %d is %d, outside %d..%d", state_blocks[item].name, k, v, lo,
                              hi);
                else
                    savefault(fault, true, "the %s is %d, outside %d..%d", state_blocks[item].name, v, lo,
                              hi);
                return false;
            }
        }
        return true;
    }
    // Records from..from+n-1 (the slots of one group).
    bool slots(int item, int32 from, int32 n, int32 lo, int32 hi) {
        // For tables with a fixed number of slots per owner, where the slots an owner does not use
        // are left unchecked.
        for (int32 k = from; k < from + n; k++) {
            const int32 v = value(item, k);
            if (v < lo || v > hi) {
                savefault(fault, true, "%s %d is %d, outside %d..%d", state_blocks[item].name, k, v, lo, hi);
                return false;
            }
        }
        return true;
    }
    bool coords(int item, int32 n) { return range(item, n, -SAVE_VALUE_LIMIT, SAVE_VALUE_LIMIT); }
    bool count(int item, int32 limit) { return range(item, 1, 0, limit); }
    // Covers the item's full table count, not a saved one.
    bool zero(int item) { return range(item, state_blocks[item].count, 0, 0); }
    // In a world without sectors the range would be 0..-1, so any index at all is refused.
    bool sectorsin(int item, int32 n) { return range(item, n, 0, nsectors - 1); }
    bool wallsin(int item, int32 n) { return range(item, n, 0, nwalls - 1); }
    bool spritesin(int item, int32 n) { return range(item, n, 0, SPRITE_LIMIT - 1); }

    bool sprite_used(int32 i) const {
        const Sprite* s = reinterpret_cast<const Sprite*>(saveitem(img, SI_SPRITES));
        // A free sprite is marked by the sector number SECTOR_LIMIT. The index is not checked
        // here, so callers bound it first.
        return s[i].sector != SECTOR_LIMIT;
    }

    // The head and the links are bounded before the list is walked, because each of them is used
    // as an index into listed and the link table.
    bool players() {
        if (!range(SI_PLAYER_COUNT, 1, 1, PLAYER_LIMIT) || !range(SI_MY_PLAYER, 1, 0, PLAYER_LIMIT - 1) ||
            !range(SI_CONNECT_HEAD, 1, 0, PLAYER_LIMIT - 1) ||
            !range(SI_CONNECT_NEXT, PLAYER_LIMIT, -1, PLAYER_LIMIT - 1))
            return false;
        bool listed[PLAYER_LIMIT] = {};
        int32 n = 0;
        for (int32 p = value(SI_CONNECT_HEAD); p >= 0; p = value(SI_CONNECT_NEXT, p)) {
            // Without this a ring would never end: with head 0 and links 0 to 1 to 0, the walk
            // stops on meeting player 0 again.
            if (listed[p]) {
                savefault(fault, true, "the connection list runs through player %d twice", p);
                return false;
            }
            listed[p] = true;
            n++;
        }
        if (n != value(SI_PLAYER_COUNT)) {
            savefault(fault, true, "the connection list holds %d players, the player count says %d", n,
                      value(SI_PLAYER_COUNT));
            return false;
        }
        // Bounded here because the next test uses it as an index into listed.
        if (!range(SI_VIEW_PLAYER, 1, 0, PLAYER_LIMIT - 1)) return false;
        if (!listed[value(SI_MY_PLAYER)] || !listed[value(SI_VIEW_PLAYER)]) {
            savefault(fault, true, "the local or the viewed player is not in the connection list");
            return false;
        }
        // All player slots are checked, in the list or not. Sector, wall and body may be -1, for
        // none; the coordinates have no such value.
        if (!range(SI_SECTOR, PLAYER_LIMIT, -1, nsectors - 1) ||
            !range(SI_PREV_SECTOR, PLAYER_LIMIT, -1, nsectors - 1) ||
            !range(SI_FAUCET_WALL, PLAYER_LIMIT, -1, nwalls - 1) ||
            !range(SI_BODY, PLAYER_LIMIT, -1, SPRITE_LIMIT - 1) ||
            !range(SI_X, PLAYER_LIMIT, -SAVE_VALUE_LIMIT, SAVE_VALUE_LIMIT) ||
            !range(SI_Y, PLAYER_LIMIT, -SAVE_VALUE_LIMIT, SAVE_VALUE_LIMIT) ||
            !range(SI_Z, PLAYER_LIMIT, -SAVE_VALUE_LIMIT, SAVE_VALUE_LIMIT))
            return false;
        // Values the game does arithmetic on stay where play keeps them, far from overflowing.
        if (!range(SI_HEALTH, PLAYER_LIMIT, -1000, 999) || !range(SI_HORIZON, PLAYER_LIMIT, -1024, 1024) ||
            !range(SI_ZOOM, PLAYER_LIMIT, 1, 65536) ||
            !range(SI_VEL_Z, PLAYER_LIMIT, -SAVE_RATE_LIMIT, SAVE_RATE_LIMIT) ||
            !range(SI_LAST_FIRE, PLAYER_LIMIT, -SAVE_CLOCK_LIMIT, SAVE_CLOCK_LIMIT) ||
            !range(SI_FLIGHT_DEADLINE, PLAYER_LIMIT, -SAVE_CLOCK_LIMIT, SAVE_CLOCK_LIMIT) ||
            !range(SI_GAME_CLOCK, 1, 0, SAVE_CLOCK_LIMIT))
            return false;
        // The bodies were bounded above, so those that are not -1 can be looked up in the sprite
        // table.
        for (int32 p = 0; p < PLAYER_LIMIT; p++) {
            const int32 body = value(SI_BODY, p);
            if (body >= 0 && !sprite_used(body)) {
                savefault(fault, true, "player %d's body sprite %d is a free sprite", p, body);
                return false;
            }
        }
        for (int item = SI_RESERVED_25; item <= SI_RESERVED_28; item++)
            if (!zero(item)) return false;
        return zero(SI_RESERVED_64);
    }

    // The nearby-tag results are scratch: every search sets them before they are read.
    bool local() {
        const char* name = reinterpret_cast<const char*>(saveitem(img, SI_MAP_NAME));
        // The name is later compared and printed as a string, so its end must lie within the
        // field.
        if (!std::memchr(name, 0, MAP_NAME_SIZE)) {
            savefault(fault, true, "the map name has no end");
            return false;
        }
        // These are single values, so each check looks at one record only.
        return range(SI_ACC_FWD, 1, -128, 127) && range(SI_ACC_SIDE, 1, -128, 127) &&
               range(SI_ACC_TURN, 1, -128, 127) && range(SI_WEAPON, 1, 0, 7) &&
               range(SI_KEYPAD_WEAPON, 1, 0, 2) && range(SI_BRIGHTNESS, 1, 0, 15) &&
               range(SI_SKY_MODE, 1, 0, 2) && range(SI_NUM_SHADES, 1, 1, 256);
    }

    bool lists() {
        // The counts come first because they decide how many records of each list are read below.
        if (!count(SI_SPIN_COUNT, SPIN_LIMIT) || !count(SI_WARP_COUNT, WARP_LIMIT) ||
            !count(SI_SCROLL_COUNT, SCROLLSECTOR_LIMIT) || !count(SI_VSCROLL_COUNT, VSCROLL_LIMIT) ||
            !count(SI_SLIME_COUNT, SLIME_LIMIT) || !count(SI_PLATFORM_COUNT, PLATFORM_LIMIT))
            return false;
        // Only the platforms in use are checked; slots past the count are ignored.
        const int32 np = value(SI_PLATFORM_COUNT);
        if (!range(SI_PLATFORM_STEP_X, np, -16, 16) || !range(SI_PLATFORM_STEP_Y, np, -16, 16) ||
            !coords(SI_PLATFORM_LOW_X, np) || !coords(SI_PLATFORM_LOW_Y, np) ||
            !coords(SI_PLATFORM_HIGH_X, np) || !coords(SI_PLATFORM_HIGH_Y, np) ||
            !coords(SI_PLATFORM_BASE_Z, np))
            return false;
        // A spinning sprite may have been destroyed since: it only has to be a sprite.
        return spritesin(SI_SPIN_SPRITES, value(SI_SPIN_COUNT)) &&
               sectorsin(SI_WARP_SECTORS, value(SI_WARP_COUNT)) &&
               sectorsin(SI_SCROLL_SECTORS, value(SI_SCROLL_COUNT)) &&
               wallsin(SI_VSCROLL_WALLS, value(SI_VSCROLL_COUNT)) &&
               sectorsin(SI_SLIME_SECTORS, value(SI_SLIME_COUNT)) &&
               sectorsin(SI_PLATFORM_SECTOR, value(SI_PLATFORM_COUNT)) &&
               sectorsin(SI_MIRROR_SECTORS, img.count[SI_MIRROR_SECTORS]) &&
               wallsin(SI_MIRROR_WALLS, img.count[SI_MIRROR_WALLS]);
    }

    // Plain ranges come first, then the walls of each door are compared with the saved world. The
    // walls need no range check of their own: saveleafpoints accepts only those it reaches through
    // the sector's links.
    bool doors() {
        if (!count(SI_DOOR_COUNT, SWINGDOOR_LIMIT)) return false;
        const int32 n = value(SI_DOOR_COUNT);
        if (!sectorsin(SI_DOOR_SECTOR, n) || !range(SI_DOOR_ANGLE, n, 0, 2047) ||
            !range(SI_DOOR_OPEN_ANGLE, n, 0, 2047) || !range(SI_DOOR_CLOSED_ANGLE, n, 0, 2047) ||
            !range(SI_DOOR_SPEED, n, -1, 1) || !range(SI_DOOR_VELOCITY, n, -1, 1))
            return false;
        // Each door has 8 start slots in the file, so door 2 begins at slot 16; only the first
        // SWINGDOOR_POINTS of them are checked.
        for (int32 d = 0; d < n; d++)
            if (!slots(SI_DOOR_START_X, d * 8, SWINGDOOR_POINTS, -SAVE_VALUE_LIMIT, SAVE_VALUE_LIMIT) ||
                !slots(SI_DOOR_START_Y, d * 8, SWINGDOOR_POINTS, -SAVE_VALUE_LIMIT, SAVE_VALUE_LIMIT))
                return false;
        const Sector* sects = reinterpret_cast<const Sector*>(saveitem(img, SI_SECTORS));
        const Wall* wls = reinterpret_cast<const Wall*>(saveitem(img, SI_WALLS));
        for (int32 d = 0; d < n; d++) {
            int16 leaf[SWINGDOOR_POINTS];
            for (int k = 0; k < SWINGDOOR_POINTS; k++)
                leaf[k] = (int16)value(SI_DOOR_WALLS, d * SWINGDOOR_POINTS + k);
            // A result of 0 means the walls do not form the loop, and a single point linked to
            // itself is refused as well.
            if (saveleafpoints(sects, nsectors, wls, nwalls, (int16)value(SI_DOOR_SECTOR, d), leaf) < 2) {
                savefault(fault, true, "swinging door %d's walls are not a leaf of its sector", d);
                return false;
            }
        }
        return true;
    }

    bool rotators() {
        if (!count(SI_ROTATOR_COUNT, ROTATOR_LIMIT)) return false;
        const int32 n = value(SI_ROTATOR_COUNT);
        // The sector index is bounded here, before the loop below looks up its wall count.
        if (!sectorsin(SI_ROTATOR_SECTOR, n) || !range(SI_ROTATOR_ANGLE, n, 0, 2047) ||
            !coords(SI_ROTATOR_CENTRE_X, n) || !coords(SI_ROTATOR_CENTRE_Y, n) ||
            !coords(SI_ROTATOR_START_X, n * ROTATOR_POINTS) ||
            !coords(SI_ROTATOR_START_Y, n * ROTATOR_POINTS))
            return false;
        const Sector* sects = reinterpret_cast<const Sector*>(saveitem(img, SI_SECTORS));
        // A rotator has start positions for ROTATOR_POINTS walls. Its point count is not in the
        // file but taken from the sector when the save is applied, so a larger sector would run
        // past its slots.
        for (int32 r = 0; r < n; r++)
            if (sects[value(SI_ROTATOR_SECTOR, r)].wall_count > ROTATOR_POINTS) {
                savefault(fault, true, "rotating sector %d has more than %d walls", r, ROTATOR_POINTS);
                return false;
            }
        return true;
    }

    bool trains() {
        if (!count(SI_TRAIN_COUNT, TRAIN_LIMIT)) return false;
        const int32 n = value(SI_TRAIN_COUNT);
        // At least one stop is required, as a train with none could have no valid goal. The upper
        // limits keep each train's entries within its own group of slots.
        if (!range(SI_TRAIN_SECTOR_COUNT, n, 1, TRAIN_SECTORS) ||
            !range(SI_TRAIN_STOP_COUNT, n, 1, TRAIN_STOPS) || !coords(SI_TRAIN_BOX_X1, n) ||
            !coords(SI_TRAIN_BOX_Y1, n) || !coords(SI_TRAIN_BOX_X2, n) || !coords(SI_TRAIN_BOX_Y2, n) ||
            !coords(SI_TRAIN_POSITION, n) || !coords(SI_TRAIN_STOPS, n * TRAIN_STOPS) ||
            !range(SI_TRAIN_VELOCITY, n, -SAVE_RATE_LIMIT, SAVE_RATE_LIMIT) ||
            !range(SI_TRAIN_WAIT, n, -3, TRAIN_WAIT))
            return false;
        for (int32 t = 0; t < n; t++) {
            // Only the sectors the train uses are checked; train t's group starts at t *
            // TRAIN_SECTORS.
            for (int32 k = 0; k < value(SI_TRAIN_SECTOR_COUNT, t); k++) {
                const int32 s = value(SI_TRAIN_SECTORS, t * TRAIN_SECTORS + k);
                if (s < 0 || s >= nsectors) {
                    savefault(fault, true, "train %d's sector %d is %d, outside 0..%d", t, k, s,
                              nsectors - 1);
                    return false;
                }
            }
            // The goal is an index into the train's own stops: with 3 stops it may be 0, 1 or 2,
            // even if the table has more slots.
            const int32 goal = value(SI_TRAIN_GOAL, t);
            if (goal < 0 || goal >= value(SI_TRAIN_STOP_COUNT, t)) {
                savefault(fault, true, "train %d's goal stop %d is not one of its stops", t, goal);
                return false;
            }
        }
        return true;
    }

    // Used entries name a sector's ceiling or floor, or a wall's x or y, of the saved world;
    // unused ones name nothing or something in the tables.
    bool animations() {
        if (!count(SI_ANIM_COUNT, ANIMATION_LIMIT)) return false;
        const int32 n = value(SI_ANIM_COUNT);
        // Animations only ever speed up toward their goals.
        if (!coords(SI_ANIM_GOAL, n) || !range(SI_ANIM_VELOCITY, n, 0, SAVE_RATE_LIMIT) ||
            !range(SI_ANIM_ACCELERATION, n, 0, SAVE_RATE_LIMIT))
            return false;
        // Runs over the whole table, because the codes of unused entries must be decodable too.
        for (int32 a = 0; a < ANIMATION_LIMIT; a++) {
            const int32 code = value(SI_ANIM_TARGET, a);
            // The top 4 bits are the kind and the low 28 the index: 0x30000005 is kind 3, index 5,
            // and needs a world of at least 6 walls. The shift is done unsigned so that a set top
            // bit does not give a negative kind; the mask keeps the index from being negative.
            const int32 kind = (int32)((uint32)code >> 28), index = code & 0x0FFFFFFF;
            const bool used = a < n;
            // Used entries are tested against the sizes of the saved world.
            const bool ok = used ? ((kind == 1 || kind == 2) && index < nsectors) ||
                                       ((kind == 3 || kind == 4) && index < nwalls)
                                 : code == 0 || valuerefdecode(code) != nullptr;
            if (!ok) {
                savefault(fault, true, "animation %d's target code %08x names nothing of the world", a,
                          (unsigned)code);
                return false;
            }
        }
        return true;
    }
};

} // namespace

int savecheck(const SaveImage& img, SaveFault& fault) {
    // An image whose decoding stopped at an item has no dependable counts or offsets for the
    // checks to use.
    if (img.items != STATE_ITEMS) {
        savefault(fault, true, "the image is not whole");
        return -1;
    }
    // The world goes first, since the door and rotator checks read its sectors and walls, and all
    // index checks use its sizes.
    if (saveworldcheck(img, fault) < 0) return -1;
    Checker c{img, fault, img.count[SI_SECTORS], img.count[SI_WALLS]};
    // The chain stops at the first failure, so the fault describes that one and is not overwritten
    // by a later check.
    const bool ok =
        c.players() && c.local() && c.lists() && c.doors() && c.rotators() && c.trains() && c.animations();
    return ok ? 0 : -1;
}

int saveread(const uint8* file, int64 length, SaveImage& img, SaveFault& fault) {
    // The checks are skipped when decoding fails, which keeps the decoder's own message.
    if (savedecode(file, length, img, fault) < 0) return -1;
    return savecheck(img, fault);
}

// Compares players, map name, map layout and shade count in turn. All faults here are marked as
// not damaged: the file may be sound, only not for this game.
int savematches(const SaveImage& img, SaveFault& fault) {
    // The local player must match too, so a save made from another player's seat in the same game
    // is refused.
    bool same = savevalue(img, SI_PLAYER_COUNT, 0) == player_count &&
                savevalue(img, SI_MY_PLAYER, 0) == my_player &&
                savevalue(img, SI_CONNECT_HEAD, 0) == connect_head;
    for (int p = 0; p < PLAYER_LIMIT; p++)
        same = same && savevalue(img, SI_CONNECT_NEXT, p) == connect_next[p];
    if (!same) {
        savefault(fault, false, "it was saved by a game of other players (%d, this one has %d)",
                  savevalue(img, SI_PLAYER_COUNT, 0), player_count);
        return -1;
    }
    const char* name = reinterpret_cast<const char*>(saveitem(img, SI_MAP_NAME));
    if (std::strncmp(name, map_name, MAP_NAME_SIZE) != 0) {
        savefault(fault, false, "it was saved on another map (%s)", name);
        return -1;
    }
    // The links never change in play: the saved world must be this map's.
    const int32 ns = img.count[SI_SECTORS], nw = img.count[SI_WALLS];
    const Sector* ss = reinterpret_cast<const Sector*>(saveitem(img, SI_SECTORS));
    const Wall* sw = reinterpret_cast<const Wall*>(saveitem(img, SI_WALLS));
    // Equal sizes are required before the loops run, since they index the saved and the current
    // tables with the same i. The same flag then ends both loops at the first difference.
    same = ns == num_sectors && nw == num_walls;
    for (int32 i = 0; same && i < ns; i++)
        same = ss[i].first_wall == sectors[i].first_wall && ss[i].wall_count == sectors[i].wall_count;
    for (int32 i = 0; same && i < nw; i++)
        same = sw[i].next_point == walls[i].next_point && sw[i].other_wall == walls[i].other_wall &&
               sw[i].other_sector == walls[i].other_sector;
    if (!same) {
        savefault(fault, false, "it was saved on another version of %s", map_name);
        return -1;
    }
    // Passing the 1..256 check is not enough here: the saved number must equal that of the tables
    // now loaded.
    if (savevalue(img, SI_NUM_SHADES, 0) != num_shades) {
        savefault(fault, false, "it was saved with other shade tables (%d shades, these have %d)",
                  savevalue(img, SI_NUM_SHADES, 0), (int)num_shades);
        return -1;
    }
    return 0;
}
