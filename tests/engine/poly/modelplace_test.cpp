// Where models stand: a model's points reach the same eye coordinates as world polygons through
// every camera (pitch, roll, mirror), a sprite's model is turned, sized, flipped and centred as
// the sprite asks, the flips and the mirror turn its winding over, and HUD models stand where
// their screen sprite and entry put them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/poly/modeldraw.h"
#include "engine/poly/poly.h"
#include "engine/poly/scene.h"
#include "engine/render/render.h"
#include "engine/resource/tiles.h"
#include "engine/world/tables.h"
#include "tests/common/tables.h"

namespace {

struct Camera {
    const char* name;
    double pitch_sin, roll, xscale;
};

void camera(const Camera& c) {
    worldtables();
    cam_x = 3000, cam_y = -2000, cam_z = -8192, cam_angle = 300;
    cam_cos = sine_table[(cam_angle + 512) & 2047], cam_sin = sine_table[cam_angle & 2047];
    poly_camera.cos = cam_cos / 16384.0, poly_camera.sin = cam_sin / 16384.0;
    poly_camera.range = 1.2, poly_camera.s = 1.7, poly_camera.k = 0.003;
    poly_view = PolyView{320,
                         240,
                         c.pitch_sin,
                         std::sqrt(1 - c.pitch_sin * c.pitch_sin),
                         std::cos(c.roll),
                         std::sin(c.roll),
                         1.0 / (320 * 1024)};
    poly_xscale = c.xscale;
}

void apply(const ModelMatrix& m, const double p[3], double out[3]) {
    for (int i = 0; i < 3; i++) out[i] = m.m[i][0] * p[0] + m.m[i][1] * p[1] + m.m[i][2] * p[2] + m.m[i][3];
}

// The eye coordinates the polygon path sends for a world point: its untilted screen point and
// reciprocal depth, turned by pitch and roll about the eye.
void polygoneye(const double p[3], double out[3]) {
    const ViewPoint v = polyproject(p[0], p[1]);
    const double x = screenx(v), y = screeny(p[2], v.depth), d = poly_camera.k / v.depth;
    const PolyView& w = poly_view;
    const double hw = w.half_width, q = 1 / d, dx = x - hw, dy = y - w.centre_y;
    const double a = w.pitch_cos * dy - w.pitch_sin * hw, depth = w.pitch_sin * dy + w.pitch_cos * hw;
    const double px = w.roll_cos * dx - w.roll_sin * a, py = w.roll_cos * a + w.roll_sin * dx;
    const double xs = (poly_xscale < 0 ? -1.0 : 1.0) / (hw * 1024), ys = 1 / (hw * 1024);
    out[0] = px * xs * q, out[1] = -py * ys * q, out[2] = depth * q / (1024 * hw);
}

Model boxmodel() {
    Model m{};
    m.kind = MODEL_MD2;
    m.scale = 1.5f;
    m.z_offset = 4;
    m.frame_size = MD2_FRAME_HEADER_BYTES;
    m.frames.assign(MD2_FRAME_HEADER_BYTES, 0);
    const float zscale = 0.25f;
    std::memcpy(&m.frames[8], &zscale, 4);
    return m;
}

} // namespace

TEST(ModelPlacement, ModelsShareTheWorldsEyeCoordinates) {
    const Camera cameras[] = {
        {"level", 0, 0, 1}, {"pitched", 0.4, 0, 1}, {"rolled", -0.2, 0.3, 1}, {"mirrored", 0.3, 0.2, -1}};
    const double points[][3] = {{4000, -2000, -8192}, {5200, -900, -3000}, {3500, -2600, -12000}};
    for (const Camera& c : cameras) {
        camera(c);
        const ModelMatrix m = modelworldtoeye();
        for (const auto& p : points) {
            double a[3], b[3];
            apply(m, p, a);
            polygoneye(p, b);
            for (int k = 0; k < 3; k++) EXPECT_NEAR(a[k], b[k], 1e-9 + 1e-9 * std::fabs(b[k])) << c.name << k;
        }
    }
}

TEST(ModelPlacement, SpritesTurnSizeFlipAndCentreTheirModels) {
    worldtables();
    tile_height[500] = 40;
    const Model m = boxmodel();
    struct Case {
        const char* name;
        int16 angle, offset, flags;
        uint8 repeat_x, repeat_y;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 64, 64},
        {"turned", 512, 0, 0, 64, 64},
        {"offset", 300, 212, 0, 64, 64},
        {"narrow and tall", 0, 0, 0, 32, 96},
        {"x flip", 100, 0, SPR_FLIPX, 64, 64},
        {"y flip", 100, 0, SPR_FLIPY, 64, 64},
        {"centred", 0, 0, SPR_CENTERED, 64, 48},
    };
    const double model[][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {3, -7, 20}};
    for (const Case& c : cases) {
        Sprite s{};
        s.x = 1000, s.y = 2000, s.z = -4000;
        s.angle = c.angle, s.flags = c.flags, s.repeat_x = c.repeat_x, s.repeat_y = c.repeat_y;
        s.tile = 500;
        s.owner = 7;
        sprite_extra[7].angle_offset = c.offset;
        const ModelMatrix p = modelplacement(&m, s);
        // The model's x along the sprite's angle, y to its left, z up; one model unit at scale 1
        // and repeat 64 spans 10.24 world units across and 163.84 height units.
        const double t = (c.angle + c.offset) * M_PI / 1024, wx = c.repeat_x * 1.5 / 64,
                     wz = c.repeat_y * 1.5 / 64;
        double oz = s.z;
        if (c.flags & SPR_CENTERED) oz += c.repeat_y * 40 * 2;
        for (const auto& q : model) {
            const double X = q[0] * 0.01, Y = (c.flags & SPR_FLIPX ? -q[1] : q[1]) * 0.01;
            const double z = (c.flags & SPR_FLIPY) ? 255 * 0.25 - q[2] : q[2];
            const double Z = (z + 4) * 0.01;
            const double want[3] = {s.x + 1024 * wx * (X * std::cos(t) + Y * std::sin(t)),
                                    s.y + 1024 * wx * (X * std::sin(t) - Y * std::cos(t)),
                                    oz - 16384 * wz * Z};
            double got[3];
            apply(p, q, got);
            for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], 1e-6) << c.name << " axis " << k;
        }
    }
    sprite_extra[7].angle_offset = 0;
}

