// Worlds and helpers of the polygonal scene tests beyond the renderers' fixture: the classic
// test views' other rooms, the golden-frame switch and PNGs written beside these tests.
#pragma once

#include <string>

#include "tests/common/frame.h"

// KOLTA_GOLDEN_WRITE=1 rewrites the PNGs (look at them when a hash changes).
bool goldenwrite();
// tests/engine/poly/golden/<name>.png through the fixture's palette.
void scenepng(TestFrame& f, const std::string& name);

// A tall room with a sloped floor and ceiling.
MapWriter slopedroom();
// The closed room under a sky of TILE_SKY; with bits > 0 the sky has 2^bits pieces of tiles 4..7.
MapWriter skyroom(int bits);
// Wall and surface flags, tiles whose sides are not powers of two.
MapWriter flagged();
// The masked portal, translucent in both blend orders.
MapWriter translucentportal();
// A huge room holding a tiny pillar-like sector.
MapWriter hugeandtiny();
