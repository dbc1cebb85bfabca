// The per-frame projection constants of the polygonal renderer and the view roll.
#include <algorithm>
#include <cmath>

#include "engine/poly/poly.h"

PolyView poly_view;
PolyMapping poly_mapping;
PolySurface poly_surface;
PolyTarget poly_target;
double poly_xscale;
double poly_roll;

void polyroll(int32 angle) {
    poly_roll = angle == 0 ? 0.0 : angle * 0.0030679615757712823;
}

void polyviewcompute(int32 view_width, int32 view_height, int32 horizon_row, bool mirror) {
    PolyView& v = poly_view;
    v.half_width = (double)(view_width >> 1);
    v.centre_y = (double)(view_height >> 1);
    const double h = v.centre_y - horizon_row;
    const double len = std::sqrt(v.half_width * v.half_width + h * h);
    v.pitch_sin = len > 0 ? h / len : 0.0;
    v.pitch_cos = std::sqrt(1.0 - v.pitch_sin * v.pitch_sin);
    v.roll_cos = std::cos(poly_roll);
    v.roll_sin = std::sin(poly_roll);
    if (std::fabs(v.roll_sin) < 0.001) {
        v.roll_sin = 0.0;
        v.roll_cos = v.roll_cos > 0 ? 1.0 : -1.0;
    }
    if (mirror) v.roll_sin = -v.roll_sin;
    // Looking so far up or down that an edge of the view would pass the zenith or the nadir
    // cannot be drawn (those rays look back behind the viewer): the pitch stops short of that.
    if (v.pitch_sin != 0) {
        const double sign = v.pitch_sin > 0 ? 1 : -1;
        double reach = 0;
        for (double a : {-1 - v.half_width, view_width + 2 - v.half_width})
            for (double b : {-1 - v.centre_y, view_height + 2 - v.centre_y})
                reach = std::max(reach, sign * (b * v.roll_cos - a * v.roll_sin));
        const double r = std::sqrt(v.half_width * v.half_width + reach * reach);
        if (reach > 0 && r > 2) {
            const double limit = std::acos(2 / r) - std::atan2(reach, v.half_width);
            if (std::asin(std::fabs(v.pitch_sin)) > limit) {
                v.pitch_sin = sign * std::sin(std::max(limit, 0.0));
                v.pitch_cos = std::cos(std::max(limit, 0.0));
            }
        }
    }
    // A one-pixel view has no half width; its scale stays positive so that the mirror sign shows.
    v.vertex_scale = 1.0 / ((v.half_width > 0 ? v.half_width : 0.5) * 1024.0);
    poly_xscale = mirror ? -v.vertex_scale : v.vertex_scale;
}
