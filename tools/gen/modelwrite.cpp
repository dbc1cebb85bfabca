// MD2 and MD3 writers: frames quantised to the formats' integers, MD2 GL commands straight from
// the strips and fans, MD3 surfaces as triangle lists.
#include "tools/gen/modelwrite.h"

#include <cmath>
#include <cstring>

#include "platform/bytes.h"

namespace {

// Copies the float's bits unchanged and lets appendle32 fix the byte order.
void appendfloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    appendle32(out, v);
}

// Appends exactly n bytes, cutting a longer name and padding a shorter one with zeros. A name of n
// characters or more gets no terminator.
void appendname(std::vector<uint8_t>& out, const std::string& s, size_t n) {
    for (size_t i = 0; i < n; i++) out.push_back(i < s.size() ? (uint8_t)s[i] : 0);
}

// Overwrites four bytes that are already in the buffer; the writers use it to fill in header
// fields once an offset is known.
void put32(std::vector<uint8_t>& out, size_t at, int32_t v) {
    writele32(&out[at], (uint32_t)v);
}

// The writers index frames and positions without further checks, so everything they rely on is
// tested here: at least one frame, names that fit 16 bytes, and the same number of frames in each
// surface.
bool framesfit(const GenModel& m) {
    if (m.frame_names.empty()) return false;
    for (const std::string& n : m.frame_names)
        if (n.size() > 16) return false;
    for (const GenSurface& s : m.surfaces) {
        if (s.frames.size() != m.frame_names.size() || s.uv.empty()) return false;
        // Two uv floats but three position floats per vertex: 8 uv values mean 4 vertices and so
        // 12 floats in each frame.
        for (const std::vector<float>& f : s.frames)
            if (f.size() != s.uv.size() / 2 * 3) return false;
    }
    return true;
}

// Signed 16-bit coordinate in 1/64 units, clamped to the format's range.
int16_t md3coord(float v) {
    // 1.5 becomes 96; 512 would be 32768, one past the range, and is stored as 32767.
    const long q = std::lround(v * 64.0);
    return (int16_t)(q < -32768 ? -32768 : q > 32767 ? 32767 : q);
}

} // namespace

// Strip {0, 1, 2, 3} gives 0 1 2 and 2 1 3; fan {0, 1, 2, 3} gives 0 1 2 and 0 2 3. Lists of fewer
// than three indices give nothing, and the additions in the loop conditions keep the unsigned
// sizes from wrapping on empty lists.
std::vector<int> gentriangles(const GenSurface& s) {
    std::vector<int> t;
    for (const std::vector<int>& strip : s.strips)
        for (size_t i = 0; i + 2 < strip.size(); i++) {
            // Every other strip triangle is wound the other way round by the strip itself.
            if (i & 1)
                t.insert(t.end(), {strip[i + 1], strip[i], strip[i + 2]});
            else
                t.insert(t.end(), {strip[i], strip[i + 1], strip[i + 2]});
        }
    for (const std::vector<int>& fan : s.fans)
        for (size_t i = 1; i + 1 < fan.size(); i++) t.insert(t.end(), {fan[0], fan[i], fan[i + 1]});
    return t;
}

