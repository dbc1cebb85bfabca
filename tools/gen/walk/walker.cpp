// The walker's steps and the fighting it does on the way (see walker.h).
#include "tools/gen/walk/walker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/geometry/geometry.h"
#include "engine/geometry/ray.h"
#include "engine/resource/tiles.h"
#include "game/actors/actor.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/sectors/animvalue.h"
#include "game/sectors/effects.h"

namespace {

constexpr int32 FIGHT_RANGE = 8192;
// Bounds the turns of the loop in tick(), so one call can send up to this many aiming packets
// before the caller's own.
constexpr int FIGHT_TICKS = 2000;
constexpr int REACTION_TICKS = 32; // about two thirds of a second
// A foe whose health stays the same for longer than this is left alone for 8 * 140 = 1120 ticks.
constexpr int GIVE_UP_TICKS = 140;

Player& me() {
    return players[0];
}

// Z grows downward, so the middle of a sprite that stands on its z has a smaller z: a tile 64 high
// at repeat 64 has it 64 * 64 * 2 = 8192 units above.
int32 centre(const Sprite& m) {
    return (m.flags & SPR_CENTERED) ? m.z : m.z - tile_height[m.tile] * m.repeat_y * 2;
}

int16 sectorat(int32 x, int32 y) {
    int16 s = -1;
    findsector(x, y, &s);
    return s;
}

// Both tests are needed: a train that passes the stop at speed is near it but not standing there.
bool trainat(int stop) {
    const Train& t = trains[0];
    return std::abs(t.velocity) <= 2 && std::abs(t.stops[stop] - t.position) < 64;
}

// Returns false so that a step can write "result || fail(...)" and record the reason and the place
// in the same expression.
bool fail(WalkReport& r, const char* why) {
    r.failure = why;
    r.x = me().x;
    r.y = me().y;
    return false;
}

} // namespace

// Every move ends up here, the one place that advances the game. The packet must be in
// latest_input before fifopush() queues it for tickadvance(). One packet is kept per tick, so
// packets and ticks stay equal in number and a replay meets the same ticks.
void Walker::feed(InputPacket in) {
    latest_input[0] = in;
    fifopush();
    tickadvance();
    packets.push_back(in);
    ticks++;
    lowest = std::min(lowest, (int)me().health);
    if (ticks % 47 == 0) curve.push_back(me().health);
    // ticks was raised above, so a death is stored as 1 or more and 0 can mean alive. Only the
    // first death is kept.
    if (me().health <= 0 && !died) died = ticks;
}

// Picks the nearest awake monster in range and in sight, or -1. It also writes to noticed, so
// calling it starts the reaction time of a monster seen for the first time.
int Walker::foe() {
    int best = -1;
    int64 best_d = 0;
    for (int i = status_sprite_head[STAT_AWAKE]; i >= 0; i = next_in_status[i]) {
        const Sprite& m = sprites[i];
        if (m.tile != TILE_MONSTER) continue;
        const int64 dx = m.x - me().x, dy = m.y - me().y, d = dx * dx + dy * dy;
        // A monster farther off than the best so far is dropped before the costlier sight test,
        // and so is not noticed in this pass either. The squares are 64-bit because large map
        // distances would overflow 32 bits.
        if (d > (int64)FIGHT_RANGE * FIGHT_RANGE || (best >= 0 && d >= best_d)) continue;
        if (!lineofsight(me().x, me().y, me().z, me().sector, m.x, m.y, centre(m), m.sector)) continue;
        // A person needs a moment to notice a monster and to turn on it, and gives up on one
        // that its shots do not reach, for a while.
        if (!noticed.count(i)) noticed[i] = ticks;
        // Seen first at tick 100, a monster can be chosen from tick 132. The entry is never
        // removed, so later sightings have no new delay.
        if (ticks - noticed[i] < REACTION_TICKS) continue;
        if (ignored.count(i) && ticks < ignored[i]) continue;
        best = i, best_d = d;
    }
    return best;
}

