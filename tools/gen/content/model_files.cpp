// The files of the OpenGL extras: every model with its skins, the replacement images and the
// skybox, a voxel health kit for the 8-bit renderer, "tamkolta.def" with the file it includes,
// and the map-hack file of the first map.
#include <cmath>
#include <cstring>

#include "platform/bytes.h"
#include "tools/gen/content/models.h"
#include "tools/gen/content/replacements.h"
#include "tools/gen/content/voxel.h"
#include "tools/pngwrite/pngwrite.h"

namespace {

// Palette ramps a player's palette moves the team colour (192..223) to, players 1 to 7.
const int PLAYER_RAMPS[8] = {R_GREEN, R_BROWN, R_RED, R_STEEL, R_BLUE, R_GOLD, R_VIOLET, R_GREEN};

// An MD3 model whose surfaces name their skin.
std::vector<uint8_t> md3with(BuiltModel m, const std::string& skin) {
    // The model arrives by value, so naming the skin here leaves the caller's model as it was.
    for (GenSurface& s : m.model.surfaces) s.shader = skin;
    return md3bytes(m.model);
}

// MD2 names its skin once for the whole model rather than per surface, so the name goes into the
// model's skin list. The copy keeps the built model free of it.
std::vector<uint8_t> md2with(const BuiltModel& m, const char* skin) {
    GenModel g = m.model;
    g.skins = {skin};
    return md2bytes(g);
}

// The health kit as voxels: a white case with a red cross on its front, back and top, and a
// grey handle; x across, y front to back, z down.
VoxelGrid voxelmedkit() {
    // The case fills z = 2 to 11. Layers 0 and 1 above it stay free for the handle.
    VoxelGrid g(18, 10, 12);
    for (int x = 0; x < g.sx; x++)
        for (int y = 0; y < g.sy; y++)
            for (int z = 2; z < g.sz; z++) {
                // Grey is lightest at the upper left: step 27 at x = 0, z = 2, down to 27 - 4 - 2
                // = 21 at x = 17, z = 11.
                const int lv = 27 - (z - 2) / 2 - (x * 3) / g.sx;
                g.set(x, y, z, rampat(R_GREY, lv));
            }
    // True inside a plus sign around (ca, cb): two bars, each reaching 1 across and 3 along from
    // the centre.
    auto cross = [](int a, int b, int ca, int cb) {
        return (std::abs(a - ca) <= 1 && std::abs(b - cb) <= 3) ||
               (std::abs(b - cb) <= 1 && std::abs(a - ca) <= 3);
    };
    // The case is an even 18 cells wide, so its middle lies between two cells. Doubled coordinates
    // with an odd offset centre the cross there: x = 8 and 9 for z = 5 to 8, plus z = 6 and 7 for
    // x = 7 to 10. It overwrites the grey cells set above, brighter on the front (y = 0) than on
    // the back.
    for (int x = 0; x < g.sx; x++)
        for (int z = 2; z < g.sz; z++)
            if (cross(2 * x + 1, 2 * z + 1, 18, 14) && cross(x, z, 9, 7)) {
                g.set(x, 0, z, rampat(R_RED, 20));
                g.set(x, g.sy - 1, z, rampat(R_RED, 16));
            }
    // The lid is the layer z = 2, as z points down. The plain test gives a larger cross here: x =
    // 8 to 10 for y = 2 to 8, plus y = 4 to 6 for x = 6 to 12.
    for (int x = 0; x < g.sx; x++)
        for (int y = 0; y < g.sy; y++)
            if (cross(x, y, 9, 5)) g.set(x, y, 2, rampat(R_RED, 24));
    // A bar in layer 0 and a post under each end in layer 1, which joins it to the lid.
    for (int x = 6; x <= 11; x++) g.set(x, 5, 0, rampat(R_GREY, 10));
    g.set(6, 5, 1, rampat(R_GREY, 8));
    g.set(11, 5, 1, rampat(R_GREY, 8));
    return g;
}

// Written out byte for byte as tamkolta.def, so the comment and define lines inside the literal
// are part of that file and not of this program. The include line and the medkit.kvx lines refer
// to names that makemodelfiles gives its files, and a renamed file has to be changed in both
// places.
const char* const TAMKOLTA_DEF =
    R"(// TamKolta's definitions: what the OpenGL renderer draws in place of tiles, and the voxel
// health kits of the 8-bit renderer. Tile numbers are the game's art set.

define SHOOTABLE 48
define CRATE 22
#define SKY 89
define STARS 93
define METALPAL 3

// Walls, floors, the ceiling, the grate and two sprites at four times their tiles' size, in
// every image format the renderer reads, for every palette (other palettes tint them); and
// the crate as palette 3 shows it: a metal one.
definetexture SHOOTABLE 0 0 0 0 0 "wall48.png"
definetexture 1 0 0 0 0 0 "brick.jpg"
definetexture 3 0 0 0 0 0 "metal.pcx"
definetexture 6 0 0 0 0 0 "floor.bmp"
definetexture 9 0 0 0 0 0 "ceiling.cel"
definetexture 10 0 0 0 0 0 "concrete.jpg"
definetexture 11 0 0 0 0 0 "plate.png"
definetexture 12 0 0 0 0 0 "grate.gif"
definetexture 114 0 0 0 0 0 "pod.tga"
definetexture 115 0 0 0 0 0 "creature.png"
definetexture CRATE METALPAL 0 0 0 0 "crate3.png"

// One box of sky around the courtyard, and the vault's sky too.
defineskybox SKY 0 0 "skyft.png" "skyrt.png" "skybk.png" "skylf.png" "skyup.png" "skydn.png"
skybox {
    tile 93 pal 0
    ft "skyft.png" rt "skyrt.png" bk "skybk.png" lf "skylf.png" up "skyup.png" dn "skydn.png"
}

// Players 8 to 15 have no colours of their own: tints tell their models apart.
definetint 8 255 140 140 0
definetint 9 140 255 140 0
definetint 10 140 160 255 0
definetint 11 255 240 120 0
tint { pal 12 red 255 green 150 blue 255 }
tint { pal 13 r 120 g 255 b 255 }
tint { pal 14 r 255 g 190 b 110 }
tint { pal 15 r 190 g 190 b 190 }
// The shifted palette turns models into their negative, the grey fog makes them grey.
tint { pal 16 flags 2 }
tint { pal 17 red 210 green 210 blue 210 flags 1 }
tint { pal 18 red 150 green 170 blue 255 flags 0 }

include "models.def"

// Health kits of voxels for the 8-bit renderer, one grid at three sizes.
definevoxel "medkit.kvx"
definevoxeltiles 76 76
voxel "medkit.kvx" { tile 79 scale 1.4 }
voxel "medkit.kvx" { tile0 77 tile1 77 scale 2.0 }
)";

