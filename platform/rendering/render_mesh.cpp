// Primitive meshes in the sizes designers expect (a unit box, a sphere of diameter 1, a capsule
// and a cylinder two units tall, a 10 x 10 floor plane, a unit quad facing -z) and a small OBJ
// reader for simple meshes made outside the engine.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/rendering/rendering.h"

namespace rs {
namespace {

// Fills MeshData with triangle lists, from a primitive's name or an OBJ file, for
// RenderSystem::mesh to cache. The primitives come from three generators that append to the same
// arrays: quad for flat faces, lathe for bodies of revolution and cap for round ends. Each notes
// the vertex count before it starts and offsets its indices by it, so parts can be added one after
// another. Both entry points call finishBounds last, because the bounding sphere used for culling
// needs the finished vertices.
constexpr float kPi = 3.14159265358979f;

void addVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
}

// c is the centre and u and v are half edges, so the plane's 5 gives 10 units. Four vertices per
// quad let neighbouring faces keep different normals along a shared edge.
void quad(MeshData& m, Vec3 c, Vec3 u, Vec3 v, Vec3 n) {
    auto base = static_cast<uint32_t>(m.positions.size());
    addVertex(m, c - u - v, n, {0, 0});
    addVertex(m, c + u - v, n, {1, 0});
    addVertex(m, c + u + v, n, {1, 1});
    addVertex(m, c - u + v, n, {0, 1});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

void box(MeshData& m) {
    const float h = 0.5f;
    quad(m, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
    quad(m, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
    quad(m, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
    quad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
    quad(m, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
    quad(m, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
}

// A surface of revolution about y: rings from the bottom to the top, each a radius, a height
// and a normal's (radial, y) pair.
struct Ring {
    float radius, y, nr, ny;
};
// Rings must come bottom to top, and at least two are needed because v divides by rings.size() -
// 1. Each ring gets sides + 1 vertices: the last repeats the first position but has u = 1 instead
// of 0, so the texture does not run backwards across the seam.
void lathe(MeshData& m, const std::vector<Ring>& rings, int sides) {
    auto base = static_cast<uint32_t>(m.positions.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        for (int s = 0; s <= sides; ++s) {
            float a = static_cast<float>(s) / static_cast<float>(sides) * 2 * kPi;
            float cx = std::cos(a), cz = std::sin(a);
            const Ring& g = rings[r];
            addVertex(m, {cx * g.radius, g.y, cz * g.radius},
                      glm::normalize(Vec3(cx * g.nr, g.ny, cz * g.nr) + Vec3(0, 1e-9f, 0)),
                      {static_cast<float>(s) / static_cast<float>(sides),
                       static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
        }
    }
    auto stride = static_cast<uint32_t>(sides + 1);
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) {
            // c and d sit directly above a and b. With 24 sides and base 0, a = 3 gives b = 4, c =
            // 28 and d = 29.
            uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
            for (uint32_t i : {a, c, b, b, c, d}) m.indices.push_back(i);
        }
}

// A fan around a centre vertex. It has its own rim instead of sharing the lathe's, since the
// normals point along y here and outwards there.
void cap(MeshData& m, float y, float radius, float ny, int sides) {
    auto centre = static_cast<uint32_t>(m.positions.size());
    addVertex(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
    for (int s = 0; s <= sides; ++s) {
        float a = static_cast<float>(s) / static_cast<float>(sides) * 2 * kPi;
        addVertex(m, {std::cos(a) * radius, y, std::sin(a) * radius}, {0, ny, 0},
                  {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        // Angles grow the same way at both ends, so the corner order swaps with the sign of ny to
        // wind both caps alike as seen from outside.
        if (ny > 0) {
            for (uint32_t i : {centre, b, a}) m.indices.push_back(i);
        } else {
            for (uint32_t i : {centre, a, b}) m.indices.push_back(i);
        }
    }
}

// Both halves run upwards, as lathe expects: the bottom from -90 degrees to 0, the top from 0 to
// 90. steps must be at least 1 and gives steps + 1 rings.
std::vector<Ring> hemisphere(float centreY, float radius, bool top, int steps) {
    std::vector<Ring> rings;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float a = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
        rings.push_back({radius * std::cos(a), centreY + radius * std::sin(a), std::cos(a), std::sin(a)});
    }
    return rings;
}

// The centre is the middle of the bounding box, but the radius reaches only to the farthest
// vertex: 0.5 for the sphere, where the box's half diagonal would be 0.866.
void finishBounds(MeshData& m) {
    if (m.positions.empty()) return;
    Vec3 lo = m.positions.front(), hi = lo;
    for (const Vec3& p : m.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    m.boundsCenter = (lo + hi) * 0.5f;
    float r = 0;
    for (const Vec3& p : m.positions) r = std::max(r, glm::distance(p, m.boundsCenter));
    m.boundsRadius = r;
}

}  // namespace

// An unknown name returns false with m emptied, which makes RenderSystem::mesh try an OBJ file.
bool buildPrimitiveMesh(const std::string& name, MeshData& m) {
    m = MeshData{};
    const int sides = 24;
    if (name == "Box" || name == "Cube") {
        box(m);
    } else if (name == "Sphere") {
        std::vector<Ring> top = hemisphere(0, 0.5f, true, 8);
        // Both halves contain the equator; dropping one copy leaves 17 rings and no band of zero
        // height.
        top.erase(top.begin());
        std::vector<Ring> all = hemisphere(0, 0.5f, false, 8);
        all.insert(all.end(), top.begin(), top.end());
        lathe(m, all, sides);
    } else if (name == "Capsule") {
        // Both equators, at y = -0.5 and y = 0.5, are kept: the band lathe puts between them is
        // the straight wall.
        std::vector<Ring> all = hemisphere(-0.5f, 0.5f, false, 6);
        std::vector<Ring> top = hemisphere(0.5f, 0.5f, true, 6);
        all.insert(all.end(), top.begin(), top.end());
        lathe(m, all, sides);
    } else if (name == "Cylinder") {
        lathe(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, sides);
        cap(m, 1, 0.5f, 1, sides);
        cap(m, -1, 0.5f, -1, sides);
    } else if (name == "Plane") {
        quad(m, {0, 0, 0}, {5, 0, 0}, {0, 0, -5}, {0, 1, 0});
        for (Vec2& uv : m.uvs) uv *= 10.0f;
    } else if (name == "Quad") {
        quad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    } else {
        return false;
    }
    finishBounds(m);
    return true;
}

// Every face corner becomes a vertex of its own, even when the file reuses an index. out is
// written only after the whole file has been read, so a failure leaves it as it was.
bool loadObjMesh(const std::string& path, MeshData& out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = path + ": cannot open";
        return false;
    }
    std::vector<Vec3> v, vn;
    std::vector<Vec2> vt;
    MeshData m;
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream s(line);
        std::string tag;
        if (!(s >> tag) || tag[0] == '#') continue;
        if (tag == "v") {
            Vec3 p;
            if (!(s >> p.x >> p.y >> p.z)) return fail("bad vertex");
            v.push_back(p);
        } else if (tag == "vn") {
            Vec3 n;
            if (!(s >> n.x >> n.y >> n.z)) return fail("bad normal");
            vn.push_back(n);
        } else if (tag == "vt") {
            Vec2 t;
            if (!(s >> t.x >> t.y)) return fail("bad texture coordinate");
            vt.push_back(t);
        } else if (tag == "f") {
            std::vector<uint32_t> poly;
            std::string corner;
            while (s >> corner) {
                // 0 stands for a missing part, as OBJ indices start at 1: "7//3" gives {7, 0, 3}.
                int idx[3] = {0, 0, 0};
                size_t start = 0;
                for (int k = 0; k < 3 && start <= corner.size(); ++k) {
                    size_t slash = corner.find('/', start);
                    std::string part =
                        corner.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                    if (!part.empty()) {
                        try {
                            idx[k] = std::stoi(part);
                        } catch (...) {
                            return fail("bad face index \"" + corner + "\"");
                        }
                    }
                    if (slash == std::string::npos) break;
                    start = slash + 1;
                }
                // Positive indices count from 1 and negative ones back from the latest entry: with
                // 8 positions read so far, 3 becomes 2 and -1 becomes 7. A missing index becomes
                // 8, one past the end, so the check below rejects a corner without a position.
                auto resolve = [](int i, size_t n) -> long {
                    return i > 0 ? i - 1 : static_cast<long>(n) + i;
                };
                long pi = resolve(idx[0], v.size()), ti = resolve(idx[1], vt.size()),
                     ni = resolve(idx[2], vn.size());
                if (pi < 0 || pi >= static_cast<long>(v.size())) return fail("face index out of range");
                // A bad normal or uv index is no error, unlike a bad position: it falls back to
                // zero.
                Vec3 n = idx[2] && ni >= 0 && ni < static_cast<long>(vn.size()) ? vn[static_cast<size_t>(ni)]
                                                                                : Vec3(0);
                Vec2 t = idx[1] && ti >= 0 && ti < static_cast<long>(vt.size()) ? vt[static_cast<size_t>(ti)]
                                                                                : Vec2(0);
                poly.push_back(static_cast<uint32_t>(m.positions.size()));
                addVertex(m, v[static_cast<size_t>(pi)], n, t);
            }
            if (poly.size() < 3) return fail("a face needs three corners");
            // Splits the polygon into a fan from its first corner: corners 0 1 2 3 give 0 1 2 and
            // 0 2 3.
            for (size_t i = 1; i + 1 < poly.size(); ++i) {
                uint32_t a = poly[0], b = poly[i], c = poly[i + 1];
                m.indices.insert(m.indices.end(), {a, b, c});
                // Faces without normals get the flat one.
                Vec3 flat = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
                float len = glm::length(flat);
                // A triangle without area has no direction to normalise; its corners stay zero,
                // and a later triangle of the fan may still fill them.
                if (len > 0)
                    for (uint32_t k : {a, b, c})
                        if (m.normals[k] == Vec3(0)) m.normals[k] = flat / len;
            }
        }
    }
    if (m.indices.empty()) return fail("no faces");
    finishBounds(m);
    out = std::move(m);
    return true;
}

}  // namespace rs
