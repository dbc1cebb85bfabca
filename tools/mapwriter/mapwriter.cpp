// Map writer: polygon sectors with automatic wall linking, sprite placement and the
// little-endian file image of versions 7 and 8.
#include "tools/mapwriter/mapwriter.h"

#include <cstdio>
#include <cstring>

namespace {

// Collects sectors, walls and sprites in the writer's tables and turns them into a map file image.
// Adding a sector orients its loops, appends its walls as one contiguous run and pairs them with
// earlier walls through the shared map of open edges. Point lookups walk those finished walls, so
// sprites and the start position find a sector only if it was added before them.
int64 loopareatwice(const std::vector<MapPoint>& loop) {
    int64 a = 0;
    for (size_t i = 0; i < loop.size(); i++) {
        const MapPoint& p = loop[i];
        const MapPoint& q = loop[(i + 1) % loop.size()];
        // The shoelace sum, whose sign gives the winding: (0,0), (4,0), (4,4), (0,4) gives 32, and
        // the reverse order -32. The products are taken in 64 bits because two int32 coordinates
        // can overflow 32.
        a += (int64)p.x * q.y - (int64)q.x * p.y;
    }
    return a;
}

Wall defaultwall(MapPoint p) {
    Wall w{};
    w.x = p.x;
    w.y = p.y;
    // Placeholder until mapaddsector closes the loop; the two -1 links below stay for a wall with
    // no neighbour.
    w.next_point = -1;
    w.other_wall = -1;
    w.other_sector = -1;
    w.repeat_x = 8;
    w.repeat_y = 8;
    return w;
}

bool pointinwriter(const MapWriter& m, int sect, int32 x, int32 y) {
    const Sector& s = m.sectors[sect];
    // Even-odd test over the outer loop and holes together: a point in a hole crosses both
    // boundaries and ends up outside.
    bool inside = false;
    for (int i = 0; i < s.wall_count; i++) {
        const Wall& a = m.walls[s.first_wall + i];
        const Wall& b = m.walls[a.next_point];
        // An end exactly at height y counts as not above it, so a corner shared by two edges is
        // not counted twice. Horizontal edges are skipped here too.
        if ((a.y > y) == (b.y > y)) continue;
        // x of the edge at height y, compared without division.
        int64 lhs = (int64)(x - a.x) * (b.y - a.y);
        int64 rhs = (int64)(b.x - a.x) * (y - a.y);
        // Multiplying by b.y - a.y flips the comparison when the edge runs towards smaller y. For
        // the edge (4,0) to (4,4) and the point (1,2), lhs is -12 and rhs 0, so the edge lies to
        // the right and toggles the result.
        if ((b.y > a.y) ? lhs < rhs : lhs > rhs) inside = !inside;
    }
    return inside;
}

void put(std::vector<uint8>& out, const void* p, size_t n) {
    // Grown then copied: inserting a raw byte range trips a false overflow warning in g++ 12.
    if (n == 0) return;
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, p, n);
}

} // namespace

