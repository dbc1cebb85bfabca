// The first demo map, "nukeland.map", built with the map writer.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> makenukeland();
