// Writes the demo's item bodies as OGRE XML (OgreXMLConverter turns them into .mesh and
// .skeleton) and their inventory icons as DDS pictures:
//
//   ruvo_items_gen <mesh work folder> <icon folder>
//
// key.mesh / key.skeleton    a bow and a shaft with a bit; "open" turns the bit a quarter turn
// door.mesh / door.skeleton  a frame and a leaf; "open" swings the leaf a quarter turn
// icon_items_<item>.dds      64x64 pictures, 32-bit with alpha: key, door, candle, letter, coins
//                            (chapter 1), lantern, barrel, flint, tinder, tinderbox (chapter 2)
// blob01.tga                 the blob shadow's texture (in the icon folder)
//
// Units are centimetres, y up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

struct st_Vertex {
    double x, y, z, nx, ny, nz;
    int bone;
};

struct st_Geometry {
    std::vector<st_Vertex> vertices;
    std::vector<int> indices;
};

// An axis-aligned box with flat normals, every vertex bound to one bone.
void AddBox(st_Geometry& g, double cx, double cy, double cz, double sx, double sy, double sz, int bone)
{
    const double h[3] = {sx / 2, sy / 2, sz / 2};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int base = static_cast<int>(g.vertices.size());
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const double su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                double p[3], n[3] = {0, 0, 0};
                p[axis] = sign * h[axis];
                p[u] = su[k] * h[u] * sign;
                p[v] = sv[k] * h[v];
                n[axis] = sign;
                g.vertices.push_back({cx + p[0], cy + p[1], cz + p[2], n[0], n[1], n[2], bone});
            }
            for (int t : {0, 1, 2, 0, 2, 3})
                g.indices.push_back(base + t);
        }
}

bool WriteMesh(const std::string& path, const st_Geometry& g, const std::string& material,
               const std::string& skeleton)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "<mesh>\n  <submeshes>\n    <submesh material=\"%s\" usesharedvertices=\"false\" use32bitindexes=\"false\" operationtype=\"triangle_list\">\n", material.c_str());
    std::fprintf(f, "      <faces count=\"%zu\">\n", g.indices.size() / 3);
    for (size_t i = 0; i < g.indices.size(); i += 3)
        std::fprintf(f, "        <face v1=\"%d\" v2=\"%d\" v3=\"%d\"/>\n", g.indices[i], g.indices[i + 1], g.indices[i + 2]);
    std::fprintf(f, "      </faces>\n      <geometry vertexcount=\"%zu\">\n        <vertexbuffer positions=\"true\" normals=\"true\">\n", g.vertices.size());
    for (const st_Vertex& v : g.vertices)
        std::fprintf(f, "          <vertex><position x=\"%g\" y=\"%g\" z=\"%g\"/><normal x=\"%g\" y=\"%g\" z=\"%g\"/></vertex>\n",
                     v.x, v.y, v.z, v.nx, v.ny, v.nz);
    std::fprintf(f, "        </vertexbuffer>\n      </geometry>\n      <boneassignments>\n");
    for (size_t i = 0; i < g.vertices.size(); ++i)
        std::fprintf(f, "        <vertexboneassignment vertexindex=\"%zu\" boneindex=\"%d\" weight=\"1\"/>\n", i, g.vertices[i].bone);
    std::fprintf(f, "      </boneassignments>\n    </submesh>\n  </submeshes>\n  <skeletonlink name=\"%s\"/>\n</mesh>\n",
                 skeleton.c_str());
    return std::fclose(f) == 0;
}

// Two bones: "root" and a child at the given place that "open" turns a quarter turn about the axis.
bool WriteSkeleton(const std::string& path, const std::string& child, double px, double py, double pz, double ax,
                   double ay, double az)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "<skeleton>\n  <bones>\n");
    std::fprintf(f, "    <bone id=\"0\" name=\"root\"><position x=\"0\" y=\"0\" z=\"0\"/><rotation angle=\"0\"><axis x=\"1\" y=\"0\" z=\"0\"/></rotation></bone>\n");
    std::fprintf(f, "    <bone id=\"1\" name=\"%s\"><position x=\"%g\" y=\"%g\" z=\"%g\"/><rotation angle=\"0\"><axis x=\"1\" y=\"0\" z=\"0\"/></rotation></bone>\n",
                 child.c_str(), px, py, pz);
    std::fprintf(f, "  </bones>\n  <bonehierarchy>\n    <boneparent bone=\"%s\" parent=\"root\"/>\n  </bonehierarchy>\n", child.c_str());
    std::fprintf(f, "  <animations>\n    <animation name=\"open\" length=\"1\">\n      <tracks>\n        <track bone=\"%s\">\n          <keyframes>\n", child.c_str());
    for (int k = 0; k <= 4; ++k)
        std::fprintf(f, "            <keyframe time=\"%g\"><translate x=\"0\" y=\"0\" z=\"0\"/><rotate angle=\"%.9g\"><axis x=\"%g\" y=\"%g\" z=\"%g\"/></rotate></keyframe>\n",
                     k * 0.25, k * kPi / 8, ax, ay, az);
    std::fprintf(f, "          </keyframes>\n        </track>\n      </tracks>\n    </animation>\n  </animations>\n</skeleton>\n");
    return std::fclose(f) == 0;
}

