// The artwork directives of the definitions file: replacement images, skyboxes and tints with
// their blocks, and voxel files with their tile ranges and scale.
#include <cmath>

#include "engine/poly/replacement/replacement.h"
#include "engine/resource/voxel.h"
#include "engine/script/defs.h"
#include "engine/script/defsstate.h"
#include "engine/script/scriptlog.h"

namespace {

// Checks the values given for replacement images, skyboxes, tints and voxels and hands the
// accepted ones to the registries. One-line directives arrive with their values already read; the
// skybox and tint blocks collect theirs through defsblock and act only after the closing brace,
// once the required ones are known to be there. Voxels take two steps: defsvoxelload fills a slot
// and makes it current in DefsState, and tile ranges and scale then apply to that slot, so the
// load has to come first.
bool tileok(int32 tile) {
    return tile >= 0 && tile < TILE_LIMIT;
}

// A palette or tile that the registry would refuse, said in the words a modder can act on.
bool artrange(const TokenSource* t, int32 line, int32 tile, int32 palette) {
    if (!tileok(tile)) {
        scriptprintf("Invalid tile number on line %s:%d\n", defsname(t), line);
        return false;
    }
    if (palette < 0 || palette > 255) {
        scriptprintf("Invalid palette number on line %s:%d\n", defsname(t), line);
        return false;
    }
    return true;
}

// The six faces must stay last and in this order: code - K_FRONT indexes both the faces array and
// FACE_NAMES. K_LEFT is 5 and K_FRONT is 2, which gives 3, "left face".
enum { K_TILE, K_PAL, K_FRONT, K_RIGHT, K_BACK, K_LEFT, K_UP, K_DOWN };
const TokenKeyword SKYBOX_WORDS[] = {
    {"tile", K_TILE},   {"pal", K_PAL},   {"front", K_FRONT}, {"ft", K_FRONT},    {"forward", K_FRONT},
    {"right", K_RIGHT}, {"rt", K_RIGHT},  {"back", K_BACK},   {"bk", K_BACK},     {"left", K_LEFT},
    {"lf", K_LEFT},     {"lt", K_LEFT},   {"up", K_UP},       {"top", K_UP},      {"ceiling", K_UP},
    {"ceil", K_UP},     {"down", K_DOWN}, {"dn", K_DOWN},     {"bottom", K_DOWN}, {"floor", K_DOWN},
};
const char* const FACE_NAMES[6] = {"front face", "right face", "back face",
                                   "left face",  "top face",   "bottom face"};

// Red, green and blue must stay next to each other, since code - T_RED is the index into rgb.
enum { T_PAL, T_RED, T_GREEN, T_BLUE, T_FLAGS };
const TokenKeyword TINT_WORDS[] = {
    {"pal", T_PAL}, {"red", T_RED},   {"r", T_RED},  {"green", T_GREEN},
    {"g", T_GREEN}, {"blue", T_BLUE}, {"b", T_BLUE}, {"flags", T_FLAGS},
};

enum { V_TILE, V_TILE0, V_TILE1, V_SCALE };
const TokenKeyword VOXEL_WORDS[] = {
    {"tile", V_TILE}, {"tile0", V_TILE0}, {"tile1", V_TILE1}, {"scale", V_SCALE}};

// N is deduced from the array type, so passing a pointer by mistake does not compile.
template <typename T, int N> constexpr int count(const T (&)[N]) {
    return N;
}

} // namespace

void defstexture(TokenSource* t, int32 line, int32 tile, int32 palette, const char* file) {
    if (!artrange(t, line, tile, palette)) return;
    // Tile and palette have passed artrange by now, which is why a refusal is put down to the file
    // name.
    if (replacementset(tile, palette, file) < 0)
        scriptprintf("Invalid texture filename on line %s:%d\n", defsname(t), line);
}

void defsskybox(TokenSource* t, int32 line, int32 tile, int32 palette, const char* const faces[6]) {
    if (!artrange(t, line, tile, palette)) return;
    if (skyboxset(tile, palette, faces) < 0)
        scriptprintf("Invalid skybox filename on line %s:%d\n", defsname(t), line);
}

void defsskyboxblock(TokenSource* t) {
    const int32 line = toklastline(t);
    int32 tile = -1, palette = 0;
    // Kept apart from the value, so that `tile -1` is reported as an invalid number and not as a
    // missing one.
    bool has_tile = false;
    const char* faces[6] = {};
    defsblock(t, SKYBOX_WORDS, count(SKYBOX_WORDS), [&](int code, int32) {
        int32 v;
        if (code == K_TILE && tokint(t, &v) == 0) tile = v, has_tile = true;
        if (code == K_PAL && tokint(t, &v) == 0) palette = v;
        if (code >= K_FRONT) tokstring(t, &faces[code - K_FRONT]);
    });
    bool complete = has_tile;
    if (!has_tile)
        scriptprintf("Error: missing 'tile number' for skybox definition near line %s:%d\n", defsname(t),
                     line);
    // Goes through all six faces without stopping at the first gap, so one run reports everything
    // that is missing.
    for (int i = 0; i < 6; i++)
        if (!faces[i]) {
            scriptprintf("Error: missing '%s filename' for skybox definition near line %s:%d\n",
                         FACE_NAMES[i], defsname(t), line);
            complete = false;
        }
    if (complete) defsskybox(t, line, tile, palette, faces);
}

