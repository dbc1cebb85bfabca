// The model registry: the model list, the tile-to-model map, the HUD tables, and the
// operations the definitions file uses to fill them.
#include <cstring>
#include <memory>

#include "engine/poly/model/model.h"
#include "engine/poly/model/modelframes.h"
#include "engine/resource/file.h"
#include "platform/platform.h"

// Static storage starts as zeros, which would read as model 0 for every tile; modelsreset turns
// the entries into -1 before the first definition is stored.
ModelTile tile_model[TILE_LIMIT];
ModelHud model_hud[2][TILE_LIMIT];
int32 model_vertex_max;

namespace {

// Models are held by pointer so that a Model* from modelget stays valid while the list grows. It
// dangles after modelsreset.
std::vector<std::unique_ptr<Model>> models;
bool ready;

// The tables are set up on first use after start.
void modelsready() {
    if (!ready) modelsreset();
}

// The largest surface is enough, not the sum, because MD3 surfaces are interpolated and drawn one
// after another in the same buffer.
int32 largestsurface(const Model& m) {
    if (m.kind == MODEL_MD2) return m.vertex_count;
    int32 n = 0;
    for (const Md3Surface& s : m.surfaces) n = s.vertex_count > n ? s.vertex_count : n;
    return n;
}

} // namespace

int modelcount() {
    return (int)models.size();
}

Model* modelget(int model) {
    if (model < 0 || model >= (int)models.size()) return nullptr;
    return models[(size_t)model].get();
}

// The first four bytes choose the reader. The model is built outside the list and joins it only
// when the reader reports no fault, so a refused file takes no model number and leaves the vertex
// maximum alone.
int modeladdbytes(const char* file, const uint8* bytes, int64 size, const char** fault) {
    modelsready();
    const char* why = nullptr;
    auto m = std::make_unique<Model>();
    if (size >= 4 && !std::memcmp(bytes, "IDP2", 4))
        why = md2read(file, bytes, size, m.get());
    else if (size >= 4 && !std::memcmp(bytes, "IDP3", 4))
        why = md3read(bytes, size, m.get());
    else
        why = "is neither an MD2 nor an MD3 model";
    if (why) {
        if (fault) *fault = why;
        return -1;
    }
    m->file = file;
    m->current_frame = m->next_frame = 0;
    m->fraction = 0;
    m->skin_has_alpha = 0;
    m->shade = 0;
    m->base_scale = 0.01f;
    m->scale = 1.0f;
    m->z_offset = 0;
    m->skin_size_checked = 0;
    // Four slots per built-in skin, one for each tint effect combination; 0 means the texture has
    // yet to be made.
    m->builtin_textures.assign((size_t)m->builtin_skin_count * 4, 0);
    const int32 n = largestsurface(*m);
    if (n > model_vertex_max) model_vertex_max = n;
    models.push_back(std::move(m));
    return (int)models.size() - 1;
}

int modeladd(const char* file) {
    modelsready();
    const int h = fileopen(file, 0);
    if (h < 0) return -1;
    const int64 size = filesize(h);
    const char* fault = nullptr;
    std::vector<uint8> bytes;
    // The size is checked before memory is reserved, which also keeps the later narrowing to int
    // in range.
    if (size < 0 || size > MODEL_FILE_LIMIT) {
        fault = "is too large for a model";
    } else {
        bytes.resize((size_t)size);
        // An empty file skips the read and is then refused by modeladdbytes for having no
        // signature.
        if (size && fileread(h, bytes.data(), (int)size) != (int)size) fault = "cannot be read";
    }
    fileclose(h);
    int model = -1;
    if (!fault) model = modeladdbytes(file, bytes.data(), size, &fault);
    if (model < 0) logprintf("Model file \"%s\" %s; not loaded.\n", file, fault);
    return model;
}

// Returns 0, or -1 for a bad model number. The scale is stored unchecked and multiplies the
// sprite's own size in modelplacement.
int modelsetparams(int model, float scale, int32 shade, float z_offset) {
    modelsready();
    Model* m = modelget(model);
    if (!m) return -1;
    m->scale = scale;
    // Shades beyond any table only risk overflow when added to a sprite's shade.
    m->shade = shade < -65536 ? -65536 : shade > 65536 ? 65536 : shade;
    m->z_offset = z_offset;
    return 0;
}