TEST(ModelPlacement, FlipsAndTheMirrorTurnTheWindingOver) {
    const Model m = boxmodel();
    auto handed = [&](int16 flags, double xscale) {
        camera({"", 0.2, 0.1, xscale});
        Sprite s{};
        s.x = 4000, s.y = -2000, s.z = -8192, s.repeat_x = s.repeat_y = 64, s.flags = flags, s.owner = -1;
        const ModelMatrix a = modelworldtoeye(), b = modelplacement(&m, s);
        double d = 0;
        // The determinant of the linear part of a b.
        double c[3][3];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                c[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        d = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
            c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
            c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
        return d > 0 ? 1 : -1;
    };
    const int plain = handed(0, 1);
    EXPECT_EQ(handed(SPR_FLIPX, 1), -plain);
    EXPECT_EQ(handed(SPR_FLIPY, 1), -plain);
    EXPECT_EQ(handed(SPR_FLIPX | SPR_FLIPY, 1), plain);
    EXPECT_EQ(handed(0, -1), -plain);
    EXPECT_EQ(handed(SPR_FLIPX, -1), plain);
}

TEST(ModelPlacement, HudModelsStandWhereTheirEntryAndScreenSpritePutThem) {
    worldtables();
    cam_x = 1000, cam_y = 2000, cam_z = -8192, cam_angle = 512;
    cam_cos = sine_table[(cam_angle + 512) & 2047], cam_sin = sine_table[cam_angle & 2047];
    screen_width = 640, screen_height = 480;
    const int tile = 600;
    tile_width[tile] = 64, tile_height[tile] = 32;
    ModelHud& h = model_hud[0][tile];
    const int32 zoom = 65536;

    // Straight ahead at the camera's height, turned by the entry's angle from the view.
    h = ModelHud{0, 0, 1, (int16)(2048 | 100), HUD_NOBOB};
    HudPlacement p = modelhudplacement(160 << 16, 100 << 16, zoom, 0, tile, SS_SCALE320);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 2000 + 1024);
    EXPECT_EQ(p.z, -8192);
    EXPECT_EQ(p.angle, (512 + 100) & 2047);
    EXPECT_DOUBLE_EQ(p.c, 1.0);
    EXPECT_NEAR(p.s, 0.0, 1e-12);
    // Without bobbing the screen sprite's height does not move it.
    const HudPlacement lower = modelhudplacement(160 << 16, 180 << 16, zoom, 0, tile, SS_SCALE320);
    EXPECT_EQ(lower.z, p.z);

    // With bobbing the screen position adds to the offsets: the centre of 320 x 200 adds
    // nothing, its right edge moves the model 1024 units to the right.
    h.flags = 0;
    p = modelhudplacement(160 << 16, 100 << 16, zoom, 0, tile, SS_SCALE320);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 2000 + 1024);
    const HudPlacement right = modelhudplacement(320 << 16, 100 << 16, zoom, 0, tile, SS_SCALE320);
    EXPECT_EQ(right.x, 1000 - 1024); // looking along +y, the right is -x
    EXPECT_EQ(right.y, 2000 + 1024);
    const HudPlacement down = modelhudplacement(160 << 16, 200 << 16, zoom, 0, tile, SS_SCALE320);
    EXPECT_EQ(down.z, (int32)(-8192 + 13107.2));
    // Screen pixels without the 320 x 200 scale: the screen's centre adds nothing.
    p = modelhudplacement(320 << 16, 240 << 16, zoom, 0, tile, 0);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.z, -8192);
    // The vertical flip turns both offsets over (the flipped table holds its entry).
    model_hud[1][tile] = ModelHud{0.5f, 0.25f, 1, 2048, HUD_NOBOB};
    p = modelhudplacement(160 << 16, 100 << 16, zoom, 0, tile, SS_SCALE320 | SS_FLIPY);
    EXPECT_EQ(p.x, 1000 + 512);
    EXPECT_EQ(p.z, (int32)(-8192 - 13107.2 * 0.25));
    // Zoom and angle turn and scale the view the model is drawn with.
    p = modelhudplacement(160 << 16, 100 << 16, 2 * zoom, 512, tile, SS_SCALE320);
    EXPECT_NEAR(p.c, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(p.s, 2.0);
    h = ModelHud{};
    model_hud[1][tile] = ModelHud{};
}