void defstintblock(TokenSource* t) {
    const int32 line = toklastline(t);
    // A colour part that is not given stays at 255; only the palette is required.
    int32 palette = -1, rgb[3] = {255, 255, 255}, flags = 0;
    bool has_palette = false;
    defsblock(t, TINT_WORDS, count(TINT_WORDS), [&](int code, int32) {
        int32 v;
        // Every word of this table takes one integer, so it is read once here; a failed read keeps
        // the earlier value.
        if (tokint(t, &v)) return;
        if (code == T_PAL) palette = v, has_palette = true;
        if (code >= T_RED && code <= T_BLUE) rgb[code - T_RED] = v;
        if (code == T_FLAGS) flags = v;
    });
    if (!has_palette) {
        scriptprintf("Error: missing 'palette number' for tint definition near line %s:%d\n", defsname(t),
                     line);
        return;
    }
    if (palette < 0 || palette > 255) {
        scriptprintf("Invalid palette number on line %s:%d\n", defsname(t), line);
        return;
    }
    tintset(palette, rgb[0], rgb[1], rgb[2], flags);
}

int defsvoxelload(DefsState* st, const TokenSource* t, int32 line, const char* file) {
    // Slots are handed out in order for the whole run, so the game's own voxels keep theirs.
    if (next_voxel_slot >= VOXEL_LIMIT) {
        scriptprintf("Maximum number of voxels already defined on line %s:%d.\n", defsname(t), line);
        return -1;
    }
    // The slot number moves on only after a successful load, so a file that fails leaves its slot
    // to the next one.
    if (defs_loaders.voxel(next_voxel_slot, file) != 0) {
        scriptprintf("Failure loading voxel file \"%s\" on line %s:%d\n", scriptquote(file).c_str(),
                     defsname(t), line);
        return -1;
    }
    st->voxel = next_voxel_slot++;
    return 0;
}

void defsvoxeltiles(DefsState* st, const TokenSource* t, int32 line, int32 first, int32 last) {
    if (first > last) {
        scriptprintf("Warning: backwards tile range on line %s:%d\n", defsname(t), line);
        const int32 k = first;
        first = last;
        last = k;
    }
    // After the swap first <= last, so checking the two ends covers the whole range before
    // tile_voxel is written.
    if (!tileok(first) || !tileok(last)) {
        scriptprintf("Invalid tile range on line %s:%d\n", defsname(t), line);
        return;
    }
    if (st->voxel < 0) {
        scriptprintf("Warning: Ignoring voxel tiles definition on line %s:%d.\n", defsname(t), line);
        return;
    }
    for (int32 tile = first; tile <= last; tile++) tile_voxel[tile] = st->voxel;
}

void defsvoxelblock(DefsState* st, TokenSource* t) {
    // `tile1` applies the range at once, starting from the last `tile0`. With no `tile0`, first is
    // TILE_LIMIT: `tile1 5` is swapped to 5..TILE_LIMIT, whose end is no valid tile, so the range
    // is refused.
    int32 first = TILE_LIMIT;
    defsblock(t, VOXEL_WORDS, count(VOXEL_WORDS), [&](int code, int32 line) {
        int32 v;
        double f;
        switch (code) {
        case V_TILE:
            if (tokint(t, &v)) break;
            if (!tileok(v))
                scriptprintf("Invalid tile number on line %s:%d\n", defsname(t), line);
            else
                tile_voxel[v] = st->voxel;
            break;
        case V_TILE0:
            if (tokint(t, &v) == 0) first = v;
            break;
        case V_TILE1:
            if (tokint(t, &v) == 0) defsvoxeltiles(st, t, line, first, v);
            break;
        case V_SCALE: {
            double scale = 1.0;
            if (tokreal(t, &f) == 0) {
                // The scale is stored as 16.16 fixed point: 0.5 becomes 32768. The range is tested
                // while still a double, because converting a value that does not fit int32 is
                // undefined. 40000 would give 2621440000, so it is reported and 1.0, stored as
                // 65536, takes its place.
                const double fixed = std::floor(f * 65536);
                if (fixed >= 0 && fixed <= INT32_MAX)
                    scale = f;
                else
                    scriptprintf("Invalid voxel scale on line %s:%d\n", defsname(t), line);
            }
            voxel_scale[st->voxel] = (int32)std::floor(scale * 65536);
            break;
        }
        }
    });
    // The block ends the voxel's turn: a `definevoxeltiles` after it is ignored until another
    // voxel is loaded.
    st->voxel = -1;
}