// Written out as models.def. The model and skin names here have to match the names makemodelfiles
// pushes, and the frame names have to match the frame_names of the model builds. An anim block
// names its first and last frame, so changing a model's frame count means changing its last name
// here too.
const char* const MODELS_DEF =
    R"(// TamKolta's models. Model units are the tiles' texels: a scale of 1.5625 makes a model as
// large as its sprite.

// The monster walks wherever it goes; its skin is the one named in its file.
model "monster.md2" {
    scale 1.5625
    frame { name "walk1" tile 110 }
    anim { frame0 "walk1" frame1 "walk8" fps 9 flags 0 }
}

// A monster killed falls on its back once and lies there with its heart glowing.
model "deadmon.md2" {
    scale 1.5625
    frame { name "fall1" tile 78 }
    anim { frame0 "fall1" frame1 "fall6" fps 12 flags 1 }
}

// Players: the team colour as each player's palette has it; the body runs, and lies dead.
model "player.md3" {
    scale 1.5625
    skin { pal 0 file "player.png" }
    skin { pal 1 file "player1.png" }
    skin { pal 2 file "player2.png" }
    skin { pal 3 file "player3.png" }
    skin { pal 4 file "player4.png" }
    skin { pal 5 file "player5.png" }
    skin { pal 6 file "player6.png" }
    frame { name "run1" tile 120 }
    frame { name "dead" tile 113 }
    anim { frame0 "run1" frame1 "run8" fps 10 }
}

