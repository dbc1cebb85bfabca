// Helpers of the data verbs (grp, art, palette): reading a resource by name and the
// game palette for pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The data directory: KOLTA_DATA, or the data directory beside bin/.
std::string datadir();
// Reads `name` from disk, else from the data directory's "stuff.dat"; false when absent.
bool readresource(const char* name, std::vector<uint8_t>& out);
// The game palette as 8-bit red, green, blue; false when "palette.dat" cannot be found.
bool gamepalette(uint8_t rgb[768]);
// A name made safe for a file in the working directory: no directories, no leading dot,
// only letters, digits, '.', '-' and '_'.
std::string safefilename(const std::string& name);
