// The composed frame: golden frames of the status bar with changing values, the chase camera, a
// mirror and the line map; the status field texts; the view layout keys, the fraction clamp,
// the screenshot key and the slime texture.
#include <gtest/gtest.h>

#include <unistd.h>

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
#include "game/sectors/effects.h"
#include "game/start/gamemain.h"
#include "game/loop/input.h"
#include "game/loop/interp.h"
#include "game/loop/loop.h"
#include "game/player/player.h"
#include "game/view/view.h"
#include "platform/platform.h"
#include "tests/common/frame.h"
#include "platform/keys.h"

namespace {

// The game's own tiles the frame uses, drawn plainly: the bar, its fillers, the border, the
// bar's font sheet (from the large built-in font), the mirror glass and the body.
void gametiles() {
    static bool done = false;
    if (done) return;
    done = true;
    uint8* p = tilemake(STATUSBAR_TILE, 320, 32, 10 * 16 + 4);
    for (int x = 0; x < 320; x++)
        for (int y = 0; y < 32; y++)
            if (y == 0 || y == 31 || x % 80 == 0) p[x * 32 + y] = 10 * 16 + 12;
    tilemake(BAR_FILL8_TILE, 8, 32, 10 * 16 + 6);
    tilemake(BAR_FILL4_TILE, 4, 32, 10 * 16 + 8);
    p = tilemake(BORDER_TILE, 16, 16, 13 * 16 + 3);
    for (int i = 0; i < 16; i++) p[i * 16 + i] = 13 * 16 + 9;
    p = tilemake(BAR_FONT_TILE, 128, 128, 255);
    for (int c = 0; c < 256; c++)
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++)
                if (font_large.glyph[c][r] & (0x80 >> b))
                    p[((c & 15) * 8 + b) * 128 + (c >> 4) * 8 + r] = 4 * 16 + 15;
    tilemake(MIRROR_TILE, 64, 64, 255);
    tile_width[MIRROR_TILE_BASE] = tile_height[MIRROR_TILE_BASE] = 0; // left empty, as the game's art has it
    p = tilemake(WATER_TILE, 64, 64, 3 * 16 + 8);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++)
            if ((x + 2 * y) % 16 < 3) p[x * 64 + y] = 5 * 16 + 12;
    p = tilemake(WEAPON_TILE, 48, 40, 255);
    for (int x = 8; x < 40; x++)
        for (int y = 4 + (x & 3); y < 40; y++) p[x * 40 + y] = (uint8)(10 * 16 + 4 + y / 5);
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
    goldencheck(f, "view_status", 0x36e2635b8998a94aull);
    // New values are drawn where the old ones were, nothing left of the longer text.
    pl.health = -1;
    pl.deaths = 12;
    pl.ammo_g = 150;
    pl.flight_deadline = game_clock + 120 * 2000;
    drawframe(0, 65536);
    statusbarflight();
    goldencheck(f, "view_status_changed", 0xc2ee155147f9a986ull);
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
    goldencheck(f, "view_chase", 0x99f12cff4340d4e9ull);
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
    goldencheck(f, "view_mirror", 0x8a533a90611392abull);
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
    goldencheck(f, "view_water_weapon", 0x0bc50ce97601bb35ull);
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
        {"linemap_mode1", 1, 768, 0, 0xb58c57986f77cab5ull},
        {"linemap_mode1_turned", 1, 300, 700, 0xf3d34d44c9150d86ull},
        {"linemap_mode2_close", 2, 2048, 1900, 0xb7b5971992a1831aull},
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
    goldencheck(f, "view_split", 0x2b64457241b0cff0ull);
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

} // namespace
