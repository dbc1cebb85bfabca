// The composed frame: golden frames of the status bar with changing values, the chase camera, a
// mirror and the line map; the status field texts; the view layout keys, the fraction clamp,
// the screenshot key and the slime texture; the 2D layer at every screen size, the weapon in
// hand with its firing frames and recoil, the crosshair and the near puffs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "engine/classic/screen.h"
#include "engine/poly/glsettings.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/resource/voxel.h"
#include "engine/world/tables.h"
#include "game/actors/actor.h"
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "game/loop/input.h"
#include "game/loop/interp.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/view/view.h"
#include "platform/form.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/common/frame.h"
#include "platform/keys.h"

namespace {

// Colours of the test's own HUD tiles, which nothing else in the frame uses.
constexpr uint8 BAR_FONT_COLOUR = 4 * 16 + 15;
constexpr uint8 CROSSHAIR_COLOUR = 6 * 16 + 15;
constexpr uint8 FIRE_COLOUR = 7 * 16 + 15, COOL_COLOUR = 7 * 16 + 14;

// The frames of the bar's picture the fields belong in (x1, y1, x2, y2 at scale 1): ammo, health
// and deaths, flight time.
constexpr int32 BAR_FRAMES[3][4] = {{4, 3, 52, 28}, {112, 5, 208, 26}, {258, 9, 316, 22}};

// The game's own tiles the frame uses, drawn plainly: the bar with its frames, its fillers, the
// border, the bar's font sheet (from the large built-in font), the mirror glass, the weapon with
// its firing frames (the same shape in colours of their own), the crosshair and the body.
void gametiles() {
    static bool done = false;
    if (done) return;
    done = true;
    uint8* p = tilemake(STATUSBAR_TILE, 320, 32, 10 * 16 + 4);
    for (int x = 0; x < 320; x++)
        for (int y = 0; y < 32; y++)
            if (y == 0 || y == 31 || x % 80 == 0) p[x * 32 + y] = 10 * 16 + 12;
    for (const auto& r : BAR_FRAMES)
        for (int x = r[0]; x <= r[2]; x++)
            for (int y = r[1]; y <= r[3]; y++) p[x * 32 + y] = 10 * 16 + 1;
    tilemake(BAR_FILL8_TILE, 8, 32, 10 * 16 + 6);
    tilemake(BAR_FILL4_TILE, 4, 32, 10 * 16 + 8);
    p = tilemake(BORDER_TILE, 16, 16, 13 * 16 + 3);
    for (int i = 0; i < 16; i++) p[i * 16 + i] = 13 * 16 + 9;
    p = tilemake(BAR_FONT_TILE, 128, 128, 255);
    for (int c = 0; c < 256; c++)
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++)
                if (font_large.glyph[c][r] & (0x80 >> b))
                    p[((c & 15) * 8 + b) * 128 + (c >> 4) * 8 + r] = BAR_FONT_COLOUR;
    tilemake(MIRROR_TILE, 64, 64, 255);
    tile_width[MIRROR_TILE_BASE] = tile_height[MIRROR_TILE_BASE] = 0; // left empty, as the game's art has it
    p = tilemake(WATER_TILE, 64, 64, 3 * 16 + 8);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++)
            if ((x + 2 * y) % 16 < 3) p[x * 64 + y] = 5 * 16 + 12;
    p = tilemake(WEAPON_TILE, 48, 40, 255);
    for (int x = 8; x < 40; x++)
        for (int y = 4 + (x & 3); y < 40; y++) p[x * 40 + y] = (uint8)(10 * 16 + 4 + y / 5);
    for (int t : {WEAPON_FIRE_TILE, WEAPON_COOL_TILE}) {
        uint8* q = tilemake(t, 48, 40, 255);
        for (int i = 0; i < 48 * 40; i++)
            if (p[i] != 255) q[i] = t == WEAPON_FIRE_TILE ? FIRE_COLOUR : COOL_COLOUR;
    }
    p = tilemake(CROSSHAIR_TILE, 7, 7, 255);
    for (int k = 0; k < 7; k++)
        if (k != 3) p[3 * 7 + k] = p[k * 7 + 3] = CROSSHAIR_COLOUR;
    p = tilemake(PLAYER_BODY_TILE, 32, 64, 255);
    for (int x = 4; x < 28; x++)
        for (int y = 8; y < 64; y++) p[x * 64 + y] = (uint8)(8 * 16 + 6 + (x / 8) * 2);
}

