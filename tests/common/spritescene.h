// Scenes of the renderers' sprite tests, on the renderers' fixture: the sprite tiles drawn from
// code, a box voxel in three levels, worlds with sprites and one frame through renderscene and
// rendermasks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/world/world.h"
#include "tests/common/frame.h"

constexpr int TILE_FIGURE = 20;  // 32 x 64 figure, transparent around it, marker at the top left
constexpr int TILE_CARD = 21;    // 64 x 32 card with an arrow pointing toward texel column 63
constexpr int TILE_DECAL = 22;   // 32 x 48 arrow pointing at its top edge, marker in column 0
constexpr int TILE_STANDIN = 23; // 16 x 32 flat picture of the voxel box
constexpr int TILE_SMALL = 24;   // 15 x 21 with tile offsets x 3, y -4

struct View {
    int32 x, y, z, angle, pitch;
};

// The fixture plus the sprite tiles, a cache and the box voxel loaded into slot 0 (tile_voxel
// of TILE_STANDIN). Tests that change the sprite settings put them back.
void scenesinit();
Sprite spritemake(int32 x, int32 y, int32 z, int tile, int flags = 0, int repeat = 64, int angle = 0,
                  int sector = 0);
// Loads the map and adds the sprites to the world.
void sceneload(const MapWriter& m, const std::vector<Sprite>& list);
// Loads the map, adds the sprites to the world and draws one frame with every sprite pass.
TestFrame scenedraw(const MapWriter& m, const std::vector<Sprite>& list, View v, int32 w = 320,
                    int32 h = 200);
// A sprite scene: the map, the sprites in it and the view drawn.
struct SpriteScene {
    const char* name;
    std::function<MapWriter()> map;
    std::vector<Sprite> sprites;
    View view;
};
// The scenes every renderer's sprite test draws, each renderer holding its own expected frames:
// "face_sprites", "flipped", "translucent", "wall_sprites", "floor_sprites", "through_portal",
// "straddling_masked". Aborts on any other name.
SpriteScene spritescene(const char* name);
// The box voxel file image (three levels).
std::vector<uint8_t> boxvoxelfile();
