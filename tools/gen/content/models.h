// The game's models, each made from the toolkit's parts to look like its tile: the monster
// walking and falling dead, the player, the pick-ups turning, and the weapon held in view.
// Model units are the tiles' texels (the definitions scale them to the sprites' size).
#pragma once

#include "tools/gen/content/mesh.h"

ModelBuild monstermodel();       // tile 110: "stand", "walk1".."walk8"
ModelBuild deadmonstermodel();   // tile 78: "lying", "fall1".."fall6"
ModelBuild playermodel();        // tiles 120 and 113: "stand", "run1".."run8", "dead"
std::vector<float> playerhand(); // per frame of the player: where the right hand holds a weapon
ModelBuild medkitmodel();        // tiles 76, 79, 77: "base", "spin1".."spin16"
ModelBuild ammomodel(int kind);  // 0 bombs (101), 1 shells (171), 2 cells (168)
ModelBuild flightmodel();        // tile 148: "base", "fly1".."fly16"
ModelBuild weaponmodel();        // tile 102 on screen: "base", "idle1".."idle8"

// Frame names "base1".."baseN" after a first frame `first`.
std::vector<std::string> framenames(const char* first, const char* base, int n);
// A pick-up's turn and bob for frame f of n (frame 0 is the rest pose).
Xf pickupspin(int f, int n, double bob);

// Every file of the models and the other OpenGL extras: models and skins, replacement images,
// the skybox, voxel health kits, "tamkolta.def" and the file it includes.
std::vector<GenFile> makemodelfiles(const GenPalette& pal, const std::vector<GenTile>& tiles);
// The map-hack file of a map (its bytes), naming sprites of it by number; empty when the map
// lacks them.
std::vector<uint8_t> makemaphack(const std::vector<uint8_t>& map, const char* name);
