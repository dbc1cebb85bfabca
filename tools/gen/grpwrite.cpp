// Group-file writer: magic, entry count, the directory of names and sizes, then the data.
#include "tools/gen/writers.h"

#include <cstdio>

// Packs files into one archive image that writefile can put on disk. Entry sizes sit in the
// directory without offsets, so data must follow in the same order. An unacceptable name yields an
// empty result, distinct from an archive without entries, which still has its header.
std::vector<uint8_t> grpbytes(const std::vector<GenFile>& entries) {
    std::vector<uint8_t> out;
    const char magic[] = "QuarvelDepot";
    out.insert(out.end(), magic, magic + 12);
    appendle32(out, (int32_t)entries.size());
    for (const GenFile& e : entries) {
        if (e.name.empty() || e.name.size() > 12) return {};
        for (char c : e.name)
            if (c <= ' ' || c > '~') return {};
        uint8_t name[12] = {};
        for (size_t i = 0; i < e.name.size(); i++) name[i] = (uint8_t)e.name[i];
        out.insert(out.end(), name, name + 12);
        appendle32(out, (int32_t)e.bytes.size());
    }
    for (const GenFile& e : entries) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

int writefile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return -1;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so it runs even after a failed write; its own failure counts too.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}
