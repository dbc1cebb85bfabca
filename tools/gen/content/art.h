// The art makers, one per group of tiles; maketiles gathers them.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tools/gen/content/draw.h"

void makeworldart(std::vector<GenTile>& out);   // walls, floors, ceilings, masked and animated
void makeactorart(std::vector<GenTile>& out);   // monster, pod, creature, players, pick-ups, switch 15
void makeeffectart(std::vector<GenTile>& out);  // projectiles, bomb, explosion, splash, debris
void makescreenart(std::vector<GenTile>& out);  // status bar, font, title, overlays, border
void makespecialart(std::vector<GenTile>& out); // switches, faucet, shootable wall, sky, water, mirror