// A room with the player in it; with mirror set, its east wall is a mirror onto a room behind;
// with water set, its floor is translucent water.
void scene(bool mirror, bool water = false) {
    screenfixinit();
    gametiles();
    voxelreset(); // no tile has a voxel model
    MapWriter m;
    const int a = roomadd(m, 0, 0, 4096, 4096, -16384, 0);
    if (mirror) {
        const int b = roomadd(m, 4096, 0, 8192, 4096, -16384, 0);
        for (int w = m.sectors[a].first_wall; w < m.sectors[a].first_wall + m.sectors[a].wall_count; w++)
            if (m.walls[w].other_sector == b) {
                m.walls[w].mask_tile = MIRROR_TILE;
                m.walls[w].flags |= WALL_ONEWAY | WALL_MASKED;
            }
    }
    if (water) {
        m.sectors[a].floor_tile = WATER_TILE;
        m.sectors[a].floor_flags = SURF_TRANSLUCENT;
    }
    worldload(m);
    std::memset(sector_seen, 0, sizeof sector_seen);
    std::memset(wall_seen, 0, sizeof wall_seen);
    std::memset(sprite_seen, 0, sizeof sprite_seen);
    std::memset(tile_drawn, 0, sizeof tile_drawn);
    effectsscan();
    connect_head = my_player = view_player = 0;
    connect_next[0] = -1;
    player_count = 1;
    playersreset(1024, 2048, -8192, 0, 0);
    playerinit(0);
    game_clock = 1000;
    chase_distance = -1;
    roll_angle = roll_prev = 0;
    half_resolution = 0;
    current_input[0] = InputPacket{}; // weapon 0 selected
    hud_scale_setting = 0;
    crosshair_shown = 1;
}

TestFrame screen() {
    TestFrame f = framemake(320, 200);
    game_view_width = 1 << 30;
    return f;
}

TEST(ViewFrame, StatusBarFollowsItsValues) {
    scene(false);
    TestFrame f = screen();
    Player& pl = players[0];
    pl.ammo_b = 7;
    pl.flight_deadline = game_clock + 120 * 5;
    drawframe(0, 65536);
    goldencheck(f, "view_status", 0x7547dc82c2430923ull);
    // New values are drawn where the old ones were, nothing left of the longer text.
    pl.health = -1;
    pl.deaths = 12;
    pl.ammo_g = 150;
    pl.flight_deadline = game_clock + 120 * 2000;
    drawframe(0, 65536);
    statusbarflight();
    goldencheck(f, "view_status_changed", 0x7eff28bcef807346ull);
}

