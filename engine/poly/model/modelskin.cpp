// Skin choice for models: the search of the skin list by palette and skin number, the MD2
// built-in skins named in the file, and the one-time texture coordinate scaling of MD2 models.
#include "engine/poly/model/modelskin.h"

#include <cstring>

// The results point into the model's own vectors, so adding a skin to the model can invalidate
// them. A record whose file name was emptied still matches, and no other skin is tried in its
// place.
int modelskinchoose(Model* m, int32 skin, int32 palette, int32 effects, ModelSkinChoice* out) {
    const int32 e = effects & 3;
    out->skin = nullptr;
    out->builtin = -1;
    out->file.clear();
    out->texture = nullptr;
    // 0 exact, then the three fallbacks in order of preference.
    ModelSkin* best[4] = {nullptr, nullptr, nullptr, nullptr};
    for (ModelSkin& s : m->skins) {
        const bool pal = s.palette == palette, pal0 = s.palette == 0;
        const bool num = s.skin == skin, num0 = s.skin == 0;
        if (pal && num) {
            best[0] = &s;
            break;
        }
        // The first record of each fallback kind is kept. For palette 5 and skin 2, a record (0,
        // 2) is preferred to (5, 0) whatever their order in the list.
        if (pal0 && num && !best[1]) best[1] = &s;
        if (pal && num0 && !best[2]) best[2] = &s;
        if (pal0 && num0 && !best[3]) best[3] = &s;
    }
    for (ModelSkin* s : best)
        if (s) {
            out->skin = s;
            out->file = s->file;
            out->texture = &s->textures[e];
            return 0;
        }
    if (m->kind != MODEL_MD2 || m->builtin_skin_count <= 0) return -1;
    const int32 k = skin >= 0 && skin < m->builtin_skin_count ? skin : 0;
    const char* name = &m->skin_names[(size_t)k * MODEL_NAME_BYTES];
    out->builtin = k;
    if (*name) out->file = m->directory + std::string(name, strnlen(name, MODEL_NAME_BYTES));
    // Built-in skin 2 with effects 1 uses slot 2 * 4 + 1 = 9.
    out->texture = &m->builtin_textures[(size_t)k * 4 + e];
    return 0;
}

void modelskinfailed(Model* m, const ModelSkinChoice* choice) {
    if (choice->skin)
        choice->skin->file.clear();
    else if (choice->builtin >= 0 && choice->builtin < m->builtin_skin_count)
        m->skin_names[(size_t)choice->builtin * MODEL_NAME_BYTES] = 0;
}

void md2skinsized(Model* m, int32 skin, int32 width, int32 height, int32 padded_width, int32 padded_height) {
    if (m->kind != MODEL_MD2 || m->skin_size_checked) return;
    // Marked before the padding test, so an unpadded first image settles the matter too. The
    // minimum of 1 keeps a negative skin number from leaving the mark at 0.
    m->skin_size_checked = skin + 1 > 0 ? skin + 1 : 1;
    if (padded_width <= 0 || padded_height <= 0 || (padded_width == width && padded_height == height)) return;
    // An image 200 wide in a texture 256 wide gives 0.78125.
    const float sx = (float)width / padded_width, sy = (float)height / padded_height;
    std::vector<int32>& c = m->glcmds;
    // A count is followed by that many triples of s, t and vertex index, with its sign choosing
    // strip or fan; only s and t are scaled. A zero count ends the list.
    for (size_t i = 0; i < c.size();) {
        const int32 n = c[i++];
        if (n == 0) break;
        for (int32 k = 0; k < (n < 0 ? -n : n); k++, i += 3) {
            float st[2];
            std::memcpy(st, &c[i], 8);
            st[0] *= sx;
            st[1] *= sy;
            std::memcpy(&c[i], st, 8);
        }
    }
}
