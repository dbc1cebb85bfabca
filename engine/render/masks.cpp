// The sprite pass after the scene: depth and screen position of each render sprite, the
// far-to-near order with its tie rules, and the interleaving of sprites with masked walls so
// that each is drawn after whatever lies behind it; the renderer draws each item.
#include "engine/geometry/clip.h"
#include "engine/render/table.h"
#include "engine/resource/tiles.h"
#include "platform/platform.h"

namespace {

// Sprite, depth and screen x sit in three arrays under one index, so an entry must move in all of
// them or later tests would read another sprite's values.
void spriteswap(int a, int b) {
    Sprite t = render_sprites[a];
    render_sprites[a] = render_sprites[b];
    render_sprites[b] = t;
    int32 d = sprite_depth[a];
    sprite_depth[a] = sprite_depth[b];
    sprite_depth[b] = d;
    int32 x = sprite_screen_x[a];
    sprite_screen_x[a] = sprite_screen_x[b];
    sprite_screen_x[b] = x;
}

void spritecopy(int to, int from) {
    render_sprites[to] = render_sprites[from];
    sprite_depth[to] = sprite_depth[from];
    sprite_screen_x[to] = sprite_screen_x[from];
}

// Height used to order sprites at equal depth: nearer the eye is drawn later.
int64 heightkey(const Sprite& s) {
    if ((s.flags & SPR_ORIENT_MASK) == SPR_FLOOR) return s.z;
    const int t = validtile(s.tile);
    const int64 yoff = tileyoffset(t) + s.offset_y;
    // Half the sprite's height in z units: a tile 64 high with repeat_y 64 gives 64 * 64 * 2 =
    // 8192. Subtracting it moves the key of an uncentred sprite from its base to its middle.
    const int64 half = (int64)tile_height[t] * s.repeat_y * 2;
    int64 key = s.z - yoff * s.repeat_y * 4;
    if (!(s.flags & SPR_CENTERED)) key -= half;
    int64 dz = key - cam_z;
    // When the eye is level with some part of the sprite, its distance counts as zero.
    if ((dz < 0 ? -dz : dz) < half) key = cam_z;
    return key;
}

// The masked wall test: the sprite's position strictly behind the wall's line.
bool behindwall(int wall, int32 x, int32 y) {
    return !wallfront(wall, x, y);
}

} // namespace

void spritesort() {
    // Runs backwards because dropping a sprite copies the last entry into its place, and that
    // entry has already been projected.
    for (int i = num_render_sprites - 1; i >= 0; i--) {
        const Sprite& s = render_sprites[i];
        const int64 dx = (int64)s.x - cam_x, dy = (int64)s.y - cam_y;
        const int64 depth = (dx * cam_cos_range + dy * cam_sin_range) >> 6;
        const int64 lateral = (dy * cam_cos - dx * cam_sin) >> 6;
        sprite_depth[i] = (int32)(depth > 0x7fffffff    ? 0x7fffffff
                                  : depth < -0x7fffffff ? -0x7fffffff
                                                        : depth);
        if (depth > 1024) {
            // A lateral of 0 lands mid-view: with view_width 320 the result is 320 * 128 = 40960,
            // and 40960 >> 8 is column 160. The wide type keeps the product from overflowing
            // before the division.
            int64 sx = (int64)(((__int128)(lateral + depth) * view_width * 128) / depth);
            sprite_screen_x[i] = (int32)(sx > 0x7fffffff ? 0x7fffffff : sx < -0x7fffffff ? -0x7fffffff : sx);
        } else {
            // At this depth no division is made; the sign of lateral picks an extreme left or
            // right value. Face sprites are dropped, the others stay in the list.
            sprite_screen_x[i] = lateral < 0 ? -0x7fffffff : 0x7fffffff;
            if ((s.flags & SPR_ORIENT_MASK) == SPR_FACE) {
                num_render_sprites--;
                if (i != num_render_sprites) spritecopy(i, num_render_sprites);
            }
        }
    }
    const int n = num_render_sprites;
    // Shell sort into ascending depth, so the farthest sprite ends up last; 10 sprites start with
    // a gap of 7, then 3, then 1.
    int gap = 1;
    while (gap * 2 + 1 < n) gap = gap * 2 + 1;
    for (; gap > 0; gap >>= 1)
        for (int i = gap; i < n; i++)
            for (int j = i - gap; j >= 0 && sprite_depth[j + gap] < sprite_depth[j]; j -= gap)
                spriteswap(j, j + gap);

    static int64 key[RENDER_SPRITE_LIMIT];
    for (int a = 0; a < n;) {
        int b = a + 1;
        while (b < n && sprite_depth[b] == sprite_depth[a]) b++;
        if (b - a >= 2) {
            for (int i = a; i < b; i++) {
                // Distance from eye level, either way. The smallest goes first in the run and is
                // therefore drawn last, unless status, sorted afterwards, decides otherwise.
                int64 k = heightkey(render_sprites[i]) - cam_z;
                key[i] = k < 0 ? -k : k;
            }
            for (int i = a; i < b - 1; i++)
                for (int j = i + 1; j < b; j++)
                    if (key[j] < key[i]) {
                        spriteswap(i, j);
                        int64 t = key[i];
                        key[i] = key[j];
                        key[j] = t;
                    }
            // Stable, so that sprites of one status keep their height order.
            for (int i = a + 1; i < b; i++)
                for (int j = i; j > a && render_sprites[j].status < render_sprites[j - 1].status; j--)
                    spriteswap(j, j - 1);
        }
        a = b;
    }
}

