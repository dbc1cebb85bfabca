// For the seed programs: one seed file written whole into the corpus folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// 0 when the file at `path` holds the n bytes; 1 when it could not be written whole.
inline int seedwrite(const std::string& path, const void* bytes, size_t n) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    const bool whole = n == 0 || std::fwrite(bytes, 1, n, f) == n;
    return std::fclose(f) == 0 && whole ? 0 : 1;
}

inline int seedwrite(const std::string& path, const std::string& text) {
    return seedwrite(path, text.data(), text.size());
}

inline int seedwrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    return seedwrite(path, bytes.data(), bytes.size());
}