// Stored names fill a fixed 16-byte field and may have no terminator, hence the bounded length.
// The comparison is case-sensitive and the lowest matching frame wins.
int modelframeindex(const Model* m, const char* name) {
    if (!name) return -1;
    const size_t n = std::strlen(name);
    if (n > (size_t)MODEL_FRAME_NAME_BYTES) return -1;
    const int32 stride = m->kind == MODEL_MD2 ? m->frame_size : MD3_FRAME_BYTES;
    // Where the name lies in a frame record: in MD2 it follows six floats, the scale and the
    // translation, which makes 24 bytes.
    const int32 at = m->kind == MODEL_MD2 ? 24 : 40;
    for (int32 f = 0; f < m->frame_count; f++) {
        const char* stored = (const char*)&m->frames[(size_t)f * stride + at];
        const size_t len = strnlen(stored, MODEL_FRAME_NAME_BYTES);
        if (len == n && !std::memcmp(stored, name, n)) return f;
    }
    return -1;
}

std::string modelframename(const Model* m, int frame) {
    if (frame < 0 || frame >= m->frame_count) return std::string();
    const int32 stride = m->kind == MODEL_MD2 ? m->frame_size : MD3_FRAME_BYTES;
    const char* stored = (const char*)&m->frames[(size_t)frame * stride + (m->kind == MODEL_MD2 ? 24 : 40)];
    return std::string(stored, strnlen(stored, MODEL_FRAME_NAME_BYTES));
}

// Returns -1 for a bad model, -2 for a bad tile and -3 for an unknown frame name; the tile's old
// entry survives all three.
int modelsetframe(int model, const char* frame_name, int32 tile, int32 skin) {
    modelsready();
    Model* m = modelget(model);
    if (!m) return -1;
    if (tile < 0 || tile >= TILE_LIMIT) return -2;
    const int frame = modelframeindex(m, frame_name);
    if (frame < 0) return -3;
    tile_model[tile] = {model, skin, frame};
    return 0;
}

int modeladdanim(int model, const char* first_frame, const char* last_frame, int32 speed, int32 flags) {
    modelsready();
    Model* m = modelget(model);
    if (!m) return -1;
    const int first = modelframeindex(m, first_frame);
    if (first < 0) return -2;
    // An unknown last frame gives -1, which is below any valid first frame, so the next test
    // refuses it too.
    const int last = modelframeindex(m, last_frame);
    // An animation running backwards through the file has no frames to play.
    if (last < first) return -3;
    // Inserted at the front because modelanimate takes the first match: of two animations starting
    // on the same frame, the later definition plays.
    m->anims.insert(m->anims.begin(), ModelAnim{first, last, speed, flags});
    return 0;
}

int modeladdskin(int model, const char* file, int32 palette, int32 skin) {
    modelsready();
    Model* m = modelget(model);
    if (!m) return -1;
    if (!file || !*file) return -2;
    if (palette < 0 || palette >= 256) return -3;
    // A palette and skin pair has one record at most; defining it again replaces the file name in
    // place and keeps the record's position.
    for (ModelSkin& s : m->skins)
        if (s.palette == palette && s.skin == skin) {
            s.file = file;
            return 0;
        }
    // Value initialisation zeroes the texture slots, marking them as not made yet.
    ModelSkin s{};
    s.palette = (uint8)palette;
    s.skin = skin;
    s.file = file;
    m->skins.push_back(s);
    return 0;
}

int modelsethud(int model, int32 tile, float x, float y, float z, int32 angle, int32 flags) {
    modelsready();
    if (!modelget(model)) return -1;
    if (tile < 0 || tile >= TILE_LIMIT) return -2;
    ModelHud& h = model_hud[flags & HUD_FLIPPED ? 1 : 0][tile];
    h.x = x;
    h.y = y;
    h.z = z;
    // Only the angle modulo 2048 matters; bit 11 marks the entry as defined.
    h.angle = (int16)(uint16)((uint32)angle | 2048);
    h.flags = (int16)flags;
    return 0;
}

void modelsinit() {
    modelsready();
}

// Pointers to models, and into their skins, are invalid after this. The vertex maximum goes back
// to 0 together with the buffer, so the next set of models sizes it afresh.
void modelsreset() {
    ready = true;
    models.clear();
    models.shrink_to_fit();
    std::memset(tile_model, 0xff, sizeof tile_model); // every field -1
    // Placements of a previous set of definitions must not cling to the next one's tiles.
    std::memset(model_hud, 0, sizeof model_hud);
    modelvertexfree();
    model_vertex_max = 0;
}

// The visitor gets the address of each slot so that it can clear it, and it also sees slots that
// are still 0.
void modeltextures(void (*visit)(uint32* texture, void* context), void* context) {
    for (auto& m : models) {
        for (ModelSkin& s : m->skins)
            for (uint32& t : s.textures) visit(&t, context);
        for (uint32& t : m->builtin_textures) visit(&t, context);
    }
}