// Health kits: one model at the three sizes of the small, medium and large kit, turning.
definemodel "medkit.md2" 1.5625 0
definemodelskin 0 "medkit.png"
definemodelframe "spin1" 76 76
definemodelanim "spin1" "spin16" 12 0
definemodel "medkit.md2" 2.2 0
definemodelskin 0 "medkit.png"
definemodelframe "spin1" 79 79
definemodelanim "spin1" "spin16" 12 0
definemodel "medkit.md2" 3.1 -2
selectmodelskin 0
definemodelskin 0 "medkit.png"
definemodelframe "spin1" 77 77
definemodelanim "spin1" "spin16" 12 0

// Ammunition: bombs, shells and cells in their lettered boxes.
model "ammob.md3" {
    scale 1.5625
    skin { file "ammob.png" }
    frame { name "spin1" tile 101 }
    anim { frame0 "spin1" frame1 "spin16" fps 12 }
}
model "ammom.md3" {
    scale 1.5625
    skin { file "ammom.png" }
    frame { name "spin1" tile 171 }
    anim { frame0 "spin1" frame1 "spin16" fps 12 }
}
model "ammog.md3" {
    scale 1.5625
    skin { file "ammog.png" }
    frame { name "spin1" tile 168 }
    anim { frame0 "spin1" frame1 "spin16" fps 12 }
}

// The winged boot of flight, flapping as it turns; its feathers are cut out of the skin.
model "flight.md2" {
    scale 1.5625 zadd 2
    skin { pal 0 file "flight.png" }
    frame { tile0 148 tile1 148 name "fly1" }
    anim { frame0 "fly1" frame1 "fly16" fps 10 }
}

// The weapon held in view in place of its screen tile, low in the middle, swaying a little;
// its firing frames (103, 104) show the same model.
model "weapon.md3" {
    scale 3.2
    skin { file "weapon.png" }
    frame { name "idle1" tile 102 }
    frame { name "idle1" tile 103 }
    frame { name "idle1" tile 104 }
    anim { frame0 "idle1" frame1 "idle8" fps 4 }
    hud { tile 102 xadd 0 yadd -0.58 zadd 0.5 angadd 0 }
    hud { tile 103 xadd 0 yadd -0.58 zadd 0.5 angadd 0 }
    hud { tile 104 xadd 0 yadd -0.58 zadd 0.5 angadd 0 }
}
)";

} // namespace

// Each model is built once and gives a model file followed by its skin. The skin name passed to
// md2with or md3with has to equal the name of the PNG pushed next, as that is how the model refers
// to it.
std::vector<GenFile> makemodelfiles(const GenPalette& pal, const std::vector<GenTile>& tiles) {
    std::vector<GenFile> files;
    const BuiltModel monster = buildmodel(monstermodel(), pal);
    files.push_back({"monster.md2", md2with(monster, "monster.png")});
    files.push_back({"monster.png", monster.png});
    const BuiltModel dead = buildmodel(deadmonstermodel(), pal);
    files.push_back({"deadmon.md2", md2with(dead, "deadmon.png")});
    files.push_back({"deadmon.png", dead.png});

    const ModelBuild playerbuild = playermodel();
    BuiltModel player = buildmodel(playerbuild, pal);
    // The tag has to be set before md3with, which serialises a copy of the model as it stands at
    // that moment.
    player.model.tags = {{"tag_weapon", playerhand()}};
    files.push_back({"player.md3", md3with(player, "player.png")});
    files.push_back({"player.png", player.png});
    // These skins stop at 6 because entry 7 of the table is R_GREEN again, so its remap would
    // change nothing. The skin entries for palettes 1 to 6 in MODELS_DEF name these files.
    for (int p = 1; p <= 6; p++) {
        uint8_t remap[256];
        for (int i = 0; i < 256; i++) remap[i] = (uint8_t)i;
        // Only the 32 team colours move, each to the same step of the player's ramp. For player 2
        // the ramp is R_RED, so index 200 becomes 32 + 8 = 40.
        for (int i = 0; i < 32; i++) remap[R_GREEN + i] = (uint8_t)(PLAYER_RAMPS[p] + i);
        // Only the skin is painted again. It comes from the same ModelBuild as player.md3, so the
        // regions lie in the same places and the one mesh fits every skin.
        files.push_back({"player" + std::to_string(p) + ".png", skinpng(buildskin(playerbuild, pal, remap))});
    }

    const BuiltModel medkit = buildmodel(medkitmodel(), pal);
    files.push_back({"medkit.md2", md2with(medkit, "medkit.png")});
    files.push_back({"medkit.png", medkit.png});
    for (int k = 0; k < 3; k++) {
        const BuiltModel ammo = buildmodel(ammomodel(k), pal);
        // The file names come from the name of the build, and MODELS_DEF expects ammob, ammom and
        // ammog.
        const std::string name = ammo.model.name;
        files.push_back({name + ".md3", md3with(ammo, name + ".png")});
        files.push_back({name + ".png", ammo.png});
    }
    const BuiltModel flight = buildmodel(flightmodel(), pal);
    files.push_back({"flight.md2", md2with(flight, "flight.png")});
    files.push_back({"flight.png", flight.png});
    const BuiltModel weapon = buildmodel(weaponmodel(), pal);
    files.push_back({"weapon.md3", md3with(weapon, "weapon.png")});
    files.push_back({"weapon.png", weapon.png});

    for (GenFile& f : makereplacementfiles(pal, tiles)) files.push_back(f);

    files.push_back({"medkit.kvx", voxelfile(voxelmedkit(), 2, pal)});
    // The length comes from strlen, so the terminating zero does not get into the file. The same
    // holds for models.def below.
    files.push_back(
        {"tamkolta.def", std::vector<uint8_t>(TAMKOLTA_DEF, TAMKOLTA_DEF + std::strlen(TAMKOLTA_DEF))});
    files.push_back({"models.def", std::vector<uint8_t>(MODELS_DEF, MODELS_DEF + std::strlen(MODELS_DEF))});
    return files;
}

