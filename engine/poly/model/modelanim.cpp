// Model animation: choosing the frames and the fraction from the model clock, and
// interpolating vertices between two frames.
#include <cstdlib>
#include <cstring>

#include "engine/poly/model/modelframes.h"
#include "platform/bytes.h"

namespace {

// One block shared by every model drawn, so its contents last only until the next interpolation.
// The count beside it is in vertices, not floats.
float* vertex_buffer;
int32 vertex_buffer_count;

inline float getfloat(const uint8* p) {
    const uint32 v = readle32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

} // namespace

// The result is written into the model, which all sprites using it share, so this must run again
// for each sprite before its vertices are interpolated.
void modelanimate(Model* m, int32 tile, SpriteExtra* extra, int32 clock) {
    int32 frame = tile >= 0 && tile < TILE_LIMIT ? tile_model[tile].frame : 0;
    if (frame < 0 || frame >= m->frame_count) frame = 0;
    m->current_frame = m->next_frame = frame;
    m->fraction = 0;
    const ModelAnim* a = nullptr;
    for (const ModelAnim& k : m->anims)
        if (k.first == frame) {
            a = &k;
            break;
        }
    if (!a) return;
    // A record started on another animation, or one with bit 2 set, is put on the first frame with
    // fraction 0; its clock starts here.
    if (extra->anim_start_frame != a->first || (extra->extra_flags & 2)) {
        extra->anim_start_frame = (int16)a->first;
        extra->anim_start_time = clock;
        return;
    }
    // 16.16 frames since the animation started; the clock difference wraps like the clock.
    int64 t = (int64)(int32)((uint32)clock - (uint32)extra->anim_start_time) * a->speed;
    // A clock behind the stored start restarts the animation instead of giving a frame before the
    // first.
    if (t < 0) {
        extra->anim_start_time = clock;
        t = 0;
    }
    // The loop is one frame longer than the span because the last frame also blends back into the
    // first. With frames 10 to 13, speed 655 and 350 ms, t is 229250: current frame 13, next frame
    // 10, fraction about 0.5.
    const int64 span = (int64)(a->last - a->first) * 65536, loop = span + 65536;
    // Keep the start near the clock so the difference never grows large.
    if (t >= 2 * loop && a->speed != 0) extra->anim_start_time += (int32)(loop / a->speed);
    if (a->flags & MODEL_ANIM_ONCE) {
        // Stopping at the span leaves fraction 0 on the last frame, so nothing of the first frame
        // is blended in.
        if (t > span) t = span;
    } else if (t >= loop) {
        t -= loop;
        if (t >= loop) t %= loop;
    }
    m->current_frame = a->first + (int32)(t >> 16);
    m->next_frame = m->current_frame + 1 > a->last ? a->first : m->current_frame + 1;
    m->fraction = (float)(t & 65535) / 65536.0f;
}

// Each frame has its own scale and translation, so both positions are decoded before they are
// blended; blending the raw bytes would be wrong.
void md2interpolate(const Model* m, float* out) {
    const uint8* r = &m->frames[(size_t)m->current_frame * m->frame_size];
    const uint8* s = &m->frames[(size_t)m->next_frame * m->frame_size];
    const float c = m->fraction, k = 1 - c;
    float rs[3], rt[3], ss[3], st[3];
    for (int a = 0; a < 3; a++) {
        rs[a] = getfloat(r + 4 * a);
        rt[a] = getfloat(r + 12 + 4 * a);
        ss[a] = getfloat(s + 4 * a);
        st[a] = getfloat(s + 12 + 4 * a);
    }
    const uint8* rv = r + MD2_FRAME_HEADER_BYTES;
    const uint8* sv = s + MD2_FRAME_HEADER_BYTES;
    for (int32 v = 0; v < m->vertex_count; v++, rv += 4, sv += 4, out += 3)
        for (int a = 0; a < 3; a++) out[a] = k * (rs[a] * rv[a] + rt[a]) + c * (ss[a] * sv[a] + st[a]);
}

void md3interpolate(const Model* m, int surface, float* out) {
    const Md3Surface& s = m->surfaces[(size_t)surface];
    const uint8* base = &s.data[(size_t)s.vertices_at];
    const uint8* r = base + (size_t)m->current_frame * s.vertex_count * 8;
    const uint8* n = base + (size_t)m->next_frame * s.vertex_count * 8;
    // The 1/64 unit is folded into the weights: at fraction 0.25, stored values 640 and 1280 give
    // 7.5 + 5 = 12.5.
    const float c = m->fraction / 64.0f, k = (1 - m->fraction) / 64.0f;
    for (int32 v = 0; v < s.vertex_count; v++, r += 8, n += 8, out += 3)
        for (int a = 0; a < 3; a++) out[a] = k * (int16)readle16(r + 2 * a) + c * (int16)readle16(n + 2 * a);
}

float* modelvertexbuffer() {
    if (vertex_buffer_count >= model_vertex_max && vertex_buffer) return vertex_buffer;
    // At least one vertex is requested, since realloc with size 0 may free the block and return
    // null.
    const int32 n = model_vertex_max > 0 ? model_vertex_max : 1;
    float* grown = (float*)std::realloc(vertex_buffer, (size_t)n * 3 * sizeof(float));
    // A failed realloc leaves the old block valid, so the pointer and count stay as they were.
    if (!grown) return nullptr;
    vertex_buffer = grown;
    vertex_buffer_count = n;
    return vertex_buffer;
}

void modelvertexfree() {
    std::free(vertex_buffer);
    vertex_buffer = nullptr;
    vertex_buffer_count = 0;
}
