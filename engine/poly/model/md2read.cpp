// The MD2 reader: checks a whole file image (header, frames, GL-command list, skin names)
// before anything of it is kept, so a model is either complete and safe to draw or refused.
#include <cmath>
#include <cstring>

#include "engine/poly/model/model.h"
#include "platform/bytes.h"

namespace {

// Turns the bytes of an MD2 file into a Model, reading its numbers as little-endian whatever the
// host's byte order. The reader first settles the size, identifier and counts, then checks that
// the blocks lie inside the file, and then looks at the values within them. Later checks rely on
// earlier ones, so their order matters. The model is written to after the last check has passed,
// and its bounds are computed from the copied frames. A null result means success; otherwise the
// text is a phrase saying what is wrong with the file.
inline int32 get32(const uint8* p) {
    return (int32)readle32(p);
}
// Copies the bits through memcpy, since reading an integer through a float pointer would break the
// aliasing rules.
inline float getfloat(const uint8* p) {
    const uint32 v = readle32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// [offset, offset + count * unit) lies inside the file.
bool inside(int64 size, int32 offset, int32 count, int64 unit) {
    // The sum is formed in 64 bits, so a large offset and count cannot wrap round and appear to
    // fit.
    return offset >= 0 && count >= 0 && (int64)offset + (int64)count * unit <= size;
}

// The GL-command list: strips (positive counts) and fans (negative) of vertices, each
// s, t (floats) and a vertex index, ended by a count of 0 inside the list.
const char* glcmdscheck(const std::vector<int32>& cmds, int32 vertex_count) {
    size_t i = 0;
    while (i < cmds.size()) {
        const int32 c = cmds[i++];
        // A zero count ends the list; words after it are ignored.
        if (c == 0) return nullptr;
        if (c == INT32_MIN) return "has a GL command of impossible length";
        // Strips and fans are checked alike, so just the size of the count matters; it is negated
        // in 64 bits.
        const int64 n = c < 0 ? -(int64)c : c;
        // A vertex takes three words: a count of -4 needs 12, so it is refused when 11 are left.
        // This test is what lets the loop below index cmds without further checks.
        if (n * 3 > (int64)(cmds.size() - i)) return "has a GL command strip running past the list";
        for (int64 k = 0; k < n; k++, i += 3) {
            float st[2];
            std::memcpy(st, &cmds[i], 8);
            if (!std::isfinite(st[0]) || !std::isfinite(st[1]))
                return "has a GL command texture coordinate that is not a number";
            if (cmds[i + 2] < 0 || cmds[i + 2] >= vertex_count)
                return "has a GL command vertex outside its vertices";
        }
    }
    // Reached when the words ran out exactly after a strip or fan, with no zero count to stop a
    // drawing loop.
    return "has GL commands without their end marker";
}

} // namespace

// The file name serves just to find the model's directory and may be null.
const char* md2read(const char* file, const uint8* bytes, int64 size, Model* m) {
    if (size > MODEL_FILE_LIMIT) return "is too large for a model";
    if (size < MD2_HEADER_BYTES) return "is shorter than an MD2 header";
    if (std::memcmp(bytes, "IDP2", 4)) return "is not an MD2 model";
    if (get32(bytes + 4) != 8) return "has an MD2 version other than 8";
    const int32 skin_width = get32(bytes + 8), skin_height = get32(bytes + 12);
    const int32 frame_size = get32(bytes + 16), skins = get32(bytes + 20), vertices = get32(bytes + 24);
    const int32 glcmds = get32(bytes + 36), frames = get32(bytes + 40);
    const int32 ofs_skins = get32(bytes + 44), ofs_frames = get32(bytes + 56), ofs_glcmds = get32(bytes + 60);
    if (frames < 1 || frames > MODEL_FRAME_LIMIT) return "has a frame count outside 1 to 1024";
    if (vertices < 1 || vertices > MD2_VERTEX_LIMIT) return "has a vertex count outside 1 to 4096";
    if (skins < 0 || skins > MD2_SKIN_LIMIT) return "has a skin count outside 0 to 32";
    if (glcmds < 1 || glcmds > MD2_GLCMD_LIMIT) return "has a GL-command count outside 1 to 1048576";
    // A vertex is four bytes, so 100 vertices need a frame of 440 bytes. The bounds loop depends
    // on this equality to stay inside a frame.
    if (frame_size != MD2_FRAME_HEADER_BYTES + 4 * vertices)
        return "has a frame size other than 40 + 4 x its vertex count";
    if (!inside(size, ofs_frames, frames, frame_size)) return "has frames outside the file";
    if (!inside(size, ofs_glcmds, glcmds, 4)) return "has GL commands outside the file";
    if (!inside(size, ofs_skins, skins, MODEL_NAME_BYTES)) return "has skin names outside the file";

    for (int32 f = 0; f < frames; f++) {
        const uint8* p = bytes + ofs_frames + (int64)f * frame_size;
        // The first six floats of a frame are three scales and then three offsets; one bad value
        // would spoil the whole frame's coordinates.
        for (int k = 0; k < 6; k++)
            if (!std::isfinite(getfloat(p + 4 * k)))
                return "has a frame scale or offset that is not a number";
    }
    for (int32 s = 0; s < skins; s++)
        if (!std::memchr(bytes + ofs_skins + (int64)s * MODEL_NAME_BYTES, 0, MODEL_NAME_BYTES))
            return "has a skin name without its terminator";
    // Decoded into host integers once, so the checked list is also the one stored in the model.
    std::vector<int32> cmds((size_t)glcmds);
    for (int32 i = 0; i < glcmds; i++) cmds[(size_t)i] = get32(bytes + ofs_glcmds + (int64)i * 4);
    if (const char* e = glcmdscheck(cmds, vertices)) return e;

    m->kind = MODEL_MD2;
    m->frame_count = frames;
    m->vertex_count = vertices;
    m->glcmd_count = glcmds;
    m->frame_size = frame_size;
    m->skin_width = skin_width;
    m->skin_height = skin_height;
    m->builtin_skin_count = skins;
    m->glcmds = std::move(cmds);
    m->frames.assign(bytes + ofs_frames, bytes + ofs_frames + (int64)frames * frame_size);
    m->skin_names.assign(bytes + ofs_skins, bytes + ofs_skins + (int64)skins * MODEL_NAME_BYTES);
    std::string dir = file ? file : "";
    // Keeps the last separator: "models/imp/tris.md2" gives "models/imp/", while a name without a
    // separator gives an empty directory.
    const size_t cut = dir.find_last_of("/\\");
    dir.resize(cut == std::string::npos ? 0 : cut + 1);
    m->directory = dir;
    m->tag_count = 0;
    // Starting from reversed infinities lets the first vertex set both ends; the count checks
    // ensure there is at least one.
    for (int a = 0; a < 3; a++) m->bounds_min[a] = INFINITY, m->bounds_max[a] = -INFINITY;
    for (int32 f = 0; f < frames; f++) {
        const uint8* p = &m->frames[(size_t)f * frame_size];
        for (int32 v = 0; v < vertices; v++)
            for (int a = 0; a < 3; a++) {
                // Positions are stored as bytes: scale 0.5, byte 100 and offset -20 give 30. The
                // fourth byte of a vertex is not a coordinate and is skipped.
                const float c =
                    getfloat(p + 4 * a) * p[MD2_FRAME_HEADER_BYTES + 4 * v + a] + getfloat(p + 12 + 4 * a);
                if (c < m->bounds_min[a]) m->bounds_min[a] = c;
                if (c > m->bounds_max[a]) m->bounds_max[a] = c;
            }
    }
    return nullptr;
}