// Walks the map's tables to find two sprites and writes a short text that refers to them by
// number. The result is empty if the map ends too early or either sprite is absent.
std::vector<uint8_t> makemaphack(const std::vector<uint8_t>& map, const char* name) {
    // The sprite records follow the header, the sectors and the walls.
    size_t at = 20;
    if (map.size() < at + 2) return {};
    // Each table is a 16-bit count followed by records of fixed size, 40 bytes per sector and 32
    // per wall. With 2 sectors and 8 walls the wall count lies at 20 + 2 + 80 = 102, the sprite
    // count at 102 + 2 + 256 = 360 and the first sprite at 362. The size is tested before each
    // count is read.
    at += 2 + 40 * (size_t)readle16(&map[at]);
    if (map.size() < at + 2) return {};
    at += 2 + 32 * (size_t)readle16(&map[at]);
    if (map.size() < at + 2) return {};
    const int count = readle16(&map[at]);
    at += 2;
    // Checks the whole sprite table at once, so the search below can read any record without
    // further tests.
    if (map.size() < at + 44 * (size_t)count) return {};
    // Index of the first sprite with this tile, or -1. The tile number lies 14 bytes into the
    // 44-byte record and is read as signed. The index counts records in file order and serves as
    // the sprite number in the text.
    auto first = [&](int tile) {
        for (int i = 0; i < count; i++)
            if ((int16_t)readle16(&map[at + 44 * (size_t)i + 14]) == tile) return i;
        return -1;
    };
    // Tiles 78 and 148 are the ones MODELS_DEF gives to deadmon.md2 and flight.md2. If a map has
    // several sprites with one of these tiles, only the first is named.
    const int corpse = first(78), boot = first(148);
    if (corpse < 0 || boot < 0) return {};
    // The map name goes into a one-line comment of the text, so it must not contain a line break.
    // Each sprite line is followed by the setting for that sprite.
    std::string text = std::string("// ") + name + ": how some of its sprites are drawn as models.\n" +
                       "// The fallen monster in the hall lies a quarter turn round from how it fell.\n" +
                       "sprite " + std::to_string(corpse) + "\nangleoff 512\n" +
                       "// The boot of flight stands still, on show.\n" + "sprite " + std::to_string(boot) +
                       "\nnomdanim\n";
    return std::vector<uint8_t>(text.begin(), text.end());
}
