// The program's icon, "tamkolta.ico": a doorway in a brick wall with the tiled floor behind it,
// at 32 x 32 and 16 x 16 pixels, drawn from code.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> appiconfile();
