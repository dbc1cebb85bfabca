// Voxel file images built from code for the tests: a grid given by a colour function
// (255 = empty) encoded as one mip level, and whole files from a list of levels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

using VoxelColour = std::function<uint8_t(int x, int y, int z)>;

// One mip level; the pivot defaults to the centre of the grid.
std::vector<uint8_t> voxelmipbytes(int sx, int sy, int sz, const VoxelColour& colour, int pivot_z = -1);
// Each level preceded by its length, then a 768-byte palette.
std::vector<uint8_t> voxelfilebytes(const std::vector<std::vector<uint8_t>>& levels);
// A box of sx x sy x sz cells, each face in its own colour, with a darker stripe on its +x side.
std::vector<uint8_t> voxelboxmip(int sx, int sy, int sz);