// Before any other move, a careful player deals with what is shooting at it: it stands, turns to
// the nearest monster it sees, tilts its view onto it and holds the trigger of the first weapon
// until the monster is dead or out of sight.
void Walker::tick(InputPacket in) {
    // The foe is chosen anew each turn, as the last packet may have killed or hidden it. Callers
    // that count their calls to tick() therefore do not count game ticks: a single call may hold a
    // whole fight.
    for (int t = 0; t < FIGHT_TICKS && !died; t++) {
        const int f = foe();
        if (f < 0) break;
        const Sprite& m = sprites[f];
        const int32 dx = m.x - me().x, dy = m.y - me().y;
        // The shortest turn, -1024..1023 in 2048ths of a circle. From angle 2040 to 10: 10 - 2040
        // + 3072 = 1042, less 1024 is 18, not -2030.
        const int32 diff = ((vecangle(dx, dy) - me().angle + 3072) & 2047) - 1024;
        // The lower bound of 256 keeps the division below from zero at point-blank range; the
        // upper one keeps the square within the 32 bits intsqrt() is given.
        const int64 dist = std::max<int64>(
            256, intsqrt((uint32)std::min<int64>((int64)dx * dx + (int64)dy * dy, 0xffffffffll)));
        // 100 is the level view and a higher target needs more: a centre 8000 units above the eye
        // at distance 1024 gives 100 + 8000 * 16384 / (2000 * 1024) = 164.
        const int32 want = 100 - (int32)(((int64)centre(m) - me().z) * 16384 / (2000 * dist));
        InputPacket aim{};
        // The turn slows as the aim closes in: 24 units off gives 128, clamped to 127, and 3 units
        // off gives 16. Without the clamp the int8 would wrap and turn the wrong way.
        aim.move_turn = (int8)std::clamp(diff * 16 / 3, -127, 127);
        // The gap of 3 either way stops the view from tilting up and down in turn around the
        // wanted horizon.
        if (me().horizon > want + 3) aim.buttons |= IP_LOOKDOWN;
        if (me().horizon < want - 3) aim.buttons |= IP_LOOKUP;
        if (std::abs(diff) < 24) aim.buttons |= IP_FIRE; // weapon 0: bits 13-15 clear
        // Counts calls that met a foe on their first turn, not monsters.
        fights += t == 0;
        // No harm done for a long while: out of reach from here.
        if (f != last_foe || m.tag_lo != last_foe_health)
            last_foe = f, last_foe_health = m.tag_lo, since_harm = ticks;
        // The clock restarts with a new foe or a change in its health. Once it runs out, no packet
        // is sent on this turn; the next one looks for another foe or ends the fight.
        if (ticks - since_harm > GIVE_UP_TICKS) {
            ignored[f] = ticks + 8 * GIVE_UP_TICKS;
            continue;
        }
        feed(aim);
    }
    // The caller's packet goes out once, after the fighting. Once the walker is dead nothing is
    // sent, so the loops of the steps can only run out by their counts.
    if (!died) feed(in);
}

// Sends one packet toward the point, or none and true when it is already near, measured as |dx| +
// |dy|. With near = 0 it can never report arrival, which the platform and warp steps use to keep
// pushing on.
bool Walker::steer(int32 x, int32 y, int32 near, uint16 buttons) {
    const int32 dx = x - me().x, dy = y - me().y;
    if (std::abs(dx) + std::abs(dy) < near) return true;
    const int32 want = vecangle(dx, dy);
    const int32 diff = ((want - me().angle + 3072) & 2047) - 1024;
    InputPacket in{};
    in.move_turn = (int8)std::clamp(diff * 16 / 3, -127, 127);
    const int32 dist = std::abs(dx) + std::abs(dy);
    // Facing more than about 28 degrees away, it turns on the spot. Otherwise the speed falls with
    // the distance: full 127 from 824 units on (24 + 103), 44 at 160, so that it does not run past
    // the point.
    if (std::abs(diff) < 160) in.move_fwd = (int8)std::min<int32>(127, 24 + dist / 8);
    in.buttons = buttons;
    // Held up where it should walk (a door that closed during a fight): press use, as a player
    // would.
    if (me().x == last_x && me().y == last_y) {
        // The key goes down in a single packet, on the 31st call without progress and every 32
        // calls after that, so it is released between presses.
        if (++standing % 32 == 31) in.buttons |= IP_USE;
    } else {
        standing = 0;
    }
    // Noted before the tick, so that the next call compares its place with where this one began.
    last_x = me().x, last_y = me().y;
    tick(in);
    return false;
}