// A 64x64 uncompressed DDS picture (A8R8G8B8); shape(x, y) gives the colour as 0xAARRGGBB.
template <class F>
bool WriteIcon(const std::string& path, F shape)
{
    const uint32_t size = 64;
    uint32_t header[31] = {};
    header[0] = 124;                      // header size
    header[1] = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8;  // caps, height, width, pixel format, pitch
    header[2] = size;
    header[3] = size;
    header[4] = size * 4;                 // pitch
    header[18] = 32;                      // pixel format size
    header[19] = 0x1 | 0x40;              // alpha pixels, RGB
    header[21] = 32;                      // bits per pixel
    header[22] = 0x00ff0000;
    header[23] = 0x0000ff00;
    header[24] = 0x000000ff;
    header[25] = 0xff000000;
    header[26] = 0x1000;                  // texture
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite("DDS ", 1, 4, f);
    std::fwrite(header, 4, 31, f);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t c = shape(static_cast<int>(x), static_cast<int>(y));
            const unsigned char bgra[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                                           static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
            std::fwrite(bgra, 1, 4, f);
        }
    return std::fclose(f) == 0;
}

// A 64x64 uncompressed 32-bit TGA: the blob shadow, dark in the middle and white at the
// rim (the shadow's material multiplies what lies under it).
bool WriteBlobTga(const std::string& path)
{
    const int size = 64;
    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = size;
    header[14] = size;
    header[16] = 32;
    header[17] = 8;  // alpha bits
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(header, 1, sizeof(header), f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
            const double r = std::min(1.0, std::sqrt(dx * dx + dy * dy));
            const unsigned char v = static_cast<unsigned char>(255 * (0.35 + 0.65 * r * r));
            const unsigned char bgra[4] = {v, v, v, 255};
            std::fwrite(bgra, 1, 4, f);
        }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <mesh work folder> <icon folder>\n", argv[0]);
        return 2;
    }
    const std::string work = std::string(argv[1]) + "/";
    const std::string icons = std::string(argv[2]) + "/";

    st_Geometry key;
    AddBox(key, 0, 0, 0, 4, 4, 1, 0);     // bow
    AddBox(key, 0, 6, 0, 1, 8, 1, 0);     // shaft
    AddBox(key, 1.5, 9, 0, 2, 1.5, 1, 1); // bit, turned by "open"
    st_Geometry door;
    AddBox(door, -52, 105, 0, 6, 210, 10, 0);  // frame posts and lintel
    AddBox(door, 52, 105, 0, 6, 210, 10, 0);
    AddBox(door, 0, 213, 0, 110, 6, 10, 0);
    AddBox(door, 0, 102, 0, 96, 204, 4, 1);    // leaf, hinged on the left post
    bool ok = WriteMesh(work + "key.mesh.xml", key, "item_key", "key.skeleton") &&
              WriteSkeleton(work + "key.skeleton.xml", "bit", 0, 9, 0, 0, 1, 0) &&
              WriteMesh(work + "door.mesh.xml", door, "item_door", "door.skeleton") &&
              WriteSkeleton(work + "door.skeleton.xml", "leaf", -48, 0, 0, 0, 1, 0);

    auto inside = [](int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    ok = ok && WriteIcon(icons + "icon_items_key.dds", [&](int x, int y) -> uint32_t {
        const int dx = x - 20, dy = y - 32;
        const bool bow = dx * dx + dy * dy < 100 && dx * dx + dy * dy > 25;
        const bool shaft = inside(x, y, 29, 30, 56, 34) || inside(x, y, 48, 34, 52, 42);
        return bow || shaft ? 0xffd8b040u : 0u;
    });
    ok = ok && WriteIcon(icons + "icon_items_door.dds", [&](int x, int y) -> uint32_t {
        if (!inside(x, y, 16, 6, 48, 60))
            return 0u;
        return inside(x, y, 40, 32, 44, 36) ? 0xffe0d060u : 0xff70502cu;
    });
    ok = ok && WriteIcon(icons + "icon_items_candle.dds", [&](int x, int y) -> uint32_t {
        const int dx = x - 32, dy = y - 14;
        if (dx * dx * 4 + dy * dy < 64)
            return 0xffffc030u;
        return inside(x, y, 26, 22, 38, 60) ? 0xfff0ece0u : 0u;
    });
    ok = ok && WriteIcon(icons + "icon_items_letter.dds", [&](int x, int y) -> uint32_t {
        if (!inside(x, y, 10, 18, 54, 46))
            return 0u;
        // The flap's edges and a red seal on the paper.
        const int dx = x - 32, dy = y - 34;
        if (dx * dx + dy * dy < 20)
            return 0xffb02020u;
        const bool fold = std::abs((x - 10) - 2 * (y - 18) * 22 / 28) < 2 || std::abs((53 - x) - 2 * (y - 18) * 22 / 28) < 2;
        return fold && y < 34 ? 0xff9a8a6au : 0xfff2e8cfu;
    });
    ok = ok && WriteIcon(icons + "icon_items_coins.dds", [&](int x, int y) -> uint32_t {
        // Three coins, the top one with a rim.
        const int centres[3][2] = {{24, 40}, {40, 42}, {32, 28}};
        for (int k = 2; k >= 0; --k) {
            const int dx = x - centres[k][0], dy = y - centres[k][1];
            const int d = dx * dx + dy * dy;
            if (d < 121)
                return d > 81 ? 0xffa07818u : 0xffe8c040u;
        }
        return 0u;
    });
    ok = ok && WriteIcon(icons + "icon_items_lantern.dds", [&](int x, int y) -> uint32_t {
        const int dx = x - 32, dy = y - 10;
        if (dx * dx + dy * dy < 36 && dx * dx + dy * dy > 12)
            return 0xff505050u;  // the handle's ring
        if (inside(x, y, 22, 16, 42, 20) || inside(x, y, 20, 52, 44, 58))
            return 0xff404040u;  // cap and foot
        if (inside(x, y, 22, 20, 42, 52))
            return inside(x, y, 29, 30, 35, 44) ? 0xffffd060u : 0xc0c8d0d8u;  // flame behind glass
        return 0u;
    });
    ok = ok && WriteIcon(icons + "icon_items_barrel.dds", [&](int x, int y) -> uint32_t {
        // Staves bulge in the middle; two iron hoops.
        const double bulge = 16 + 4 * std::sin((y - 8) / 48.0 * kPi);
        if (y < 8 || y >= 56 || std::fabs(x - 31.5) > bulge)
            return 0u;
        if ((y >= 16 && y < 20) || (y >= 44 && y < 48))
            return 0xff383838u;
        return (x / 6) % 2 ? 0xff8a5a2cu : 0xff7a4e24u;
    });
    // The cellar's fire makings: a grey flint, a tuft of straw tinder, and the two in a tin box.
    auto flint = [&](int x, int y, int cx, int cy) -> uint32_t {
        const int dx = x - cx, dy = y - cy;
        if (dx * dx * 2 + dy * dy * 3 >= 600)
            return 0u;
        return (dx + dy) % 7 == 0 ? 0xff9aa0a8u : 0xff60666eu;
    };
    auto tinder = [&](int x, int y, int cx, int cy) -> uint32_t {
        const int dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy * 3 >= 300)
            return 0u;
        return (x + 2 * y) % 5 < 2 ? 0xffa88a3cu : 0xffe0c878u;
    };
    ok = ok && WriteIcon(icons + "icon_items_flint.dds", [&](int x, int y) -> uint32_t { return flint(x, y, 32, 34); });
    ok = ok && WriteIcon(icons + "icon_items_tinder.dds", [&](int x, int y) -> uint32_t { return tinder(x, y, 32, 34); });
    ok = ok && WriteIcon(icons + "icon_items_tinderbox.dds", [&](int x, int y) -> uint32_t {
        if (inside(x, y, 8, 24, 56, 28) || inside(x, y, 8, 52, 56, 56) || inside(x, y, 8, 24, 12, 56) ||
            inside(x, y, 52, 24, 56, 56))
            return 0xffb8bcc4u;  // the tin's rim
        if (!inside(x, y, 12, 28, 52, 52))
            return 0u;
        const uint32_t stone = flint(x, y, 22, 40);
        return stone ? stone : tinder(x, y, 40, 40);
    });
    ok = ok && WriteBlobTga(icons + "blob01.tga");
    if (!ok) {
        std::fprintf(stderr, "%s: writing the item files failed\n", argv[0]);
        return 1;
    }
    return 0;
}
