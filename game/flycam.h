// Flying through the loaded map with keys and mouse, drawn by the classic renderer: the stand-in
// for the player until the player movement exists.
#pragma once

#include <cstdint>

// Runs until Escape or a close request; returns -1 when no video mode could be set.
int flycamrun(std::int32_t x, std::int32_t y, std::int32_t z, std::int16_t angle, std::int16_t sector);
