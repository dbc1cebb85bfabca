// Models drawn in place of tiles: the list of loaded MD2 and MD3 models, the tile-to-model
// map, each model's animations and skins, and the HUD placement of tiles drawn on screen.
// The definitions file fills these tables; the renderer reads them.
#pragma once

#include <string>
#include <vector>

#include "engine/resource/tiles.h"
#include "engine/world/world.h"

constexpr int MODEL_MD2 = 2;
constexpr int MODEL_MD3 = 3;

// What the readers hold; a file asking for more is refused.
constexpr int64 MODEL_FILE_LIMIT = 64 << 20;
constexpr int32 MODEL_FRAME_LIMIT = 1024;
constexpr int32 MD2_VERTEX_LIMIT = 4096;
constexpr int32 MD2_SKIN_LIMIT = 32;
constexpr int32 MD2_GLCMD_LIMIT = 1 << 20; // 32-bit words
constexpr int32 MD3_TAG_LIMIT = 16;
constexpr int32 MD3_SURFACE_LIMIT = 32;
constexpr int32 MD3_SKIN_LIMIT = 256;
constexpr int32 MD3_SHADER_LIMIT = 256;
constexpr int32 MD3_VERTEX_LIMIT = 4096;
constexpr int32 MD3_TRIANGLE_LIMIT = 8192;

constexpr int MD2_HEADER_BYTES = 68;
constexpr int MD2_FRAME_HEADER_BYTES = 40; // scale, translate, name; then 4 bytes per vertex
constexpr int MD3_HEADER_BYTES = 108;
constexpr int MD3_FRAME_BYTES = 56;
constexpr int MD3_TAG_BYTES = 112;
constexpr int MD3_SURFACE_BYTES = 108;
constexpr int MD3_SHADER_BYTES = 68;
constexpr int MODEL_NAME_BYTES = 64;
constexpr int MODEL_FRAME_NAME_BYTES = 16;

constexpr int32 MODEL_ANIM_ONCE = 1; // play once and stop on the last frame

constexpr int32 HUD_HIDE = 1;
constexpr int32 HUD_NOBOB = 2;
constexpr int32 HUD_FLIPPED = 4;
constexpr int32 HUD_NODEPTH = 8;

struct ModelAnim {
    int32 first, last; // frame indices, first <= last
    int32 speed;       // frames per millisecond of the model clock, 16.16
    int32 flags;       // MODEL_ANIM_ONCE
};

// One skin per palette and skin number; `textures` holds one texture name per tint effect
// combination (0 = not made yet).
struct ModelSkin {
    uint8 palette;
    int32 skin;
    std::string file; // emptied when the image failed to load, so it is not tried again
    uint32 textures[4];
};

// One MD3 surface: its header and one block holding, in this order, the triangles (3 int32),
// shaders (64-byte name, int32), texture coordinates (2 floats) and the vertices of every frame
// (3 int16 in 1/64 units and 2 normal bytes).
struct Md3Surface {
    uint8 header[MD3_SURFACE_BYTES];
    char name[MODEL_NAME_BYTES];
    int32 shader_count, vertex_count, triangle_count;
    std::vector<uint8> data;
    int32 shaders_at, st_at, vertices_at; // offsets in data; triangles start at 0
};

struct Model {
    int32 kind; // MODEL_MD2 or MODEL_MD3
    std::string file;
    int32 frame_count;
    // Animation state written before drawing.
    int32 current_frame, next_frame;
    float fraction;
    int32 skin_has_alpha;
    // Skin textures with see-through texels: with several skins, each is drawn as its own
    // image needs, not as the last one loaded.
    std::vector<uint32> alpha_textures;
    int32 shade;
    float base_scale; // 0.01
    float scale;
    float z_offset;
    std::vector<ModelAnim> anims; // the first is the front of the list (defined last)
    std::vector<ModelSkin> skins; // in definition order
    int32 builtin_skin_count;
    int32 skin_size_checked;              // 0 until an MD2 skin loaded, then that skin number + 1
    std::vector<uint32> builtin_textures; // 4 per built-in skin

    // MD2
    int32 vertex_count, glcmd_count, frame_size;
    int32 skin_width, skin_height;
    std::vector<int32> glcmds;    // as in the file (texture coordinates are float bit patterns)
    std::vector<uint8> frames;    // MD2: frame_count x frame_size; MD3: frame_count x 56
    std::string directory;        // of the file name, up to and including its last '/' or '\'
    std::vector<char> skin_names; // MD2: 64 bytes per built-in skin, each NUL-terminated

    // MD3
    uint8 header[MD3_HEADER_BYTES];
    int32 tag_count;
    std::vector<uint8> tags; // the first frame's tags, 112 bytes each
    std::vector<Md3Surface> surfaces;
    // Smallest and largest vertex coordinate of each axis over all frames and surfaces, in
    // model units (the 16-bit values / 64).
    float bounds_min[3], bounds_max[3];
};

struct ModelTile {
    int32 model; // -1: none
    int32 skin;
    int32 frame;
};

struct ModelHud {
    float x, y, z;
    int16 angle; // angle offset OR 2048: a defined entry always has bit 11 set
    int16 flags; // HUD_HIDE, HUD_NOBOB, HUD_FLIPPED, HUD_NODEPTH
};

extern ModelTile tile_model[TILE_LIMIT];
extern ModelHud model_hud[2][TILE_LIMIT]; // [0] normal placement, [1] flipped
extern int32 model_vertex_max;            // largest vertex count of any loaded model (one surface)

// Registry operations. Every one that changes the tables first sets them up once after start.
int modelcount();
Model* modelget(int model); // null for a bad number
// Loads an MD2 or MD3 file through the resource handles: its model number, or -1 when it
// cannot be opened or is refused (with a message naming the fault).
int modeladd(const char* file);
// The same for a file's bytes already in memory, named `file`; on refusal *fault (when given)
// describes the first thing wrong and nothing is printed.
int modeladdbytes(const char* file, const uint8* bytes, int64 size, const char** fault);
int modelsetparams(int model, float scale, int32 shade, float z_offset);
int modelsetframe(int model, const char* frame_name, int32 tile, int32 skin);
int modeladdanim(int model, const char* first_frame, const char* last_frame, int32 speed, int32 flags);
int modeladdskin(int model, const char* file, int32 palette, int32 skin);
int modelsethud(int model, int32 tile, float x, float y, float z, int32 angle, int32 flags);
// Frees every model, empties the list, forgets every tile's model, frees the vertex buffer.
void modelsreset();
// The registry reset unless it was already set up in this run (engine start-up).
void modelsinit();
// Index of the first frame of the model named exactly `name`, or -1.
int modelframeindex(const Model* m, const char* name);
// The stored name of a frame (at most 16 characters).
std::string modelframename(const Model* m, int frame);
// Visits every texture name slot of every model (skin records and built-in skins), for the
// texture cache when it drops its textures.
void modeltextures(void (*visit)(uint32* texture, void* context), void* context);

// The readers: each checks a whole file image and fills *m, or returns a description of the
// first fault (a static string) and leaves *m unusable. `file` gives the MD2 skin directory.
const char* md2read(const char* file, const uint8* bytes, int64 size, Model* m);
const char* md3read(const uint8* bytes, int64 size, Model* m);
