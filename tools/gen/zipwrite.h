// ZIP archive writer of the data generator (deflating through zlib): the game's data as
// "stuff.zip", and archives of chosen shapes for tests.
#pragma once

#include "tools/gen/records.h"

#include <cstdint>
#include <string>
#include <vector>

struct ZipItem {
    std::string name;
    std::vector<uint8_t> bytes;
    int method = -1;         // 0 stored, 8 deflated, -1 deflated where that saves a sixteenth or more
    bool descriptor = false; // sizes and CRC-32 after the data (and in the central directory)
};

// The archive's bytes: local headers and data in order, the central directory, the end record
// with the comment. Empty when a name, the comment or the archive is too long for the format.
std::vector<uint8_t> zipbytes(const std::vector<ZipItem>& items, const std::string& comment = "");
// The generator's files as an archive, each deflated where that saves a sixteenth or more.
std::vector<uint8_t> zipdatabytes(const std::vector<GenFile>& files);