int mapaddsector(MapWriter& m, const std::vector<std::vector<MapPoint>>& loops, int32 ceil_z, int32 floor_z) {
    size_t total = 0;
    for (const auto& loop : loops) {
        if (loop.size() < 3) return -1;
        total += loop.size();
    }
    // Wall and sector numbers are stored as int16, hence the limits. Every refusal comes before
    // the first change to m, so -1 leaves the writer as it was.
    if (loops.empty() || m.walls.size() + total > 32767 || m.sectors.size() >= 32767) return -1;

    int sect = (int)m.sectors.size();
    Sector s{};
    s.first_wall = (int16)m.walls.size();
    s.wall_count = (int16)total;
    s.ceil_z = ceil_z;
    s.floor_z = floor_z;
    m.sectors.push_back(s);

    for (size_t l = 0; l < loops.size(); l++) {
        std::vector<MapPoint> loop = loops[l];
        bool outer = l == 0;
        // Inside on the front side: positive doubled area for the outer loop, negative for holes.
        if ((loopareatwice(loop) > 0) != outer) {
            // Reversing the points negates the area and leaves the shape alone.
            for (size_t i = 0, j = loop.size() - 1; i < j; i++, j--) std::swap(loop[i], loop[j]);
        }
        int first = (int)m.walls.size();
        int n = (int)loop.size();
        for (int i = 0; i < n; i++) {
            Wall w = defaultwall(loop[i]);
            // The last wall points back to the loop's first: with first = 4 and n = 4 the links
            // are 5, 6, 7, 4.
            w.next_point = (int16)(first + (i + 1) % n);
            m.walls.push_back(w);
        }
        for (int i = 0; i < n; i++) {
            int wi = first + i;
            const MapPoint& a = loop[i];
            const MapPoint& b = loop[(i + 1) % n];
            // Sectors on either side of an edge run along it in opposite directions, so the wall
            // from (0,0) to (64,0) looks for (64,0) to (0,0). Only exact end points match; a
            // partly overlapping edge stays unlinked.
            auto it = m.open_edges.find({b.x, b.y, a.x, a.y});
            // Walls from first_wall on belong to this sector, which must not be linked to itself.
            if (it != m.open_edges.end() && it->second < m.sectors[sect].first_wall) {
                int o = it->second;
                m.walls[wi].other_wall = (int16)o;
                m.walls[o].other_wall = (int16)wi;
                m.walls[o].other_sector = (int16)sect;
                for (size_t k = 0; k < m.sectors.size(); k++) {
                    const Sector& os = m.sectors[k];
                    if (o >= os.first_wall && o < os.first_wall + os.wall_count) {
                        m.walls[wi].other_sector = (int16)k;
                        break;
                    }
                }
                // A paired edge leaves the map, so a further sector along it cannot take over the
                // link.
                m.open_edges.erase(it);
            } else {
                m.open_edges[{a.x, a.y, b.x, b.y}] = wi;
            }
        }
    }
    return sect;
}

int mapaddsector(MapWriter& m, const std::vector<MapPoint>& outer, int32 ceil_z, int32 floor_z) {
    return mapaddsector(m, std::vector<std::vector<MapPoint>>{outer}, ceil_z, floor_z);
}

int mapfindsector(const MapWriter& m, int32 x, int32 y) {
    for (int i = (int)m.sectors.size() - 1; i >= 0; i--)
        if (pointinwriter(m, i, x, y)) return i;
    return -1;
}

int mapaddsprite(MapWriter& m, int32 x, int32 y, int16 tile) {
    int sect = mapfindsector(m, x, y);
    if (sect < 0 || m.sprites.size() >= 32767) return -1;
    Sprite s{};
    s.x = x;
    s.y = y;
    s.z = m.sectors[sect].floor_z;
    s.tile = tile;
    s.clip_radius = 32;
    s.repeat_x = 64;
    s.repeat_y = 64;
    s.sector = (int16)sect;
    s.status = 0;
    s.owner = -1;
    m.sprites.push_back(s);
    return (int)m.sprites.size() - 1;
}

void mapsetstart(MapWriter& m, int32 x, int32 y, int32 z, int16 angle) {
    m.start_x = x;
    m.start_y = y;
    m.start_z = z;
    m.start_angle = angle;
    m.start_sector = (int16)mapfindsector(m, x, y);
}

std::vector<uint8> mapbytes(const MapWriter& m, int version) {
    std::vector<uint8> out;
    // Even an empty map yields 26 bytes of header and counts, so an empty result can only mean
    // refusal.
    if (m.sectors.size() > 32767 || m.walls.size() > 32767 || m.sprites.size() > 32767) return out;
    int32 v = version;
    put(out, &v, 4);
    put(out, &m.start_x, 4);
    put(out, &m.start_y, 4);
    put(out, &m.start_z, 4);
    put(out, &m.start_angle, 2);
    put(out, &m.start_sector, 2);
    int16 n = (int16)m.sectors.size();
    put(out, &n, 2);
    // Records are copied as they lie in memory, so the structs' layout is the file's layout. The
    // version changes only the first field.
    put(out, m.sectors.data(), m.sectors.size() * sizeof(Sector));
    n = (int16)m.walls.size();
    put(out, &n, 2);
    put(out, m.walls.data(), m.walls.size() * sizeof(Wall));
    n = (int16)m.sprites.size();
    put(out, &n, 2);
    put(out, m.sprites.data(), m.sprites.size() * sizeof(Sprite));
    return out;
}

int mapwrite(const MapWriter& m, const std::string& path, int version) {
    std::vector<uint8> bytes = mapbytes(m, version);
    if (bytes.empty()) return -1;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return -1;
    size_t done = std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing flushes buffered data, so a full disk may show up only here.
    int closed = std::fclose(f);
    return (done == bytes.size() && closed == 0) ? 0 : -1;
}
