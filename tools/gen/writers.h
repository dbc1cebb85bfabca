// File writers of the data generator: group files, art files, "palette.dat" and
// "tables.dat", each returned as the file's bytes. Tests use them to build fixtures.
#pragma once

#include "platform/bytes.h"
#include "tools/gen/records.h"

#include <cstdint>
#include <string>
#include <vector>

// A group file of the entries in order. Empty when a name is empty, longer than 12
// characters or contains a byte outside printable ASCII.
std::vector<uint8_t> grpbytes(const std::vector<GenFile>& entries);
// An art file covering tile numbers first to last; tiles outside the range are left out and
// numbers without a tile get size 0. Empty when the range or a tile is invalid.
std::vector<uint8_t> artbytes(const std::vector<GenTile>& tiles, int first, int last);
// "palette.dat" from a palette; empty when its tables have the wrong sizes.
std::vector<uint8_t> palettebytes(const GenPalette& pal);
// "tables.dat": the sine table and the stored half of the arctangent table.
std::vector<uint8_t> tablesbytes();
// The table entries themselves, for tests.
int16_t sineentry(int angle);
int16_t arctanentry(int k); // k = 0..1279

// Writes bytes to path; 0 on success, -1 on failure.
int writefile(const std::string& path, const std::vector<uint8_t>& bytes);
