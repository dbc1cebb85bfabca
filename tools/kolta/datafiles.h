// Helpers of the data verbs: finding a file by name the way the game does (on disk, then in
// the data directory's "stuff.dat") and the game palette for pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The data directory: KOLTA_DATA, or the data directory beside bin/.
std::string datadir();
// Registers the data directory's "stuff.dat" (when there is one), so that the resource layer
// looks a name up on disk, then inside it; datadrop() forgets it again.
void datamount();
void datadrop();
// Reads `name` from disk, else from the data directory's "stuff.dat"; false when absent. Stops
// once more than `limit` bytes are read (by default 2 GiB, beyond what any reader takes), so that
// a reader with a size bound still sees that the file is too long without a huge file being held
// whole.
bool readresource(const char* name, std::vector<uint8_t>& out, int64_t limit = INT32_MAX);
// The message for a name found in neither place.
std::string notfound(const char* name);
// readresource for a verb: when the name is found in neither place, says so on stderr as
// "kolta VERB: cannot open NAME (on disk or in ...)" and returns false.
bool readnamed(const char* verb, const char* name, std::vector<uint8_t>& out, int64_t limit = INT32_MAX);
// The game palette as 8-bit red, green, blue; false when "palette.dat" cannot be found.
bool gamepalette(uint8_t rgb[768]);
// A name made safe for a file in the working directory: no directories, no leading dot,
// only letters, digits, '.', '-' and '_'.
std::string safefilename(const std::string& name);
