// Model skins as textures: the skin chosen for a palette and skin number, its image read once
// per tint effect combination, uploaded repeating with mipmaps over the whole padded image, and
// a failed image forgotten for good (the model is then not drawn with it).
#include "engine/poly/model/modelskin.h"
#include "engine/poly/replacement/replacement.h"
#include "engine/poly/texcache.h"
#include "engine/poly/teximage.h"
#include "platform/platform.h"

uint32 modelskin(Model* m, int32 skin, int32 palette) {
    if (!m) return 0;
    const int32 effects = tints[palette & 255].effects & 3;
    ModelSkinChoice c;
    if (modelskinchoose(m, skin, palette & 255, effects, &c) != 0 || c.file.empty()) return 0;
    if (*c.texture) return *c.texture;

    TexImage img;
    const int got = textureimageread(c.file.c_str(), effects, &img);
    if (got == TEXIMAGE_NOMEMORY) return 0;
    if (got != TEXIMAGE_OK) {
        if (got == TEXIMAGE_MISSING)
            logprintf("MD2 Skin: %s not found.\n", c.file.c_str());
        else
            logprintf("Skin %s cannot be used: %s\n", c.file.c_str(), img.fault.c_str());
        logprintf("Failed loading skin file \"%s\"\n", c.file.c_str());
        modelskinfailed(m, &c);
        return 0;
    }
    // The first skin of an MD2 model to load fits its texture coordinates to the padding.
    md2skinsized(m, c.builtin >= 0 ? c.builtin : c.skin->skin, img.width, img.height, img.padded_width,
                 img.padded_height);
    GLenum data_format = GL_BGRA;
    if (!gl_info.bgra) {
        textureimageswap(&img);
        data_format = GL_RGBA;
    }
    const GLint format =
        gl_info.texture_compress && glusetexcompr ? (GLint)GL_COMPRESSED_RGBA : (GLint)GL_RGBA;
    gl.glGenTextures(1, c.texture);
    gl.glBindTexture(GL_TEXTURE_2D, *c.texture);
    texturefiltersset();
    texturewrapset(0);
    textureupload(img.padded_width, img.padded_height, 1, format, data_format, img.pixels, img.padded_width,
                  img.padded_height, 0);
    texture_uploads++;
    m->skin_has_alpha = img.alpha ? 1 : 0;
    if (img.alpha) m->alpha_textures.push_back(*c.texture);
    return *c.texture;
}