void rendermasks() {
    const auto opaquefirst = renderslot(&Renderer::opaquefirst);
    const auto sprite = renderslot(&Renderer::drawsprite);
    const auto masked = renderslot(&Renderer::drawmaskedwall);
    auto drawsprite = [sprite](int i) {
        // A renderer without this slot draws nothing, but the counts still fall and the loops end.
        if (sprite) sprite(i);
    };
    auto drawmasked = [masked](int m) {
        if (masked) masked(m);
    };
    spritesort();
    framelock();
    if (opaquefirst) opaquefirst();
    while (num_render_sprites > 0) {
        if (num_masked_walls <= 0) {
            while (num_render_sprites > 0) drawsprite(--num_render_sprites);
            break;
        }
        const int m = masked_walls[num_masked_walls - 1];
        const int wall = vw_wall[m];
        const int last = num_render_sprites - 1;
        // The farthest sprite is behind this wall, so it can be drawn at once whatever its
        // columns; the same wall is then tested against the next sprite.
        if (behindwall(wall, render_sprites[last].x, render_sprites[last].y)) {
            drawsprite(last);
            num_render_sprites--;
            continue;
        }
        // Everything behind the wall in its columns goes first, farthest first.
        int kept = 0;
        static bool drawn[RENDER_SPRITE_LIMIT];
        for (int i = num_render_sprites - 1; i >= 0; i--) {
            // Drops the 8 fraction bits of the screen position to compare whole columns.
            const int32 col = sprite_screen_x[i] >> 8;
            drawn[i] = col >= vw_x1[m] && col <= vw_x2[m] &&
                       behindwall(wall, render_sprites[i].x, render_sprites[i].y);
            if (drawn[i]) drawsprite(i);
        }
        // Closes the gaps without changing the order, which the next round relies on to find the
        // farthest sprite last. kept never passes i, so no unread entry is overwritten.
        for (int i = 0; i < num_render_sprites; i++)
            if (!drawn[i]) {
                if (kept != i) spritecopy(kept, i);
                kept++;
            }
        num_render_sprites = kept;
        // Sprites kept in the list are drawn after this wall and so appear over it.
        drawmasked(num_masked_walls - 1);
        num_masked_walls--;
    }
    // Walls that remain once the sprites have run out still have to be drawn, from the end of the
    // list as before.
    while (num_masked_walls > 0) {
        drawmasked(num_masked_walls - 1);
        num_masked_walls--;
    }
    frameunlock();
}