bool Walker::walkto(int32 x, int32 y, int32 near, uint16 buttons) {
    // The bound counts steer() calls, so fights on the way do not use it up.
    for (int t = 0; t < WALK_STEP_TICKS && !died; t++)
        if (steer(x, y, near, buttons)) return true;
    return false;
}

// Widens low and high by the eye's height above the floor after each tick. It never resets them,
// so the caller must start them at INT32_MAX and INT32_MIN, and can carry them through several
// calls.
void Walker::hold(uint16 buttons, int count, int32* low, int32* high) {
    for (int t = 0; t < count; t++) {
        InputPacket in{};
        in.buttons = buttons;
        tick(in);
        const int32 above = floorzat(me().sector, me().x, me().y) - me().z;
        *low = std::min(*low, above), *high = std::max(*high, above);
    }
}

// Turns on the spot until within 16 units, just under 3 degrees, of the point; false after 200
// tries.
bool Walker::face(int32 x, int32 y) {
    for (int t = 0; t < 200; t++) {
        const int32 want = vecangle(x - me().x, y - me().y);
        const int32 diff = ((want - me().angle + 3072) & 2047) - 1024;
        if (std::abs(diff) < 16) return true;
        InputPacket in{};
        in.move_turn = (int8)std::clamp(diff * 16 / 3, -127, 127);
        tick(in);
    }
    return false;
}

// Looks at the whole level, not at one door: any running animation or swinging door counts.
bool Walker::moving() {
    if (animation_count > 0) return true;
    for (int i = 0; i < swing_door_count; i++)
        if (swing_doors[i].velocity != 0) return true;
    return false;
}

// Presses use once and waits until what it started has come to rest.
bool Walker::use() {
    InputPacket in{};
    in.buttons = IP_USE;
    tick(in);
    // An empty packet lets go of the key and gives the door a second tick to start before moving()
    // is asked.
    tick(InputPacket{});
    if (!moving()) return false;
    for (int t = 0; t < WALK_STEP_TICKS && moving(); t++) tick(InputPacket{});
    return !moving();
}

