// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320), taken in pieces: start from 0 and
// hand each piece the value the previous one returned.
#pragma once

#include "engine/image/bytes.h"

uint32 crc32update(uint32 crc, const uint8* data, int64 length);