TEST(ViewFrame, StatusFieldTexts) {
    scene(false);
    struct FieldCase {
        int field;
        int32 health, flight_units;
        const char* text;
    };
    const FieldCase cases[] = {
        {0, 100, 0, "Health:100"}, {0, 5, 0, "Health:  5"}, {0, 0, 0, "YOU STINK!"},
        {0, -40, 0, "YOU STINK!"}, {5, 1, 0, "FT:  0"},     {5, 1, 1, "FT:  1"},
        {5, 1, 999, "FT:999"},     {5, 1, 1000, "FT:BIG"},  {5, 1, 5000, "FT:BIG"},
        {5, 1, -30, "FT:  0"},
    };
    for (const FieldCase& c : cases) {
        players[0].health = c.health;
        players[0].flight_deadline = game_clock + c.flight_units * 120;
        char out[32];
        statusfieldtext(c.field, 0, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.health << " " << c.flight_units;
    }
    players[0].deaths = 3;
    players[0].ammo_m = 42;
    char out[32];
    statusfieldtext(1, 0, out, sizeof out);
    EXPECT_STREQ(out, "Deaths:3");
    statusfieldtext(3, 0, out, sizeof out);
    EXPECT_STREQ(out, "M: 42");
}

TEST(ViewFrame, ChaseCamera) {
    scene(false);
    TestFrame f = screen();
    players[0].x = players[0].prev_x = 2800;
    sprites[players[0].body].x = sprite_prev[players[0].body].x = 2800;
    chase_distance = 65536;
    chase_angle = 100;
    drawframe(0, 65536);
    goldencheck(f, "view_chase", 0x0e02b9572b3702d8ull);
    // Backed into the west wall, the camera stops in front of it and stays inside the room.
    players[0].x = players[0].prev_x = 600;
    players[0].angle = players[0].prev_angle = 0;
    chase_distance = 65536;
    chase_angle = 0;
    int32 x = 600, y = 2048, z = -8192;
    int16 sector = 0;
    chasecamera(players[0].body, &x, &y, &z, &sector, 0, 100);
    EXPECT_GT(x, 0);
    EXPECT_LT(x, 600);
    EXPECT_EQ(sector, 0);
    EXPECT_LT(chase_distance, 65536);
    chase_distance = -1;
}

TEST(ViewFrame, Mirror) {
    scene(true);
    ASSERT_EQ(mirror_count, 1);
    TestFrame f = screen();
    players[0].angle = players[0].prev_angle = 100;
    drawframe(0, 65536); // draws the mirror wall, which marks its tile
    drawframe(0, 65536); // reflects through it
    EXPECT_EQ(sentinelcount(f), 0) << "every pixel drawn, the mirror's edge columns too";
    goldencheck(f, "view_mirror", 0x253d884d5dbe3864ull);
}

TEST(ViewFrame, WaterReflectionAndWeapon) {
    scene(false, true);
    TestFrame f = screen();
    players[0].ammo_b = 5;
    players[0].horizon = players[0].prev_horizon = 80;
    clockticks = 40;
    drawframe(0, 65536); // draws the water, which marks its tile
    EXPECT_TRUE(seenget(tile_drawn, WATER_TILE));
    drawframe(0, 65536); // reflects the room in it
    goldencheck(f, "view_water_weapon", 0x96e77d2f3ff3a4b3ull);
    clockticks = 0;
}

// The weapon tile may carry a vertical offset (the game's art anchors it at its bottom); its
// lower edge stays on the view's lower edge whatever the offset.
TEST(ViewFrame, WeaponOffsetKeepsItOnTheViewBottom) {
    scene(false);
    TestFrame f = screen();
    players[0].ammo_b = 5;
    const int32 anim = tile_anim[WEAPON_TILE];
    drawframe(0, 65536);
    const std::vector<uint8> plain(f.memory);
    tile_anim[WEAPON_TILE] = (anim & ~(255 << 16)) | (12 << 16);
    drawframe(0, 65536);
    tile_anim[WEAPON_TILE] = anim;
    EXPECT_TRUE(f.memory == plain) << "the offset moved the weapon off the view's lower edge";
}

TEST(ViewFrame, LineMapModes) {
    struct MapCase {
        const char* name;
        uint8 mode;
        int32 zoom;
        int16 angle;
        uint64_t hash;
    };
    const MapCase cases[] = {
        {"linemap_mode1", 1, 768, 0, 0x2ce5527af74ba644ull},
        {"linemap_mode1_turned", 1, 300, 700, 0x86e5a5b59f372a2eull},
        {"linemap_mode2_close", 2, 2048, 1900, 0x9f7faf602c5000fbull},
    };
    for (const MapCase& c : cases) {
        scene(true);
        TestFrame f = screen();
        drawframe(0, 65536); // marks what the player sees
        players[0].view_mode = c.mode;
        players[0].zoom = players[0].prev_zoom = c.zoom;
        players[0].angle = players[0].prev_angle = c.angle;
        drawframe(0, 65536);
        goldencheck(f, c.name, c.hash);
    }
}

// The player's own view marks the sprites it draws, so the line map can show what the map placed.
TEST(ViewFrame, TheOwnViewMarksTheSpritesItDraws) {
    scene(false);
    const int placed = spriteadd(0, 0);
    ASSERT_GE(placed, 0);
    sprites[placed].x = 3000, sprites[placed].y = 2048, sprites[placed].z = 0;
    sprites[placed].tile = WEAPON_TILE;
    sprites[placed].repeat_x = sprites[placed].repeat_y = 64;
    TestFrame f = screen();
    drawframe(0, 65536);
    EXPECT_TRUE(seenget(sprite_seen, placed));
}

// A rolled view covers only part of the window: the rest is black, never what the frame held.
TEST(ViewFrame, ARolledViewLeavesNoStalePixels) {
    scene(false);
    static uint8 roll_target[320 * 320];
    tile_pixels[ROLL_TILE] = roll_target;
    tile_width[ROLL_TILE] = tile_height[ROLL_TILE] = 320;
    TestFrame f = screen();
    drawframe(0, 65536);
    for (int32 roll : {512, 300}) {
        std::memset(f.pixels(), SENTINEL, (size_t)f.pitch * 200);
        roll_angle = roll_prev = roll;
        drawframe(0, 65536);
        for (int32 y = view_y1; y <= view_y2; y++)
            for (int32 x = view_x1; x <= view_x2; x++)
                ASSERT_NE(f.pixels()[y * f.pitch + x], SENTINEL)
                    << roll << " at " << x << "," << y << " view " << view_x1 << "," << view_y1 << "-"
                    << view_x2 << "," << view_y2;
    }
    roll_angle = roll_prev = 0;
    tile_pixels[ROLL_TILE] = nullptr;
}

TEST(ViewFrame, LocalPlayersSplitTheScreen) {
    scene(false);
    multiplayer = 0;
    TestFrame f = screen();
    drawframe(0, 65536);
    key_down[KEY_INSERT] = 1; // a second local player at the start
    drawframe(0, 65536);
    ASSERT_EQ(player_count, 2);
    EXPECT_EQ(connect_next[0], 1);
    EXPECT_GE(players[1].body, 0);
    players[1].angle = players[1].prev_angle = 1024;
    drawframe(0, 65536);
    goldencheck(f, "view_split", 0xc81b3548866d2762ull);
    key_down[KEY_SCROLLLOCK] = 1; // control passes to the next player
    drawframe(0, 65536);
    EXPECT_EQ(my_player, 1);
    EXPECT_EQ(view_player, 1);
    key_down[KEY_DELETE] = 1; // the last player leaves, the single view comes back
    drawframe(0, 65536);
    EXPECT_EQ(player_count, 1);
    EXPECT_EQ(my_player, 0);
    EXPECT_EQ(view_player, 0);
    EXPECT_EQ(connect_next[0], -1);
    EXPECT_EQ(view_width, 320);
}

// The game's frame on the in-memory display instead of a test buffer, in a 640 x 400 window,
// the display listing the given full-screen modes and a 1280 x 1024 desktop (as a bare X server
// does).
class ShownView : public testing::Test {
  protected:
    void SetUp() override {
        scene(false);
        setenv("KOLTA_HEADLESS", "1", 1);
        headlesslogecho(0);
        headlesssetdesktop(1280, 1024, 32);
        const DisplayMode modes[] = {{1280, 1024, 8, 60}, {1024, 768, 8, 60}};
        headlesssetdisplaymodes(modes, 2);
        ASSERT_EQ(platformstart(), 0);
        offscreen_rendering = 0;
        mode_ready = 0;
        ASSERT_EQ(changevideomode(0, 640, 400, 8), 0);
        game_view_width = 1 << 30;
        videocommandsregister();
    }
    void TearDown() override {
        key_down[KEY_LSHIFT] = key_down[KEY_F4] = 0;
        platformshutdown();
        headlessdefaultdisplay();
        mode_ready = 0;
    }
    // Rows y1..y2 of the frame last shown.
    static std::vector<uint8> shownrows(int32 y1, int32 y2) {
        const uint8* f = headlessframe();
        return f ? std::vector<uint8>(f + (size_t)y1 * video_width, f + (size_t)(y2 + 1) * video_width)
                 : std::vector<uint8>();
    }
    static void f4(bool shift) {
        key_down[KEY_LSHIFT] = shift;
        key_down[KEY_F4] = 1;
        drawframe(0, 65536);
        key_down[KEY_LSHIFT] = 0;
    }
};

TEST_F(ShownView, RestartvidDrawsTheStatusBarAgain) {
    drawframe(0, 65536);
    const std::vector<uint8> bar = shownrows(400 - STATUS_BAR_HEIGHT, 399);
    ASSERT_NE(std::count(bar.begin(), bar.end(), 0), (long)bar.size());
    EXPECT_EQ(osdexecute("restartvid"), 0);
    drawframe(0, 65536);
    EXPECT_EQ(video_width, 640);
    EXPECT_EQ(video_fullscreen, 0);
    EXPECT_TRUE(shownrows(400 - STATUS_BAR_HEIGHT, 399) == bar);
}

TEST_F(ShownView, ShiftF4GoesBackToTheWindowItCameFrom) {
    f4(true);
    EXPECT_EQ(video_fullscreen, 1);
    f4(true);
    EXPECT_EQ(video_fullscreen, 0);
    EXPECT_EQ(screen_width, 640);
    EXPECT_EQ(screen_height, 400);
    // F4 alone walks the full-screen modes in full screen, and round again.
    f4(true);
    ASSERT_EQ(video_fullscreen, 1);
    const int32 first = screen_width;
    for (int i = 0; i < 3; i++) {
        f4(false);
        EXPECT_EQ(video_fullscreen, 1);
        EXPECT_EQ(screen_width, first == 1280 ? (i % 2 ? 1280 : 1024) : (i % 2 ? 1024 : 1280)) << i;
    }
}

TEST_F(ShownView, TheVideoModeLineGoesWithARestartedClock) {
    clockticks = 5000;
    drawframe(0, 65536);
    const std::vector<uint8> plain = shownrows(24, 31);
    f4(false);
    drawframe(0, 65536);
    ASSERT_FALSE(shownrows(24, 31) == plain) << "the line shows after the change";
    // A replay starts the clock at 0 again: the line does not come back with it.
    clockticks = 0;
    drawframe(0, 65536);
    const std::vector<uint8> replay = shownrows(24, 31);
    video_message[0] = 0;
    drawframe(0, 65536);
    EXPECT_TRUE(replay == shownrows(24, 31));
    clockticks = 0;
}

// Every cell of the split screen belongs to one player: the cells cover the area above the bar
// once, a cell is drawn whole in its player's own view mode, and what one player does shows in
// its cell only.
TEST(ViewFrame, EachLocalPlayerFillsItsOwnCell) {
    const int32 sizes[][2] = {{320, 200}, {640, 480}, {800, 600}, {1000, 700}, {1278, 957}};
    for (const auto& size : sizes)
        for (int count : {2, 3, 4, 5}) {
            const std::string what = std::to_string(size[0]) + "x" + std::to_string(size[1]) + ", " +
                                     std::to_string(count) + " players";
            const int32 w = size[0], h = size[1], area = h - STATUS_BAR_HEIGHT * hudscalefor(w, h);
            scene(false);
            multiplayer = 0;
            TestFrame f = framemake(w, h);
            std::vector<uint8> cover((size_t)w * area, 0);
            for (int i = 0; i < count; i++) {
                int32 x1, y1, x2, y2;
                splitcell(i, count, &x1, &y1, &x2, &y2);
                ASSERT_TRUE(x1 >= 0 && y1 >= 0 && x2 < w && y2 < area && x1 <= x2 && y1 <= y2) << what;
                for (int32 y = y1; y <= y2; y++)
                    for (int32 x = x1; x <= x2; x++) cover[(size_t)y * w + x]++;
            }
            ASSERT_EQ(std::count(cover.begin(), cover.end(), 1), (long)cover.size()) << what;
            game_view_width = 1 << 30;
            drawframe(0, 65536);
            for (int k = 1; k < count; k++) {
                key_down[KEY_INSERT] = 1;
                drawframe(0, 65536);
            }
            ASSERT_EQ(player_count, count) << what;
            // The maps show all there is from the start: what one player's view marks as seen
            // would show on the others' maps too.
            std::memset(sector_seen, 0xFF, sizeof sector_seen);
            std::memset(wall_seen, 0xFF, sizeof wall_seen);
            std::memset(sprite_seen, 0xFF, sizeof sprite_seen);
            for (int p = 0; p < count; p++) {
                players[p].angle = players[p].prev_angle = (int16)(p * 400);
                players[p].view_mode = (uint8)(p % 3 == 1 ? 2 : p % 3 == 2 ? 1 : 3);
            }
            std::memset(f.pixels(), SENTINEL, (size_t)f.pitch * h);
            drawframe(0, 65536);
            std::vector<uint8> before(f.memory);
            for (int32 y = 0; y < area; y++)
                for (int32 x = 0; x < w; x++)
                    ASSERT_NE(f.pixels()[y * f.pitch + x], SENTINEL) << what << " at " << x << "," << y;
            for (int p = 0; p < count; p++) {
                players[p].angle = players[p].prev_angle = (int16)(p * 400 + 300);
                drawframe(0, 65536);
                int32 x1, y1, x2, y2;
                splitcell(p, count, &x1, &y1, &x2, &y2);
                int32 inside = 0;
                for (int32 y = 0; y < h; y++)
                    for (int32 x = 0; x < w; x++) {
                        const size_t i = GUARD + (size_t)y * f.pitch + x;
                        if (f.memory[i] == before[i]) continue;
                        ASSERT_TRUE(x >= x1 && x <= x2 && y >= y1 && y <= y2)
                            << what << ": player " << p << " changed " << x << "," << y;
                        inside++;
                    }
                EXPECT_GT(inside, 0) << what << ": player " << p;
                before = f.memory;
            }
            EXPECT_TRUE(guardsintact(f)) << what;
        }
    multiplayer = 0;
}

// Overlays keep to a cell wider than the screen's view: the title stands whole in it. (The title
// is as tall as the screen's view above the 64-row bar holds.)
TEST(ViewFrame, OverlaysFitAWideCell) {
    scene(false);
    multiplayer = 0;
    tilemake(TITLE_TILE, 150, 160, 12 * 16 + 7);
    TestFrame f = framemake(640, 480);
    game_view_width = 1 << 30;
    drawframe(0, 65536);
    key_down[KEY_INSERT] = 1;
    drawframe(0, 65536);
    game_clock = map_start_clock + 200; // the title at full size
    drawframe(0, 65536);
    int32 x1, y1, x2, y2;
    splitcell(0, 2, &x1, &y1, &x2, &y2);
    ASSERT_EQ(x2 - x1 + 1, 640);
    int32 shown = 0, edge = 0;
    for (int32 y = y1; y <= y2; y++)
        for (int32 x = x1; x <= x2; x++)
            if (f.pixels()[y * f.pitch + x] == 12 * 16 + 7) {
                shown++;
                edge += y == y1 || y == y2;
            }
    tile_width[TITLE_TILE] = tile_height[TITLE_TILE] = 0;
    game_clock = 1000;
    EXPECT_GT(shown, 150 * 160 / 2);
    EXPECT_EQ(edge, 0) << "the title is cut by the cell's edges";
}

// The own view runs ahead on prediction in a peer game; between ticks it moves from the
// predicted tick before the newest to the newest, as the real view does, however far ahead the
// prediction runs. The one before the newest comes from the real player when that is all there is.
TEST(ViewFrame, ThePredictedCameraMovesBetweenTicks) {
    const PredictEntry before{1000, 2048, -8192, 90, 2000}, newest{2000, 1800, -8192, 110, 100};
    for (int32 ahead : {0, 1, 3}) {
        scene(false);
        TestFrame reference = screen();
        Player& pl = players[0];
        // Halfway along the shorter way round, drawn from a real player standing there.
        pl.x = pl.prev_x = 1500, pl.y = pl.prev_y = 1924, pl.horizon = pl.prev_horizon = 100;
        pl.angle = pl.prev_angle = 26;
        drawframe(0, 65536);
        const uint64_t expected = framehash(reference);

        scene(false);
        TestFrame f = screen();
        multiplayer = 1;
        net_mode = 1;
        fifo_done = 250;
        fifo_end[0] = predict_done = (fifo_done + ahead) & (FIFO_SIZE - 1);
        const PredictEntry& real = ahead == 0 ? newest : before;
        pl.x = real.x, pl.y = real.y, pl.z = real.z, pl.horizon = real.horizon, pl.angle = real.angle;
        pl.prev_x = before.x, pl.prev_y = before.y, pl.prev_z = before.z, pl.prev_horizon = before.horizon;
        pl.prev_angle = before.angle;
        predict_history[(predict_done - 2) & (FIFO_SIZE - 1)] = before;
        predict_history[(predict_done - 1) & (FIFO_SIZE - 1)] = newest;
        predict = PredictState{newest.x, newest.y, newest.z, 0, newest.horizon, newest.angle, pl.sector};
        drawframe(0, 32768);
        multiplayer = 0;
        net_mode = 0;
        fifo_done = predict_done = fifo_end[0] = 0;
        EXPECT_EQ(framehash(f), expected) << ahead << " ahead";
    }
}

TEST(ViewFrame, FractionIsClamped) {
    scene(false);
    players[0].prev_x = 500;
    TestFrame a = screen();
    drawframe(0, 65536);
    const uint64_t whole = framehash(a);
    TestFrame b = screen();
    drawframe(0, 900000);
    EXPECT_EQ(framehash(b), whole);
    TestFrame c = screen();
    drawframe(0, 0);
    const uint64_t none = framehash(c);
    TestFrame d = screen();
    drawframe(0, -5);
    EXPECT_EQ(framehash(d), none);
    EXPECT_NE(none, whole);
}

TEST(ViewFrame, ViewSizeKeys) {
    scene(false);
    TestFrame f = screen();
    drawframe(0, 65536);
    EXPECT_EQ(game_view_width, 320);
    int32 last = game_view_width;
    for (int i = 0; i < 40; i++) {
        current_input[0].buttons = IP_ZOOMOUT;
        drawframe(0, 65536);
        current_input[0].buttons = 0;
        drawframe(0, 65536);
        if (game_view_width == last) break;
        last = game_view_width;
    }
    EXPECT_LE(game_view_width, 64);
    EXPECT_GT(game_view_width, 48);
    EXPECT_EQ(view_width, game_view_width);
    for (int i = 0; i < 40; i++) {
        current_input[0].buttons = IP_ZOOMIN;
        drawframe(0, 65536);
        current_input[0].buttons = 0;
        drawframe(0, 65536);
    }
    EXPECT_EQ(game_view_width, 320);
    EXPECT_TRUE(guardsintact(f));
}

TEST(ViewFrame, ScreenshotKeyAndFormatVariable) {
    scene(false);
    namespace fs = std::filesystem;
    const fs::path old = fs::current_path();
    char templ[] = "/tmp/kolta_view_XXXXXX";
    const fs::path dir = mkdtemp(templ);
    fs::current_path(dir);
    viewinstall();
    enginecommandsregister();
    capture_counter = 0;
    TestFrame f = screen();
    key_down[KEY_F12] = 1;
    drawframe(0, 65536);
    EXPECT_EQ(key_down[KEY_F12], 0);
    EXPECT_TRUE(fs::exists("capt0000.tga"));
    EXPECT_EQ(osdexecute("screencaptureformat 1"), 0);
    EXPECT_EQ(screencaptureformat, 1);
    key_down[KEY_F12] = 1;
    drawframe(0, 65536);
    EXPECT_TRUE(fs::exists("capt0001.pcx"));
    osdexecute("screencaptureformat 0");
    fs::current_path(old);
    fs::remove_all(dir);
}

TEST(ViewFrame, VoxelSwitchesAreConsoleVariables) {
    enginecommandsregister();
    EXPECT_EQ(osdexecute("usevoxels 0"), 0);
    EXPECT_EQ(usevoxels, 0);
    EXPECT_EQ(osdexecute("usevoxels 2"), 0); // any non-zero value switches it on
    EXPECT_EQ(usevoxels, 1);
    EXPECT_EQ(osdexecute("usevoxels 0"), 0);
    EXPECT_EQ(osdexecute("screencaptureformat 7"), 0); // any value: non-zero is PCX
    EXPECT_EQ(screencaptureformat, 7);
    osdexecute("screencaptureformat 0");
    EXPECT_EQ(osdexecute("novoxmips 1"), 0);
    EXPECT_EQ(novoxmips, 1);
    osdexecute("usevoxels 1");
    osdexecute("novoxmips 0");
    EXPECT_EQ(usevoxels, 1);
    EXPECT_EQ(novoxmips, 0);
}

TEST(ViewFrame, SlimeStaysOnItsRamp) {
    scene(false);
    tilemake(SLIME_TILE, 128, 128, 0);
    procfxinit();
    std::vector<uint8> before(tile_pixels[SLIME_TILE], tile_pixels[SLIME_TILE] + 128 * 128);
    for (int i = 0; i < 30; i++) procfxstep();
    int changed = 0;
    for (int i = 0; i < 128 * 128; i++) {
        const uint8 p = tile_pixels[SLIME_TILE][i];
        ASSERT_GE(p, 192);
        ASSERT_LE(p, 223);
        changed += p != before[i];
    }
    EXPECT_GT(changed, 1000);
}

// The bar and its fields at the 2D layer's scale for each screen: the view above the scaled bar,
// every field's text inside the bar's frame it belongs in, each frame holding text.
TEST(ViewFrame, StatusBarScalesWithTheScreen) {
    struct SizeCase {
        int32 width, height, setting, scale;
    };
    const SizeCase cases[] = {
        {320, 200, 0, 1}, {800, 600, 0, 2}, {1280, 1024, 0, 4}, {1000, 700, 0, 3},
        {800, 600, 1, 1}, {800, 600, 5, 2}, {1600, 1200, 0, 5}, {330, 480, 0, 1},
    };
    for (const SizeCase& c : cases) {
        scene(false);
        hud_scale_setting = c.setting;
        TestFrame f = framemake(c.width, c.height);
        game_view_width = 1 << 30;
        players[0].ammo_m = 150;
        players[0].flight_deadline = game_clock + 120 * 5;
        drawframe(0, 65536);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " hudscale " +
                                 std::to_string(c.setting);
        ASSERT_EQ(hudscale(), c.scale) << what;
        const int32 bar = STATUS_BAR_HEIGHT * c.scale, bx = (c.width - 320 * c.scale) / 2;
        EXPECT_EQ(statusbarheight(), bar) << what;
        EXPECT_EQ(view_y2, c.height - bar - 1) << what;
        EXPECT_EQ(view_x2 - view_x1 + 1, c.width) << what;
        int inframe[3] = {0, 0, 0};
        for (int32 y = c.height - bar; y < c.height; y++)
            for (int32 x = 0; x < c.width; x++) {
                if (f.pixels()[y * f.pitch + x] != BAR_FONT_COLOUR) continue;
                bool inside = false;
                for (int k = 0; k < 3 && !inside; k++) {
                    const int32* r = BAR_FRAMES[k];
                    inside = x >= bx + r[0] * c.scale && x < bx + (r[2] + 1) * c.scale &&
                             y >= c.height - bar + r[1] * c.scale &&
                             y < c.height - bar + (r[3] + 1) * c.scale;
                    if (inside) inframe[k]++;
                }
                ASSERT_TRUE(inside) << what << ": text outside the frames at " << x << "," << y;
            }
        for (int k = 0; k < 3; k++) EXPECT_GT(inframe[k], 0) << what << " frame " << k;
        // The fillers leave no column of the bar's rows uncovered.
        for (int32 x = 0; x < c.width; x++)
            ASSERT_NE(f.pixels()[(c.height - 1) * f.pitch + x], SENTINEL) << what;
    }
    hud_scale_setting = 0;
}

// At 800 x 600 everything of the 2D layer is twice its size: the bar, its fields and the texts.
TEST(ViewFrame, GoldenTwiceTheSize) {
    scene(false);
    TestFrame f = framemake(800, 600);
    game_view_width = 1 << 30;
    players[0].ammo_b = 7;
    players[0].deaths = 3;
    std::snprintf(video_message, sizeof video_message, "Video mode: 800 x 600");
    video_message_clock = clockticks;
    drawframe(0, 65536);
    video_message[0] = 0;
    goldencheck(f, "view_status_800", 0x5d04bb9d1d174c39ull);
}

// "hudscale" changes the layout at the next frame; 0 goes back to the largest that fits.
TEST(ViewFrame, HudscaleVariableLaysTheViewOutAgain) {
    scene(false);
    viewinstall();
    TestFrame f = framemake(1280, 1024);
    game_view_width = 1 << 30;
    drawframe(0, 65536);
    EXPECT_EQ(hudscale(), 4);
    EXPECT_EQ(osdscale(), 4);
    EXPECT_EQ(osdexecute("hudscale 1"), 0);
    drawframe(0, 65536);
    EXPECT_EQ(hudscale(), 1);
    EXPECT_EQ(osdscale(), 1);
    EXPECT_EQ(view_y2, 1024 - STATUS_BAR_HEIGHT - 1);
    EXPECT_EQ(osdexecute("hudscale -3"), 0);
    EXPECT_EQ(hud_scale_setting, 0);
    drawframe(0, 65536);
    EXPECT_EQ(hudscale(), 4);
    EXPECT_EQ(osdscale(), 4);
    osd_scale_hook = nullptr;
    osdresize(320, 200);
}

// Pixels that change when the weapon's tiles are left out: where the weapon was drawn.
std::vector<int32> weaponpixels(TestFrame& f, int32 fraction = 65536) {
    drawframe(0, fraction);
    const std::vector<uint8> with(f.memory);
    int16 widths[3];
    const int16 tiles[3] = {WEAPON_TILE, WEAPON_FIRE_TILE, WEAPON_COOL_TILE};
    for (int k = 0; k < 3; k++) widths[k] = tile_width[tiles[k]], tile_width[tiles[k]] = 0;
    drawframe(0, fraction);
    for (int k = 0; k < 3; k++) tile_width[tiles[k]] = widths[k];
    std::vector<int32> changed;
    for (size_t i = 0; i < with.size(); i++)
        if (with[i] != f.memory[i]) changed.push_back((int32)i - GUARD);
    f.memory = with;
    return changed;
}

TEST(ViewFrame, TheWeaponShowsWhileTheSelectedWeaponCanFire) {
    struct WeaponCase {
        int weapon;
        int16 ammo_b, ammo_m, ammo_g;
        bool chase, dead, shown;
    };
    const WeaponCase cases[] = {
        {0, 0, 0, 0, false, false, true},  {1, 0, 0, 0, false, false, true},
        {2, 0, 5, 5, false, false, false}, {2, 3, 0, 0, false, false, true},
        {3, 5, 0, 5, false, false, false}, {3, 0, 1, 0, false, false, true},
        {4, 0, 0, 9, false, false, true},  {4, 9, 9, 0, false, false, false},
        {5, 9, 9, 9, false, false, false}, {0, 0, 0, 0, true, false, false},
        {0, 9, 9, 9, false, true, false},
    };
    for (const WeaponCase& c : cases) {
        scene(false);
        TestFrame f = screen();
        current_input[0].buttons = (uint16)(c.weapon << IP_WEAPON_SHIFT);
        players[0].ammo_b = c.ammo_b, players[0].ammo_m = c.ammo_m, players[0].ammo_g = c.ammo_g;
        if (c.chase) chase_distance = 0;
        if (c.dead) players[0].health = 0;
        EXPECT_EQ(!weaponpixels(f).empty(), c.shown) << "weapon " << c.weapon << " ammo " << c.ammo_b << " "
                                                     << c.ammo_m << " " << c.ammo_g << " chase " << c.chase;
        chase_distance = -1;
    }
}

// A shot shows the firing frame for a tick, then the cooling one, while the weapon kicks down and
// comes back; three ticks on, the frame is the one before the shot again.
TEST(ViewFrame, AShotShowsTheFiringFramesAndARecoil) {
    scene(false);
    viewinstall();
    TestFrame f = screen();
    const std::vector<int32> rest = weaponpixels(f);
    ASSERT_FALSE(rest.empty());
    const std::vector<uint8> before(f.memory);
    const auto top = [&](const std::vector<int32>& px) { return px.empty() ? -1 : px.front() / f.pitch; };
    const auto colours = [&](const std::vector<int32>& px, uint8 colour) {
        long n = 0;
        for (int32 i : px) n += f.pixels()[i] == colour;
        return n;
    };
    const int32 body_before = players[0].last_fire;
    // A real shot: the player's tick with the fire button, weapon 0.
    game_clock += 3;
    current_input[0].buttons = IP_FIRE;
    playermove(0);
    current_input[0].buttons = 0;
    ASSERT_NE(players[0].last_fire, body_before) << "the shot was fired";
    std::vector<int32> px = weaponpixels(f, 0);
    EXPECT_GT(colours(px, FIRE_COLOUR), (long)px.size() / 2) << "the firing frame";
    const int32 kicked = top(px);
    EXPECT_GT(kicked, top(rest)) << "kicked down";
    px = weaponpixels(f, 32768);
    EXPECT_GT(colours(px, FIRE_COLOUR), (long)px.size() / 2);
    EXPECT_LE(top(px), kicked);
    game_clock += 3; // one tick on
    px = weaponpixels(f, 0);
    EXPECT_GT(colours(px, COOL_COLOUR), (long)px.size() / 2) << "the cooling frame";
    EXPECT_GE(top(px), top(rest));
    game_clock += 6; // three ticks after the shot
    px = weaponpixels(f, 0);
    EXPECT_EQ(px, rest);
    EXPECT_TRUE(f.memory == before);
    // A clock turned back (a loaded game) leaves no recoil behind.
    game_clock += 3;
    playermove(0);
    current_input[0].buttons = IP_FIRE;
    game_clock += 9;
    playermove(0);
    current_input[0].buttons = 0;
    game_clock -= 500;
    EXPECT_EQ(weaponpixels(f, 0), rest);
}

TEST(ViewFrame, CrosshairAtTheViewCentreUnlessSwitchedOff) {
    for (const int32 size : {320, 1280}) {
        scene(false);
        viewinstall();
        TestFrame f = framemake(size, size == 1280 ? 1024 : 200);
        game_view_width = 1 << 30;
        drawframe(0, 65536);
        int32 x1 = 1 << 30, x2 = -1, y1 = 1 << 30, y2 = -1;
        for (int32 y = 0; y < f.height; y++)
            for (int32 x = 0; x < f.width; x++)
                if (f.pixels()[y * f.pitch + x] == CROSSHAIR_COLOUR)
                    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
        // Seven texels across at half the 2D layer's scale (4 at 1280 x 1024), centred on the view.
        const int32 zoom = size == 1280 ? 2 : 1;
        EXPECT_EQ(x2 - x1 + 1, 7 * zoom) << size;
        EXPECT_EQ(y2 - y1 + 1, 7 * zoom) << size;
        EXPECT_LE(std::abs((x1 + x2 + 1) - (view_x1 + view_x2 + 1)), zoom) << size;
        EXPECT_LE(std::abs((y1 + y2 + 1) - (view_y1 + view_y2 + 1)), zoom) << size;
        EXPECT_EQ(osdexecute("crosshair 0"), 0);
        drawframe(0, 65536);
        for (int32 i = 0; i < f.pitch * f.height; i++) ASSERT_NE(f.pixels()[i], CROSSHAIR_COLOUR) << size;
        osdexecute("crosshair 1");
    }
    osd_scale_hook = nullptr;
    osdresize(320, 200);
}

// Instant-ray puffs close to the camera are left out of the frame; farther ones and other
// effects stay.
TEST(ViewFrame, NearPuffsAreNotDrawn) {
    scene(false);
    struct PuffCase {
        int16 status;
        int32 dx, dy;
        bool drawn;
    };
    const PuffCase cases[] = {
        {STAT_PUFF, 300, 0, false},  {STAT_PUFF, 300, -350, false},
        {STAT_PUFF, 400, 400, true}, {STAT_PUFF, -2000, 0, true},
        {5, 100, 0, true},
    };
    num_render_sprites = 0;
    for (const PuffCase& c : cases) {
        Sprite& s = render_sprites[num_render_sprites];
        s = Sprite{};
        s.x = 1024 + c.dx, s.y = 2048 + c.dy, s.z = -8192;
        s.status = c.status, s.sector = 0, s.tile = 105;
        s.owner = (int16)(100 + num_render_sprites);
        sprite_prev[s.owner] = {s.x, s.y, s.z};
        num_render_sprites++;
    }
    spritesetup(1024, 2048, 65536);
    for (int k = 0; k < num_render_sprites; k++) EXPECT_EQ(render_sprites[k].owner >= 0, cases[k].drawn) << k;
    num_render_sprites = 0;
}

} // namespace
