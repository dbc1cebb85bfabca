// The MD3 reader: checks a whole file image (header, frames, the first frame's tags, and every
// surface with its triangles, shaders, texture coordinates and vertices) before anything of it
// is kept, so a model is either complete and safe to draw or refused.
#include <cmath>
#include <cstring>

#include "engine/poly/model/model.h"
#include "platform/bytes.h"

namespace {

// Turns the bytes of an MD3 file into a Model, with its surfaces repacked into buffers of their
// own. The main reader checks the header and the frame and tag blocks, then walks the chain of
// surfaces, where each one tells how far away the next begins. surfaceread checks a surface and
// copies it into a local list, drawing on a byte budget shared by the whole walk. Once the last
// surface has passed, the list is moved into the model and the bounds are taken from the vertices
// of all frames. A null result means success; otherwise the text says what is wrong.
inline int32 get32(const uint8* p) {
    return (int32)readle32(p);
}
inline float getfloat(const uint8* p) {
    const uint32 v = readle32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Reads MODEL_NAME_BYTES bytes, so the caller must first have checked that the whole field lies
// inside the file.
bool terminated(const uint8* name) {
    return std::memchr(name, 0, MODEL_NAME_BYTES) != nullptr;
}

// [base + offset, + count * unit) lies inside the file.
bool inside(int64 size, int64 base, int32 offset, int32 count, int64 unit) {
    // Surface offsets count from the start of the surface, so base is its position in the file;
    // the blocks of the file header use base 0.
    return offset >= 0 && count >= 0 && base + offset + (int64)count * unit <= size;
}

// Reads the surface at `at`; *budget is what is left of the file's size for surface data, so that
// surfaces sharing their bytes cannot make the model larger than the file.
const char* surfaceread(const uint8* bytes, int64 size, int64 at, int32 frames, Md3Surface* s, int32* end,
                        int64* budget) {
    // Has to come first, because the identifier, the name and the counts below are read from this
    // header.
    if (at + MD3_SURFACE_BYTES > size) return "has a surface header outside the file";
    const uint8* h = bytes + at;
    if (std::memcmp(h, "IDP3", 4)) return "has a surface without its identifier";
    if (!terminated(h + 4)) return "has a surface name without its terminator";
    const int32 surface_frames = get32(h + 72), shaders = get32(h + 76), vertices = get32(h + 80);
    const int32 triangles = get32(h + 84), ofs_triangles = get32(h + 88), ofs_shaders = get32(h + 92);
    const int32 ofs_st = get32(h + 96), ofs_vertices = get32(h + 100), ofs_end = get32(h + 104);
    // Vertex data is sized and copied with the model's frame count, so a surface with its own
    // count would be read wrongly.
    if (surface_frames != frames) return "has a surface whose frame count differs from the model's";
    if (shaders < 0 || shaders > MD3_SHADER_LIMIT) return "has a surface shader count outside 0 to 256";
    if (vertices < 1 || vertices > MD3_VERTEX_LIMIT) return "has a surface vertex count outside 1 to 4096";
    if (triangles < 1 || triangles > MD3_TRIANGLE_LIMIT)
        return "has a surface triangle count outside 1 to 8192";
    if (!inside(size, at, ofs_triangles, triangles, 12)) return "has surface triangles outside the file";
    if (!inside(size, at, ofs_shaders, shaders, MD3_SHADER_BYTES))
        return "has surface shaders outside the file";
    if (!inside(size, at, ofs_st, vertices, 8)) return "has surface texture coordinates outside the file";
    // A vertex takes 8 bytes in every frame, and the frames follow one another in one block.
    if (!inside(size, at, ofs_vertices, vertices, 8LL * frames))
        return "has surface vertices outside the file";
    // An end at or beyond the header's size makes the walk move forward, so a surface cannot lead
    // back to itself.
    if (ofs_end < MD3_SURFACE_BYTES || at + ofs_end > size) return "has a surface ending outside the file";

    for (int32 i = 0; i < triangles * 3; i++) {
        // A triangle is three 32-bit indices; checking them here means that drawing code can use
        // them to index the vertices directly.
        const int32 v = get32(h + ofs_triangles + 4 * (int64)i);
        if (v < 0 || v >= vertices) return "has a surface triangle outside its vertices";
    }
    for (int32 i = 0; i < shaders; i++)
        if (!terminated(h + ofs_shaders + (int64)i * MD3_SHADER_BYTES))
            return "has a shader name without its terminator";
    for (int32 i = 0; i < vertices * 2; i++)
        if (!std::isfinite(getfloat(h + ofs_st + 4 * (int64)i)))
            return "has a texture coordinate that is not a number";

    // Exactly the bytes that data will hold. With 2 triangles, no shaders, 4 vertices and 3 frames
    // this is 24 + 0 + 4 * 8 * 4 = 152: the 1 stands for the texture coordinates, which are stored
    // once and not per frame.
    const int64 need =
        (int64)triangles * 12 + (int64)shaders * MD3_SHADER_BYTES + (int64)vertices * 8 * (1 + frames);
    // Blocks may each lie inside the file and still overlap; charging them to one budget bounds
    // the memory that many overlapping surfaces could claim.
    if (need > *budget) return "has surfaces sharing their data";
    *budget -= need;

    // A raw copy, so the offsets inside it still refer to the file's layout; use the _at fields to
    // find blocks in data.
    std::memcpy(s->header, h, MD3_SURFACE_BYTES);
    std::memcpy(s->name, h + 4, MODEL_NAME_BYTES);
    s->shader_count = shaders;
    s->vertex_count = vertices;
    s->triangle_count = triangles;
    // Packs the blocks without gaps as triangles, shaders, texture coordinates and vertices. In
    // the example of 152 bytes, shaders_at and st_at are both 24 and vertices_at is 56.
    s->shaders_at = triangles * 12;
    s->st_at = s->shaders_at + shaders * MD3_SHADER_BYTES;
    s->vertices_at = s->st_at + vertices * 8;
    s->data.resize((size_t)s->vertices_at + (size_t)vertices * 8 * frames);
    std::memcpy(&s->data[0], h + ofs_triangles, (size_t)triangles * 12);
    // Without shaders their block is empty and there is nothing to copy.
    if (shaders)
        std::memcpy(&s->data[(size_t)s->shaders_at], h + ofs_shaders, (size_t)shaders * MD3_SHADER_BYTES);
    std::memcpy(&s->data[(size_t)s->st_at], h + ofs_st, (size_t)vertices * 8);
    std::memcpy(&s->data[(size_t)s->vertices_at], h + ofs_vertices, (size_t)vertices * 8 * frames);
    *end = ofs_end;
    return nullptr;
}

} // namespace

// On failure the model is left as it was, since surfaces are gathered in a local list and the
// first write to it comes after the walk.
const char* md3read(const uint8* bytes, int64 size, Model* m) {
    if (size > MODEL_FILE_LIMIT) return "is too large for a model";
    if (size < MD3_HEADER_BYTES) return "is shorter than an MD3 header";
    if (std::memcmp(bytes, "IDP3", 4)) return "is not an MD3 model";
    if (!terminated(bytes + 8)) return "has a model name without its terminator";
    const int32 frames = get32(bytes + 76), tags = get32(bytes + 80), surfaces = get32(bytes + 84);
    const int32 skins = get32(bytes + 88), ofs_frames = get32(bytes + 92), ofs_tags = get32(bytes + 96);
    const int32 ofs_surfaces = get32(bytes + 100);
    if (frames < 1 || frames > MODEL_FRAME_LIMIT) return "has a frame count outside 1 to 1024";
    if (tags < 0 || tags > MD3_TAG_LIMIT) return "has a tag count outside 0 to 16";
    if (surfaces < 1 || surfaces > MD3_SURFACE_LIMIT) return "has a surface count outside 1 to 32";
    if (skins < 0 || skins > MD3_SKIN_LIMIT) return "has a skin count outside 0 to 256";
    if (!inside(size, 0, ofs_frames, frames, MD3_FRAME_BYTES)) return "has frames outside the file";
    if (!inside(size, 0, ofs_tags, tags, MD3_TAG_BYTES)) return "has tags outside the file";
    // Just the start is checked here, as the surfaces vary in length; surfaceread checks the
    // extent of each.
    if (ofs_surfaces < 0 || ofs_surfaces > size) return "has surfaces outside the file";
    for (int32 t = 0; t < tags; t++)
        if (!terminated(bytes + ofs_tags + (int64)t * MD3_TAG_BYTES))
            return "has a tag name without its terminator";

    std::vector<Md3Surface> list((size_t)surfaces);
    // The budget starts as the file's size and shrinks with each surface read.
    int64 at = ofs_surfaces, budget = size;
    for (int32 i = 0; i < surfaces; i++) {
        int32 end = 0;
        if (const char* e = surfaceread(bytes, size, at, frames, &list[(size_t)i], &end, &budget)) return e;
        // The end counts from the surface's own start: a surface at 1000 with end 500 puts the
        // next one at 1500.
        at += end;
    }

    m->kind = MODEL_MD3;
    std::memcpy(m->header, bytes, MD3_HEADER_BYTES);
    m->frame_count = frames;
    m->tag_count = tags;
    m->builtin_skin_count = skins;
    m->frames.assign(bytes + ofs_frames, bytes + ofs_frames + (int64)frames * MD3_FRAME_BYTES);
    m->tags.assign(bytes + ofs_tags, bytes + ofs_tags + (int64)tags * MD3_TAG_BYTES);
    m->surfaces = std::move(list);
    // Reversed extremes of the 16-bit range, so the first vertex replaces both; the count checks
    // ensure there is one.
    int32 lo[3] = {INT16_MAX, INT16_MAX, INT16_MAX}, hi[3] = {INT16_MIN, INT16_MIN, INT16_MIN};
    for (const Md3Surface& s : m->surfaces) {
        const uint8* v = &s.data[(size_t)s.vertices_at];
        // Runs over the vertices of every frame, so the bounds hold for the whole animation and
        // not for one pose.
        for (int64 k = 0; k < (int64)s.vertex_count * frames; k++, v += 8)
            for (int a = 0; a < 3; a++) {
                // The cast to int16 restores the sign before widening. The last two of a vertex's
                // 8 bytes are not a coordinate and are skipped.
                const int32 c = (int16)readle16(v + 2 * a);
                lo[a] = c < lo[a] ? c : lo[a];
                hi[a] = c > hi[a] ? c : hi[a];
            }
    }
    // MD3 coordinates are fixed-point numbers in steps of 1/64, so a stored 640 becomes 10.
    for (int a = 0; a < 3; a++) m->bounds_min[a] = lo[a] / 64.0f, m->bounds_max[a] = hi[a] / 64.0f;
    return nullptr;
}
