// The recording the generator ships: the walker's route through nukeland, played with the data
// of the given group file.
#pragma once

#include <cstdint>
#include <vector>

// The recording in the game's own format; empty when the data cannot be read.
std::vector<uint8_t> makewalkrecording(const char* group);