// Builds the GL commands first, because the header needs their count, then appends the blocks in
// order behind a zeroed 68-byte header. Each block's offset is out.size() just before it is
// appended, so moving a put32 past its block would break the file.
std::vector<uint8_t> md2bytes(const GenModel& m) {
    if (m.surfaces.size() != 1 || !framesfit(m) || m.skin_width <= 0 || m.skin_height <= 0) return {};
    const GenSurface& s = m.surfaces[0];
    const int verts = (int)s.uv.size() / 2, frames = (int)m.frame_names.size();
    const std::vector<int> tris = gentriangles(s);
    std::vector<int32_t> cmds;
    // Each command is a count, positive for a strip and negative for a fan, followed by s, t and
    // the vertex index for each vertex. The floats travel as raw bits in the integer list, so a
    // strip of 4 takes 13 words.
    auto emit = [&](const std::vector<int>& list, int sign) {
        cmds.push_back(sign * (int32_t)list.size());
        for (int v : list) {
            float st[2] = {s.uv[2 * v], s.uv[2 * v + 1]};
            uint32_t b[2];
            std::memcpy(b, st, 8);
            cmds.push_back((int32_t)b[0]);
            cmds.push_back((int32_t)b[1]);
            cmds.push_back(v);
        }
    };
    for (const std::vector<int>& strip : s.strips) emit(strip, 1);
    for (const std::vector<int>& fan : s.fans) emit(fan, -1);
    // A count of zero ends the command list.
    cmds.push_back(0);

    // Scale and origin take 12 bytes each and the name 16, making 40; each vertex adds three
    // coordinate bytes and a normal index. Four vertices make 56.
    const int frame_size = 40 + 4 * verts;
    std::vector<uint8_t> out(68, 0);
    std::memcpy(&out[0], "IDP2", 4);
    put32(out, 4, 8);
    put32(out, 8, m.skin_width);
    put32(out, 12, m.skin_height);
    put32(out, 16, frame_size);
    put32(out, 20, (int32_t)m.skins.size());
    put32(out, 24, verts);
    put32(out, 28, verts); // one texture coordinate per vertex
    put32(out, 32, (int32_t)tris.size() / 3);
    put32(out, 36, (int32_t)cmds.size());
    put32(out, 40, frames);
    put32(out, 44, (int32_t)out.size());
    for (const std::string& k : m.skins) appendname(out, k, 64);
    put32(out, 48, (int32_t)out.size());
    for (int v = 0; v < verts; v++) {
        // Texture coordinates are stored in whole texels here, so u 0.5 on a skin 256 wide becomes
        // 128. The GL commands keep the fractions.
        appendle16(out, (uint32_t)(int)std::lround(s.uv[2 * v] * m.skin_width));
        appendle16(out, (uint32_t)(int)std::lround(s.uv[2 * v + 1] * m.skin_height));
    }
    put32(out, 52, (int32_t)out.size());
    for (size_t i = 0; i < tris.size(); i += 3) {
        for (int k = 0; k < 3; k++) appendle16(out, (uint32_t)tris[i + k]);
        // The second triple indexes texture coordinates; it repeats the first because each vertex
        // has exactly one.
        for (int k = 0; k < 3; k++) appendle16(out, (uint32_t)tris[i + k]);
    }
    put32(out, 56, (int32_t)out.size());
    for (int f = 0; f < frames; f++) {
        const std::vector<float>& p = s.frames[(size_t)f];
        float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (int v = 0; v < verts; v++)
            for (int a = 0; a < 3; a++)
                lo[a] = std::fmin(lo[a], p[3 * v + a]), hi[a] = std::fmax(hi[a], p[3 * v + a]);
        float scale[3];
        // The frame's range on each axis is spread over 0..255: from -10 to 41 the scale is 0.2,
        // and coordinate 0 is stored as 50. An axis with no extent takes scale 1, which avoids
        // dividing by zero.
        for (int a = 0; a < 3; a++) scale[a] = hi[a] > lo[a] ? (hi[a] - lo[a]) / 255.0f : 1.0f;
        for (int a = 0; a < 3; a++) appendfloat(out, scale[a]);
        for (int a = 0; a < 3; a++) appendfloat(out, lo[a]);
        appendname(out, m.frame_names[(size_t)f], 16);
        for (int v = 0; v < verts; v++) {
            for (int a = 0; a < 3; a++) {
                const long q = std::lround((p[3 * v + a] - lo[a]) / scale[a]);
                out.push_back((uint8_t)(q < 0 ? 0 : q > 255 ? 255 : q));
            }
            out.push_back(0); // normal index: not used by this engine
        }
    }
    put32(out, 60, (int32_t)out.size());
    for (int32_t c : cmds) appendle32(out, (uint32_t)c);
    put32(out, 64, (int32_t)out.size());
    return out;
}