// The lambda lets each case return early, while the tick count and a death are still settled in
// one place below.
bool Walker::step(const RouteStep& s, WalkReport& r) {
    r = WalkReport{};
    r.health_before = me().health;
    const int start = ticks;
    const bool done = [&] {
        switch (s.action) {
        case ROUTE_WALK: return walkto(s.x, s.y, WALK_NEAR) || fail(r, "stuck");
        case ROUTE_USE:
            if (!walkto(s.x, s.y, 96)) return fail(r, "stuck");
            if (!face(s.aim_x, s.aim_y)) return fail(r, "could not face the switch or door");
            return use() || fail(r, "nothing moved");
        case ROUTE_BOARD: {
            if (!walkto(s.aim_x, s.aim_y, WALK_NEAR)) return fail(r, "stuck");
            // Board once the train has just come to rest at its first stop.
            int t = 0;
            // A train well into its wait is let go, so that boarding gets most of a stop. The loop
            // can also end by its count, hence the second test below.
            while (!(trainat(0) && trains[0].wait > TRAIN_WAIT - 60) && t++ < 4 * WALK_STEP_TICKS)
                tick(InputPacket{});
            if (!trainat(0)) return fail(r, "the train never came back");
            return walkto(s.x, s.y, WALK_NEAR) || fail(r, "stuck");
        }
        case ROUTE_RIDE: {
            r.x0 = me().x;
            int t = 0;
            while (!trainat(1) && t++ < 4 * WALK_STEP_TICKS) tick(InputPacket{});
            return trainat(1) || fail(r, "the train never arrived");
        }
        case ROUTE_PLATFORM: {
            const Platform& pf = platforms[0];
            // Down into the pit and up onto the deck once it bobs low enough to step on.
            int t = 0;
            // The centre is worked out again on each turn because the deck moves. Only the change
            // of sector, or the count, ends the loop.
            for (int32 cx, cy; me().sector != pf.sector && t++ < WALK_STEP_TICKS;) {
                sectorcentre(pf.sector, &cx, &cy);
                steer(cx, cy, 0);
            }
            if (me().sector != pf.sector) return fail(r, "never got aboard");
            // Standing still, the rider goes where the deck goes, tick by tick, and bobs with it.
            const Wall& lead = walls[sectors[pf.sector].first_wall];
            r.zlow = r.zhigh = me().z;
            for (int i = 0; i < 96; i++) {
                const int32 px = me().x, py = me().y, wx = lead.x, wy = lead.y;
                tick(InputPacket{});
                if (me().sector != pf.sector) {
                    r.left_at = i;
                    return fail(r, "fell off the platform");
                }
                // The walker and the wall must shift by exactly the same amount: a deck that moves
                // by 4 under a walker that moves by 3 adds one.
                r.off_deck += me().x - px != lead.x - wx || me().y - py != lead.y - wy;
                r.travel += std::abs(lead.x - wx) + std::abs(lead.y - wy);
                r.zlow = std::min(r.zlow, me().z), r.zhigh = std::max(r.zhigh, me().z);
            }
            return walkto(s.x, s.y, WALK_NEAR) || fail(r, "stuck");
        }
        case ROUTE_LOOK:
            if (!walkto(s.x, s.y, WALK_NEAR)) return fail(r, "stuck");
            return face(s.aim_x, s.aim_y) || fail(r, "could not face the mirror");
        case ROUTE_WADE:
            if (!walkto(s.x, s.y, WALK_NEAR)) return fail(r, "stuck");
            r.sector = me().sector;
            r.x0 = me().x, r.y0 = me().y;
            for (int t = 0; t < 48; t++) tick(InputPacket{});
            return true;
        case ROUTE_DAIS: {
            if (!walkto(s.x, s.y, 96)) return fail(r, "stuck");
            const Rotator& rot = rotators[0];
            if (me().sector != rot.sector) return fail(r, "not on the dais");
            r.sector = rot.sector;
            const Wall& corner = walls[sectors[rot.sector].first_wall];
            // Copied now, since the wall itself turns with the dais; the tests need the place
            // before the ride.
            r.corner_x = corner.x, r.corner_y = corner.y;
            r.angle0 = rot.angle;
            // A quarter turn and more under the walker, who stays aboard standing.
            for (int t = 0; t < 96; t++) {
                tick(InputPacket{});
                if (me().sector != rot.sector) {
                    r.left_at = t;
                    return fail(r, "left the dais");
                }
            }
            return true;
        }
        case ROUTE_LIFT: {
            if (!walkto(s.x, s.y, 96)) return fail(r, "stuck");
            const int16 lift = me().sector;
            r.sector = lift;
            if (sectors[lift].tag_lo != 7) return fail(r, "no lift here");
            r.landing = sectorat(s.aim_x, s.aim_y);
            if (r.landing < 0) return fail(r, "no landing");
            if (!face(s.aim_x, s.aim_y)) return fail(r, "could not face the landing");
            r.floor0 = sectors[lift].floor_z;
            InputPacket in{};
            in.buttons = IP_USE;
            tick(in);
            // Points at the live floor height. It is both the key under which the running
            // animation is found and the value the rider is checked against.
            const int32* floor = sectorfloorref(lift);
            if (animationfind(floor) < 0) return fail(r, "the lift did not start");
            // Standing still, the rider is carried: never sunk into the floor, never left
            // behind above it.
            int t = 0;
            for (; t < WALK_STEP_TICKS && animationfind(floor) >= 0; t++) {
                tick(InputPacket{});
                if (me().sector != lift) {
                    r.left_at = t;
                    return fail(r, "fell off the lift");
                }
                // Smaller z is higher. With the floor at 0, an eye at -200 counts as sunk (below
                // -256) and one at -9000 as left behind (above -8448).
                r.sunk += me().z >= *floor - 256;
                r.left_behind += me().z < *floor - WALK_EYE - 256;
            }
            return t < WALK_STEP_TICKS || fail(r, "the lift never stopped");
        }
        case ROUTE_FLY: {
            if (!walkto(s.x, s.y, WALK_NEAR)) return fail(r, "stuck");
            if (me().flight_deadline <= game_clock) return fail(r, "no flight picked up");
            int32 low = INT32_MAX, high = INT32_MIN;
            hold(IP_JUMP, 40, &low, &high);
            r.high = high;
            // Hovering has its own pair, so that the low eye height at the start of the climb does
            // not enter r.low.
            int32 hover_low = INT32_MAX, hover_high = INT32_MIN;
            hold(0, 30, &hover_low, &hover_high);
            r.low = hover_low;
            int t = 0;
            for (; t < 400 && floorzat(me().sector, me().x, me().y) - me().z > WALK_EYE + 256; t++)
                hold(IP_CROUCH, 1, &low, &high);
            // Running out of the 400 tries means that the eye never got back to within 8448 units
            // of the floor.
            r.came_down = t < 400;
            // Waiting for the flight to end, then standing on the floor again.
            for (t = 0; t < 2 * WALK_STEP_TICKS && me().flight_deadline > game_clock; t++)
                hold(0, 1, &low, &high);
            hold(0, 60, &low, &high);
            return true;
        }
        case ROUTE_RUN:
        case ROUTE_CROUCH: {
            const bool run = s.action == ROUTE_RUN;
            r.low = INT32_MAX;
            for (int t = 0; t < WALK_STEP_TICKS && !died; t++) {
                // Calls steer() itself instead of walkto(), so that the eye height can be sampled
                // after every packet.
                if (steer(s.x, s.y, WALK_NEAR, run ? IP_RUN : IP_CROUCH)) break;
                r.low = std::min(r.low, floorzat(me().sector, me().x, me().y) - me().z);
            }
            // Arrival, the time limit and death all lead here, so the distance is tested once
            // more.
            return std::abs(me().x - s.x) + std::abs(me().y - s.y) < WALK_NEAR || fail(r, "stuck");
        }
        case ROUTE_JUMP: {
            if (!walkto(s.x, s.y, WALK_NEAR)) return fail(r, "stuck");
            int32 low = INT32_MAX, high = INT32_MIN;
            hold(IP_JUMP, 4, &low, &high);
            hold(0, 80, &low, &high);
            r.high = high;
            return true;
        }
        case ROUTE_WARP: {
            // The hall lies below x = 4096, so a drop under that shows that the warp has worked.
            int t = 0;
            while (t++ < WALK_STEP_TICKS && me().x > 4096) steer(s.x, s.y, 0);
            return me().x < 4096 || fail(r, "no warp");
        }
        }
        return fail(r, "an unknown step");
    }();
    r.ticks = ticks - start;
    // Death fails a step that was otherwise done; a step that failed by itself keeps its own
    // reason.
    if (done && died) return fail(r, "the walker died");
    return done;
}

// The result is also the index of the step that failed, or nukeland_route_steps when all were
// done.
int Walker::walkall() {
    int n = 0;
    WalkReport r;
    while (n < nukeland_route_steps && step(nukeland_route[n], r)) n++;
    return n;
}

std::vector<uint8_t> walkrecording(const Walker& w) {
    std::vector<uint8_t> out = {'K', 'R', 'E', 'C', 1, 0};
    const uint32 n = (uint32)w.packets.size();
    // The packet count, low byte first: 300 is written as 44, 1, 0, 0.
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(n >> (8 * i)));
    for (const InputPacket& p : w.packets) {
        InputPacket q = p;
        // Cleared in a copy, so that leftover bits there cannot make two equal walks differ.
        q.spare = 0;
        // The packet is written as it lies in memory, so a change to InputPacket's layout changes
        // the file format too.
        const uint8_t* b = (const uint8_t*)&q;
        out.insert(out.end(), b, b + sizeof q);
    }
    return out;
}