// Same scheme as md2bytes with a 108-byte header, but with any number of surfaces, and tags whose
// origins are checked before anything is written.
std::vector<uint8_t> md3bytes(const GenModel& m) {
    if (m.surfaces.empty() || !framesfit(m)) return {};
    const int frames = (int)m.frame_names.size();
    for (const GenTag& t : m.tags)
        if (t.origins.size() != (size_t)frames * 3) return {};
    std::vector<uint8_t> out(108, 0);
    std::memcpy(&out[0], "IDP3", 4);
    put32(out, 4, 15);
    // Copying at most 63 bytes into the zeroed 64-byte field leaves the name terminated.
    std::memcpy(&out[8], m.name.c_str(), m.name.size() < 63 ? m.name.size() : 63);
    put32(out, 76, frames);
    put32(out, 80, (int32_t)m.tags.size());
    put32(out, 84, (int32_t)m.surfaces.size());
    put32(out, 88, 0);
    put32(out, 92, (int32_t)out.size());
    for (int f = 0; f < frames; f++) {
        float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const GenSurface& s : m.surfaces)
            for (size_t i = 0; i < s.frames[(size_t)f].size(); i++) {
                // Positions are packed x, y, z, so i % 3 is the axis. The box covers all surfaces
                // together.
                lo[i % 3] = std::fmin(lo[i % 3], s.frames[(size_t)f][i]);
                hi[i % 3] = std::fmax(hi[i % 3], s.frames[(size_t)f][i]);
            }
        float radius = 0;
        for (int a = 0; a < 3; a++) radius = std::fmax(radius, std::fmax(std::fabs(lo[a]), std::fabs(hi[a])));
        for (int a = 0; a < 3; a++) appendfloat(out, lo[a]);
        for (int a = 0; a < 3; a++) appendfloat(out, hi[a]);
        for (int a = 0; a < 3; a++) appendfloat(out, 0.0f);
        // The frame's local origin is written as zero, so the sphere is centred there. The largest
        // absolute coordinate times the square root of 3 reaches the corner of a cube that holds
        // every vertex: 10 gives about 17.32.
        appendfloat(out, radius * 1.7320508f);
        appendname(out, m.frame_names[(size_t)f], 16);
    }
    put32(out, 96, (int32_t)out.size());
    // Frames are the outer loop: all tags of frame 0 come first, then all of frame 1.
    for (int f = 0; f < frames; f++)
        for (const GenTag& t : m.tags) {
            appendname(out, t.name, 64);
            for (int a = 0; a < 3; a++) appendfloat(out, t.origins[(size_t)f * 3 + a]);
            const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            for (float a : axes) appendfloat(out, a);
        }
    put32(out, 100, (int32_t)out.size());
    for (const GenSurface& s : m.surfaces) {
        // Offsets inside a surface count from its own header, not from the start of the file,
        // hence the subtraction of start below. The triangles follow the header directly, so their
        // offset is 108.
        const size_t start = out.size();
        const int verts = (int)s.uv.size() / 2;
        const std::vector<int> tris = gentriangles(s);
        out.resize(start + 108, 0);
        std::memcpy(&out[start], "IDP3", 4);
        std::memcpy(&out[start + 4], s.name.c_str(), s.name.size() < 63 ? s.name.size() : 63);
        put32(out, start + 72, frames);
        put32(out, start + 76, 1);
        put32(out, start + 80, verts);
        put32(out, start + 84, (int32_t)tris.size() / 3);
        put32(out, start + 88, (int32_t)(out.size() - start));
        for (int v : tris) appendle32(out, (uint32_t)v);
        put32(out, start + 92, (int32_t)(out.size() - start));
        appendname(out, s.shader, 64);
        appendle32(out, 0);
        put32(out, start + 96, (int32_t)(out.size() - start));
        for (float c : s.uv) appendfloat(out, c);
        put32(out, start + 100, (int32_t)(out.size() - start));
        // Each vertex takes 8 bytes, and the frames follow one another whole, in the same vertex
        // order as the uv list.
        for (int f = 0; f < frames; f++)
            for (int v = 0; v < verts; v++) {
                for (int a = 0; a < 3; a++)
                    appendle16(out, (uint16_t)md3coord(s.frames[(size_t)f][(size_t)v * 3 + a]));
                appendle16(out, 0); // normal: not used by this engine
            }
        // The end offset is also this surface's length, by which a reader steps to the next one.
        put32(out, start + 104, (int32_t)(out.size() - start));
    }
    put32(out, 104, (int32_t)out.size());
    return out;
}
