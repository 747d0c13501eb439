// Writes the demo's scenes, "room" and "hall" of chapter 1 and "cellar" of chapter 2, from one
// description of their geometry:
//
//   ruvo_scenes_gen <mesh xml folder> <scene folder>
//
// Into the mesh xml folder: the OGRE mesh XML of every mesh the layouts name (OgreXMLConverter
// makes the .mesh files). Into the scene folder: <scene>.layout.xml (the "osmdata" element the
// scene descriptions include), the backdrop pictures <scene>_bg.png rendered by a small
// software rasteriser through the export camera of the layout (see BackdropProjection.h), the
// patch pictures (candle flame frames, door glow, the room's foreground crate), the spot-light
// cookies, no_cookie.png and scenes.material. It prints where the patches belong on the pictures.
//
// Units are centimetres, y up, the floor at y = 0. Everything is computed from formulas: the
// same build always writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include "../navmesh/NavGridMesh.h"
#include "BackdropProjection.h"
#include "PngWriter.h"

using namespace scenes;

namespace {

const double kPi = 3.14159265358979323846;

// ---- Meshes ----

struct st_Mesh {
    // Also the stem of the written file, <name>.mesh.xml, and what the layout's entities refer to.
    // AddEntity appends ".mesh" itself, so the suffix must not be part of the name here.
    std::string name;  // file name without ".mesh"
    std::string material;
    std::vector<st_V3> positions;
    // Runs parallel to positions: WriteMeshXml reads both with the same index, so a vertex needs
    // an entry in each.
    std::vector<st_V3> normals;
    // Three per triangle. WriteMeshXml declares use32bitindexes="false", so a mesh has to stay
    // small enough for its indices to fit in 16 bits.
    std::vector<uint32_t> indices;
};

// Turns the grid's flat x, y, z array into vertices and takes its indices over unchanged. Normals
// point straight up even on raised cells, which costs nothing because Ruvo/SceneHidden switches
// lighting off.
st_Mesh FromGrid(const std::string& name, const st_GridMesh& grid)
{
    st_Mesh m{name, "Ruvo/SceneHidden", {}, {}, grid.indices};
    for (size_t i = 0; i < grid.VertexCount(); ++i) {
        m.positions.push_back({grid.positions[3 * i], grid.positions[3 * i + 1], grid.positions[3 * i + 2]});
        m.normals.push_back({0, 1, 0});
    }
    return m;
}

// A box with flat faces (four vertices each), its local origin at the centre of its bottom.
st_Mesh BoxMesh(const std::string& name, const std::string& material, st_V3 size)
{
    st_Mesh m{name, material, {}, {}, {}};
    // The box reaches half its size to either side in x and z, but stands on y = 0, so an entity's
    // position is the point on the floor below its middle.
    const double hx = size.x / 2, hz = size.z / 2;
    struct Face {
        st_V3 n, u, v;
    };
    // In each row u x v equals n, so walking the corners by su and sv runs counter-clockwise seen
    // from outside. A changed row must keep this, or its face turns inwards.
    const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                           {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const st_V3 half{hx, size.y / 2, hz};
    const st_V3 centre{0, size.y / 2, 0};
    for (const Face& f : faces) {
        // Taken before the four corners are added, so it is the index of this face's first vertex.
        // Faces share no vertices, because each corner needs a different normal on each of its
        // three faces.
        const uint32_t base = static_cast<uint32_t>(m.positions.size());
        const double su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            // Each component of d comes out as -1 or 1, which picks a corner of the box. For the
            // room's table, 200 x 80 x 100, the first corner of the +z face has d = (-1, -1, 1)
            // and lands at (-100, 0, 50).
            const st_V3 d = f.n + f.u * su[k] + f.v * sv[k];
            m.positions.push_back({centre.x + d.x * half.x, centre.y + d.y * half.y, centre.z + d.z * half.z});
            m.normals.push_back(f.n);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

// Returns false when the file can't be opened or a write fails. Names and materials go into the
// XML as they are, so they must not hold characters such as & or quotes.
bool WriteMeshXml(const std::string& folder, const st_Mesh& m)
{
    const std::string path = folder + "/" + m.name + ".mesh.xml";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f, "<mesh>\n  <submeshes>\n");
    std::fprintf(f,
                 "    <submesh material=\"%s\" usesharedvertices=\"false\" use32bitindexes=\"false\" "
                 "operationtype=\"triangle_list\">\n",
                 m.material.c_str());
    std::fprintf(f, "      <faces count=\"%zu\">\n", m.indices.size() / 3);
    // Written as i + 2 < size rather than size - 2, which would wrap round for an empty index
    // list. One or two left-over indices at the end are ignored.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        std::fprintf(f, "        <face v1=\"%u\" v2=\"%u\" v3=\"%u\"/>\n", m.indices[i], m.indices[i + 1],
                     m.indices[i + 2]);
    std::fprintf(f, "      </faces>\n      <geometry vertexcount=\"%zu\">\n", m.positions.size());
    std::fprintf(f, "        <vertexbuffer positions=\"true\" normals=\"true\">\n");
    // Nine significant digits are enough to bring a float back exactly.
    for (size_t i = 0; i < m.positions.size(); ++i)
        std::fprintf(f,
                     "          <vertex><position x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/><normal x=\"%g\" y=\"%g\" "
                     "z=\"%g\"/></vertex>\n",
                     m.positions[i].x, m.positions[i].y, m.positions[i].z, m.normals[i].x, m.normals[i].y,
                     m.normals[i].z);
    std::fprintf(f, "        </vertexbuffer>\n      </geometry>\n    </submesh>\n  </submeshes>\n</mesh>\n");
    // The error flag has to be read while the file is still open. In the return, fclose stands
    // first so that the file is closed whatever ok says, and its own result counts too, since
    // buffered data may fail only at that point.
    const bool ok = std::ferror(f) == 0;
    return (std::fclose(f) == 0) && ok;
}

// ---- Pictures: a z-buffered rasteriser with per-pixel shading ----

struct st_Colour {
    // 1 is full brightness, but light may add up to more. Nothing here clamps; that happens when
    // the value is turned into a byte.
    double r = 0, g = 0, b = 0;
};

inline st_Colour operator*(st_Colour c, double s)
{
    return {c.r * s, c.g * s, c.b * s};
}
inline st_Colour operator+(st_Colour a, st_Colour b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
// t = 0 gives a and t = 1 gives b. Shade passes the fog as a, so there a larger t means less fog.
inline st_Colour Mix(st_Colour a, st_Colour b, double t)
{
    return a * (1 - t) + b * t;
}

// The surface colour at a world point (before light).
using SurfaceFn = std::function<st_Colour(st_V3 point)>;

struct st_Tri {
    st_V3 p[3];
    // Set by Quad from the winding. Shade turns it towards the eye, so a quad wound the wrong way
    // round is still lit on the side one sees.
    st_V3 normal;
    SurfaceFn surface;
    int layer = 0;  // 1: foreground object (also cut out into its own patch)
    // Shown in its own colour, without ambient, sun or point lights. Fog still applies to it.
    bool emissive = false;
};

// Brightness falls off as 1 / (constant + linear * d + quadratic * d * d) and stops abruptly
// beyond range. With the defaults there is no fall-off at all.
struct st_PointLight {
    st_V3 position;
    st_Colour colour;
    double range = 0, constant = 1, linear = 0, quadratic = 0;
};

// The light painted into the backdrop. It is separate from the layout's light list, so the scenes
// copy matching values into both; the fog values alone are also read by WriteLayout.
struct st_Lighting {
    st_Colour ambient;
    st_V3 sunDirection;  // the way the light travels
    st_Colour sun;
    std::vector<st_PointLight> points;
    // Shade applies fog for 3 and none for other values, while the layout gets the number as it
    // stands.
    int fogType = 0;  // 3: linear, like OGRE's FOG_LINEAR
    st_Colour fog;
    // The two must differ, because Shade divides by fogEnd - fogStart.
    double fogStart = 0, fogEnd = 1;
};

struct st_Solids {
    // Order matters where surfaces coincide: at equal depth Render keeps the triangle that comes
    // first in this list.
    std::vector<st_Tri> tris;

    // Takes the corners in order round the edge and splits the quad along a-c. The normal comes
    // from a, b and c alone, so the four points must lie in one plane and those three not on one
    // line.
    void Quad(st_V3 a, st_V3 b, st_V3 c, st_V3 d, const SurfaceFn& s, int layer = 0, bool emissive = false)
    {
        const st_V3 n = Normalise(Cross(b - a, c - a));
        tris.push_back({{a, b, c}, n, s, layer, emissive});
        tris.push_back({{a, c, d}, n, s, layer, emissive});
    }
    // An axis-aligned box from lo to hi; faces wound outwards.
    void Box(st_V3 lo, st_V3 hi, const SurfaceFn& s, int layer = 0)
    {
        // Corners 0 to 3 go round the face at lo.z, and 4 to 7 are the same four at hi.z, so c[k +
        // 4] lies straight in front of c[k]. The faces below rely on this numbering.
        const st_V3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        Quad(c[4], c[5], c[6], c[7], s, layer);  // +z
        Quad(c[1], c[0], c[3], c[2], s, layer);  // -z
        Quad(c[5], c[1], c[2], c[6], s, layer);  // +x
        Quad(c[0], c[4], c[7], c[3], s, layer);  // -x
        Quad(c[7], c[6], c[2], c[3], s, layer);  // +y
        Quad(c[0], c[1], c[5], c[4], s, layer);  // -y
    }
};

SurfaceFn Plain(st_Colour c)
{
    return [c](st_V3) { return c; };
}

// Boards along x, a few shades, seams between them.
SurfaceFn Boards(st_Colour base, double width)
{
    return [base, width](st_V3 p) {
        // Rows are counted along z, so the pattern depends on x and z but not on height. An
        // upright face of constant z falls into a single row and varies just by the joints along
        // x.
        const double row = std::floor(p.z / width);
        // A fixed pseudo-random shade per row between 0.85 and 1. It depends on the row number
        // alone, so a board keeps its colour over its whole length and from run to run.
        const double shade = 0.85 + 0.15 * std::fabs(std::sin(row * 12.9898));
        // Boards are 240 cm long, and each row is shifted by a further 97 cm so that the end
        // joints of neighbouring rows don't line up. fabs is needed because fmod keeps the sign:
        // negative values would all pass the along < 2 test below and be painted as joint.
        const double along = std::fmod(std::fabs(p.x + row * 97.0), 240.0);
        // Darkens 1.5 cm at both edges of a row, together a seam of 3 cm between two boards. The
        // width must be larger than 3 for anything but seam to remain.
        const double seamZ = std::fabs(p.z - (row + 0.5) * width) > width / 2 - 1.5 ? 0.6 : 1.0;
        const double seamX = along < 2.0 ? 0.7 : 1.0;
        return base * (shade * seamZ * seamX);
    };
}

SurfaceFn Tiles(st_Colour a, st_Colour b, double size)
{
    return [a, b, size](st_V3 p) {
        // floor comes before the cast because a cast rounds towards zero. With a size of 50, x =
        // -10 gives tile -1; without floor it would give 0, and the tile at the origin would be
        // twice as wide.
        const long ix = static_cast<long>(std::floor(p.x / size)), iz = static_cast<long>(std::floor(p.z / size));
        const double fx = p.x / size - ix, fz = p.z / size - iz;
        // Grout lies on the two low edges of a tile, so neighbours don't double it. At a size of
        // 50 it is 1.5 cm wide.
        const double grout = (fx < 0.03 || fz < 0.03) ? 0.55 : 1.0;
        return (((ix + iz) & 1) ? a : b) * grout;
    };
}

// Blocks on a wall: rows of bricks along u, staggered every other row.
SurfaceFn Blocks(st_Colour a, st_Colour b, double width, double height, bool alongX)
{
    return [=](st_V3 p) {
        // The horizontal axis of the wall: x for walls that face along z, z for the side walls.
        // With the wrong one u is constant over the wall and the upright joints vanish.
        const double u = alongX ? p.x : p.z;
        const long row = static_cast<long>(std::floor(p.y / height));
        // Odd rows move by half a block. row & 1 also works for negative rows.
        const double shifted = u / width + (row & 1) * 0.5;
        const long col = static_cast<long>(std::floor(shifted));
        const double fu = shifted - col, fv = p.y / height - row;
        // The fractions differ because blocks are usually twice as wide as high: for 60 x 30 both
        // joints come to 1.8 cm.
        const double mortar = (fu < 0.03 || fv < 0.06) ? 0.6 : 1.0;
        // Gives one block in five of a row colour a, moving one column on with each row: columns
        // 0, 5, 10 in row 0 and 1, 6, 11 in row 1. Comparing with zero holds for negative columns
        // too, where % may give a negative rest.
        return ((col * 7 + row * 3) % 5 == 0 ? a : b) * mortar;
    };
}

struct st_Picture {
    // Size in final pixels. Both buffers below cover the whole picture, with three and four bytes
    // per pixel.
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;         // final picture
    std::vector<unsigned char> foreground;  // RGBA: the foreground layer alone
};

// Colours one sample: the surface's colour times the sum of ambient, sun and point lights, then
// fog by depth. Nothing tests whether another object stands in the way, so there are no cast
// shadows. depth is measured along the camera's view direction, not as the distance to the eye.
st_Colour Shade(const st_Tri& t, st_V3 point, double depth, const st_Lighting& light, st_V3 eye)
{
    st_Colour base = t.surface(point);
    st_Colour c;
    if (t.emissive) {
        c = base;
    } else {
        st_V3 n = t.normal;
        // Turns the normal to the viewer's side, so the inside of the walls is lit whichever way
        // their quads are wound.
        if (Dot(n, eye - point) < 0)
            n = n * -1.0;
        // sunDirection is the way the light travels, hence the minus: a surface facing against it
        // gets the full sun, one turned away gets 0 rather than a negative amount.
        const double sun = std::max(0.0, -Dot(n, Normalise(light.sunDirection)));
        st_Colour lit = light.ambient + light.sun * sun;
        for (const st_PointLight& p : light.points) {
            const st_V3 toLight = p.position - point;
            const double d = Length(toLight);
            if (d > p.range)
                continue;
            // Example from the hall's torch, linear 0.0015 and quadratic 0.000005, at 400 cm: 1 /
            // (1 + 0.6 + 0.8), about 0.42.
            const double att = 1.0 / (p.constant + p.linear * d + p.quadratic * d * d);
            const double lambert = std::max(0.0, Dot(n, toLight * (1.0 / d)));
            lit = lit + p.colour * (att * lambert);
        }
        c = {base.r * lit.r, base.g * lit.g, base.b * lit.b};
    }
    if (light.fogType == 3) {
        // The share of the surface colour that remains, 1 up to fogStart and 0 from fogEnd on. In
        // the room, 900 to 4000, a depth of 1675 gives 2325 / 3100 = 0.75, so a quarter of the
        // result is fog.
        const double f = std::min(1.0, std::max(0.0, (light.fogEnd - depth) / (light.fogEnd - light.fogStart)));
        c = Mix(light.fog, c, f);
    }
    return c;
}

// Renders at twice the size and averages 2 x 2 samples per pixel.
st_Picture Render(const st_ExportCamera& cam, const st_Solids& solids, const st_Lighting& light, st_Colour clear)
{
    const int ss = 2;
    // From here on w and h count samples, not pixels. The camera's size is cut to whole pixels
    // before doubling, so each pixel of the picture owns exactly 2 x 2 samples.
    const int w = static_cast<int>(cam.width) * ss, h = static_cast<int>(cam.height) * ss;
    // Starts farther away than any surface of the scenes, so the first triangle on a sample passes
    // the depth test. Samples that no triangle reaches keep the clear colour and layer 0.
    std::vector<double> depth(size_t(w) * h, 1e30);
    std::vector<st_Colour> colour(size_t(w) * h, clear);
    std::vector<unsigned char> layer(size_t(w) * h, 0);
    const st_V3 forward = cam.Forward();
    // Surfaces nearer than 2 cm, or behind the camera, are cut away. This keeps the depths that
    // are divided by below positive and well away from zero.
    const double nearDepth = 2.0;
    // Clips against a near plane, then rasterises the pieces as a fan.
    for (const st_Tri& t : solids.tris) {
        std::vector<st_V3> poly(t.p, t.p + 3), clipped;
        for (size_t k = 0; k < poly.size(); ++k) {
            const st_V3 a = poly[k], b = poly[(k + 1) % poly.size()];
            // Signed distances from the near plane: zero or more is kept, negative is cut.
            const double da = Dot(a - cam.position, forward) - nearDepth,
                         db = Dot(b - cam.position, forward) - nearDepth;
            if (da >= 0)
                clipped.push_back(a);
            // The edge crosses the plane, so the crossing point becomes a corner. With da = 6 and
            // db = -2 it lies 6 / 8 = 0.75 of the way from a to b. The two distances are on
            // different sides here, so the divisor can't be zero.
            if ((da >= 0) != (db >= 0))
                clipped.push_back(a + (b - a) * (da / (da - db)));
        }
        // Clipping leaves no corners, three, or four when just one was cut off; four make two
        // triangles round the first corner. k + 1 < size also copes with the empty case, where
        // size - 1 would wrap round.
        for (size_t k = 1; k + 1 < clipped.size(); ++k) {
            const st_V3 corner[3] = {clipped[0], clipped[k], clipped[k + 1]};
            double sx[3], sy[3], iz[3];
            for (int c = 0; c < 3; ++c) {
                cam.Project(corner[c], sx[c], sy[c]);
                // Project gives picture pixels; the buffers are in samples.
                sx[c] *= ss;
                sy[c] *= ss;
                // One over the depth is kept instead of the depth, because it is the quantity that
                // changes linearly across the screen.
                iz[c] = 1.0 / Dot(corner[c] - cam.position, forward);
            }
            // Twice the signed area on the screen. Its sign follows the winding and cancels out in
            // the weights below, so both sides of a triangle are drawn.
            const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            // A triangle seen edge-on covers no samples and would cause a division by zero.
            if (std::fabs(area) < 1e-12)
                continue;
            // The bounding box is cut to the picture. For a triangle wholly outside, the low bound
            // ends up above the high one and the loops below don't run.
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
            const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
            const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const double px = x + 0.5, py = y + 0.5;
                    double b[3];
                    // Weights of the three corners at the centre of the sample: each is the area
                    // of the triangle formed by the sample and the other two corners, as a share
                    // of the whole. The third follows because they add up to 1.
                    b[0] = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
                    b[1] = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
                    b[2] = 1.0 - b[0] - b[1];
                    // Outside the triangle. A sample exactly on a shared edge counts for both
                    // neighbours, so no gap opens between them, and the depth test picks one.
                    if (b[0] < 0 || b[1] < 0 || b[2] < 0)
                        continue;
                    // Interpolating the depth itself would be wrong in perspective. Halfway on the
                    // screen between depths 100 and 300 the mean of 1/100 and 1/300 is 1/150, so
                    // the true depth there is 150 and not 200.
                    const double invZ = b[0] * iz[0] + b[1] * iz[1] + b[2] * iz[2];
                    const double z = 1.0 / invZ;
                    const size_t i = size_t(y) * w + x;
                    // At equal depth the earlier triangle stays. That is why things painted on a
                    // floor or wall are raised by a fraction of a centimetre or more in the
                    // scenes: lying exactly in the plane, they would lose to the surface drawn
                    // before them.
                    if (z >= depth[i])
                        continue;
                    depth[i] = z;
                    // Perspective-correct world point of the sample.
                    st_V3 point;
                    // The weights b * iz * z add up to 1 and undo the perspective, so that boards
                    // and tiles keep their true spacing on receding floors.
                    for (int c = 0; c < 3; ++c)
                        point = point + corner[c] * (b[c] * iz[c] * z);
                    colour[i] = Shade(t, point, z, light, cam.position);
                    // Overwritten along with the colour, so a foreground object hidden by
                    // something nearer doesn't end up in the patch.
                    layer[i] = static_cast<unsigned char>(t.layer);
                }
            }
        }
    }
    st_Picture pic;
    pic.width = static_cast<int>(cam.width);
    pic.height = static_cast<int>(cam.height);
    pic.rgb.resize(size_t(pic.width) * pic.height * 3);
    pic.foreground.assign(size_t(pic.width) * pic.height * 4, 0);
    auto byte = [](double v) {
        return static_cast<unsigned char>(std::lround(std::min(1.0, std::max(0.0, v)) * 255.0));
    };
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            st_Colour sum;
            int fore = 0;
            for (int dy = 0; dy < ss; ++dy)
                for (int dx = 0; dx < ss; ++dx) {
                    const size_t i = size_t(y * ss + dy) * w + (x * ss + dx);
                    sum = sum + colour[i];
                    fore += layer[i] == 1 ? 1 : 0;
                }
            // Averages before clamping, so an over-bright sample counts with its full strength at
            // an edge.
            sum = sum * (1.0 / (ss * ss));
            const size_t o = size_t(y) * pic.width + x;
            pic.rgb[3 * o] = byte(sum.r);
            pic.rgb[3 * o + 1] = byte(sum.g);
            pic.rgb[3 * o + 2] = byte(sum.b);
            // The colour is taken from the finished picture, background share included, and alpha
            // tells how many of the four samples were foreground: 63, 127, 191 or 255. Blended
            // over the same place of the backdrop, the patch therefore leaves the colours there
            // unchanged, without a fringe.
            if (fore) {
                pic.foreground[4 * o] = pic.rgb[3 * o];
                pic.foreground[4 * o + 1] = pic.rgb[3 * o + 1];
                pic.foreground[4 * o + 2] = pic.rgb[3 * o + 2];
                pic.foreground[4 * o + 3] = static_cast<unsigned char>(fore * 255 / (ss * ss));
            }
        }
    }
    return pic;
}

// ---- Layout XML ----

struct st_Placement {
    st_V3 position;
    st_Quat rotation;
    // Must not be left at zero, which would collapse the mesh to a point.
    st_V3 scale{1, 1, 1};
};

// Builds one element with x, y and z attributes. snprintf cuts off what doesn't fit into the
// buffer, which would break the XML, so tags have to stay short.
std::string Vec(const char* tag, st_V3 v)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "<%s x=\"%.6g\" y=\"%.6g\" z=\"%.6g\"/>", tag, v.x, v.y, v.z);
    return buf;
}

// Nine digits instead of the six used for positions, since small errors in a rotation grow with
// the distance from its centre.
std::string Rot(const st_Quat& q)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "<rotation w=\"%.9g\" x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/>", q.w, q.x, q.y, q.z);
    return buf;
}

std::string Col(const char* tag, st_Colour c)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "<%s r=\"%.4g\" g=\"%.4g\" b=\"%.4g\"/>", tag, c.r, c.g, c.b);
    return buf;
}

std::string Placed(const st_Placement& p)
{
    return Vec("position", p.position) + Rot(p.rotation) + Vec("scale", p.scale);
}

// One light as the layout describes it. Empty strings and the type decide what is written: no
// target element without targetName, no cookie element without cookie, and the cone just for type
// "spot".
struct st_LayoutLight {
    std::string name, type;
    st_V3 position;
    st_Colour colour, specular;
    double range = 1000, constant = 1, linear = 0, quadratic = 0;
    std::string targetName;
    st_V3 target;
    double falloff = 0, hotspot = 0;
    std::string cookie;
};

// Leaves target, cone and cookie at their defaults, so the light gets no target element. MakeSpot
// builds on this and fills them in.
st_LayoutLight MakeLight(const std::string& name, const std::string& type, st_V3 position, st_Colour colour,
                         st_Colour specular, double range, double constant, double linear, double quadratic)
{
    st_LayoutLight l;
    l.name = name;
    l.type = type;
    l.position = position;
    l.colour = colour;
    l.specular = specular;
    l.range = range;
    l.constant = constant;
    l.linear = linear;
    l.quadratic = quadratic;
    return l;
}

// A spot light aimed at a target (named after the light), with its cone and an optional cookie.
st_LayoutLight MakeSpot(const std::string& name, st_V3 position, st_V3 target, st_Colour colour, st_Colour specular,
                        double range, double falloff, double hotspot, const std::string& cookie = "")
{
    // Constant 1 with no linear or quadratic part: a spot is as bright at the end of its range as
    // at its start.
    st_LayoutLight l = MakeLight(name, "spot", position, colour, specular, range, 1, 0, 0);
    l.targetName = name + "_target";
    l.target = target;
    l.falloff = falloff;
    l.hotspot = hotspot;
    l.cookie = cookie;
    return l;
}

// Everything known about a scene's 3D side. WriteLayout writes it out, and WriteScene also passes
// camera and picture to Render.
struct st_Layout {
    // Prefix of the scene's file names: <scene>.layout.xml, <scene>_bg.png and <scene>_fg.png.
    std::string scene;
    std::string cameraName;
    // The one camera for both the XML and the rendered backdrop. This is what makes 3D objects
    // line up with the painted ones.
    st_ExportCamera camera;
    std::vector<std::string> entities;  // ready XML elements
    std::vector<st_LayoutLight> lights;
    // Named places. WriteLayout writes position and rotation and leaves the scale out.
    std::vector<std::pair<std::string, st_Placement>> helpers;
    st_Colour ambient;
    st_Lighting picture;
};

// mesh has to be the name of a mesh that the same scene adds to its mesh list; nothing here checks
// it. The texts go into the XML unescaped.
void AddEntity(st_Layout& l, const std::string& name, const std::string& mesh, const st_Placement& p)
{
    l.entities.push_back("    <entity name=\"" + name + "\" filename=\"" + mesh + ".mesh\">" + Placed(p) + "</entity>");
}

void AddHelper(st_Layout& l, const std::string& name, st_V3 position, st_Quat rotation = {})
{
    l.helpers.push_back({name, {position, rotation, {1, 1, 1}}});
}

// Writes the sections in a fixed order: cameras, entities, lights, helpers, then the scene-wide
// settings. Returns false when the file can't be opened or written completely.
bool WriteLayout(const std::string& folder, const st_Layout& l)
{
    const std::string path = folder + "/" + l.scene + ".layout.xml";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(f,
                 "<!-- The %s's 3D layout, written by tools/scenes/gen_scenes.cpp. Its backdrop picture %s_bg.png\n"
                 "     is rendered through the camera below. FOV is in radians. -->\n",
                 l.scene.c_str(), l.scene.c_str());
    std::fprintf(f, "<osmdata>\n  <cameras>\n");
    const st_ExportCamera& c = l.camera;
    std::fprintf(f, "    <camera name=\"%s\" FOV=\"%.9g\">%s%s<target>%s</target></camera>\n", l.cameraName.c_str(),
                 c.fov, Vec("position", c.position).c_str(), Rot(c.rotation).c_str(),
                 Vec("position", c.target).c_str());
    std::fprintf(f, "  </cameras>\n  <entities>\n");
    for (const std::string& e : l.entities)
        std::fprintf(f, "%s\n", e.c_str());
    std::fprintf(f, "  </entities>\n  <lights>\n");
    for (const st_LayoutLight& li : l.lights) {
        std::string extra;
        // The cone attributes are meaningless for the omni lights, so those are written without
        // them.
        if (li.type == "spot") {
            char buf[96];
            std::snprintf(buf, sizeof buf, " falloff=\"%g\" hotspot=\"%g\"", li.falloff, li.hotspot);
            extra = buf;
        }
        std::fprintf(f, "    <light name=\"%s\" type=\"%s\" on=\"true\"%s>%s%s%s", li.name.c_str(), li.type.c_str(),
                     extra.c_str(), Vec("position", li.position).c_str(), Col("color", li.colour).c_str(),
                     Col("specular", li.specular).c_str());
        std::fprintf(f, "<attenuation range=\"%g\" constant=\"%g\" linear=\"%g\" quadratic=\"%g\"/>", li.range,
                     li.constant, li.linear, li.quadratic);
        if (!li.targetName.empty())
            std::fprintf(f, "<target name=\"%s\">%s</target>", li.targetName.c_str(),
                         Vec("position", li.target).c_str());
        if (!li.cookie.empty())
            std::fprintf(f, "<cookie texture=\"%s\"/>", li.cookie.c_str());
        std::fprintf(f, "</light>\n");
    }
    std::fprintf(f, "  </lights>\n  <helpers>\n");
    for (const auto& h : l.helpers)
        std::fprintf(f, "    <helper name=\"%s\">%s%s</helper>\n", h.first.c_str(),
                     Vec("position", h.second.position).c_str(), Rot(h.second.rotation).c_str());
    std::fprintf(f, "  </helpers>\n");
    std::fprintf(f, "  %s\n", Col("lightColor", l.ambient).c_str());
    std::fprintf(f, "  <shadowTechnique tex_size=\"1024\" tex_count=\"1\"/>\n");
    // Fog comes from the picture's lighting, so that objects drawn in 3D can fade with distance as
    // the backdrop does.
    const st_Lighting& p = l.picture;
    std::fprintf(f, "  <fogMode type=\"%d\" density=\"0.001\" linearStart=\"%g\" linearEnd=\"%g\">%s</fogMode>\n",
                 p.fogType, p.fogStart, p.fogEnd, Col("color", p.fog).c_str());
    std::fprintf(f, "</osmdata>\n");
    const bool ok = std::ferror(f) == 0;
    return (std::fclose(f) == 0) && ok;
}

// ---- Small pictures ----

std::vector<unsigned char> Pixels(int w, int h, int channels,
                                  const std::function<void(int x, int y, unsigned char* px)>& fill)
{
    std::vector<unsigned char> out(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            fill(x, y, &out[(size_t(y) * w + x) * channels]);
    return out;
}

// Clamps to 0..1 first, since a value outside would wrap round in a byte, then rounds: 0.5 becomes
// 128.
unsigned char Byte(double v)
{
    return static_cast<unsigned char>(std::lround(std::min(1.0, std::max(0.0, v)) * 255));
}

// Four frames of a flame, side by side, each 16 x 24 pixels.
bool WriteCandleFrames(const std::string& path)
{
    const int fw = 16, fh = 24, frames = 4;
    return WritePng(path, fw * frames, fh, 4, Pixels(fw * frames, fh, 4, [&](int x, int y, unsigned char* px) {
                        const int frame = x / fw;
                        // The four frames lean 0, 1.5, 0 and -1.5 pixels, so played in a loop the
                        // flame sways to one side, back, to the other and back again.
                        const double lean = 1.5 * std::sin(frame * kPi / 2);
                        // The lean is full at the top row and fades towards the bottom, so the
                        // foot stays on the wick. The flame is 4 pixels wide to each side of cx;
                        // even leaning it stays between columns 2 and 14 of its 16, so it doesn't
                        // run into the next frame.
                        const double cx = fw / 2.0 + lean * (1.0 - y / double(fh)), u = (x % fw + 0.5 - cx) / 4.0;
                        // The centre lies 62 % of the way down. Half the height is 8.64 pixels in
                        // even frames and 9.6 in odd ones, which makes the flame flicker in height
                        // as well.
                        const double v = (y + 0.5 - fh * 0.62) / (fh * (0.36 + 0.04 * (frame % 2)));
                        // Below the centre v counts more, so the flame ends sooner there: rounded
                        // and short at the bottom, drawn out at the top.
                        const double d = u * u + v * v * (v < 0 ? 1.0 : 2.5);
                        const double a = std::max(0.0, 1.0 - d);
                        px[0] = Byte(1.0);
                        px[1] = Byte(0.55 + 0.4 * a);
                        // Alpha passes 1 where a is above about 0.71, so the core is solid and
                        // just the rim fades. The rim is orange, and green and blue rise towards
                        // the core.
                        px[2] = Byte(0.15 + 0.5 * a * a);
                        px[3] = Byte(a * 1.4);
                    }));
}

// A soft glow, brightest in the middle.
bool WriteGlow(const std::string& path, int w, int h)
{
    return WritePng(path, w, h, 3, Pixels(w, h, 3, [&](int x, int y, unsigned char* px) {
                        // Runs from -1 to 1 across the picture, so the glow becomes an ellipse
                        // touching the edges when w and h differ. It has no alpha: corners and rim
                        // are plain black, which adds nothing when the picture is added to what
                        // lies below.
                        const double u = (x + 0.5) / w * 2 - 1, v = (y + 0.5) / h * 2 - 1;
                        const double g = std::max(0.0, 1.0 - std::sqrt(u * u + v * v));
                        px[0] = Byte(0.9 * g);
                        px[1] = Byte(0.75 * g);
                        px[2] = Byte(0.45 * g);
                    }));
}

// A window cross seen from the light: bright panes between dark bars, dark outside a disc.
bool WriteCookie(const std::string& path, int panes)
{
    const int n = 128;
    return WritePng(path, n, n, 3, Pixels(n, n, 3, [&](int x, int y, unsigned char* px) {
                        const double u = (x + 0.5) / n, v = (y + 0.5) / n;
                        const double r = std::hypot(u - 0.5, v - 0.5);
                        const double cell = 1.0 / panes;
                        // A bar lies on the low edge of each cell and is 0.06 of the picture wide,
                        // whatever the number of panes. With two panes the bars cover 0 to 0.06
                        // and 0.5 to 0.56.
                        const bool bar = std::fmod(u, cell) < 0.06 || std::fmod(v, cell) < 0.06;
                        // The disc stops short of 0.5, so the outermost pixels are dark on all
                        // four sides and no light leaks past the border of the cookie.
                        const double on = (r < 0.47 && !bar) ? 1.0 : 0.0;
                        px[0] = px[1] = px[2] = Byte(on);
                    }));
}

// Every pixel is full white, so multiplied into a light it takes nothing away.
bool WriteWhite(const std::string& path)
{
    return WritePng(path, 8, 8, 3, std::vector<unsigned char>(8 * 8 * 3, 255));
}

// The material names must match those given to BoxMesh and FromGrid. The table and pillar colours
// repeat the ones the scenes paint their solids with; change both together, or the 3D boxes no
// longer match the picture.
bool WriteMaterials(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f,
                 "// Materials of the demo scenes' visible layout boxes, coloured like their painted\n"
                 "// images (written by tools/scenes/gen_scenes.cpp).\n"
                 "material Ruvo/SceneHidden\n{\n    technique\n    {\n        pass\n        {\n"
                 "            lighting off\n            diffuse 1 0 0\n        }\n    }\n}\n\n"
                 "material Ruvo/SceneTable\n{\n    technique\n    {\n        pass\n        {\n"
                 "            ambient 0.45 0.3 0.18\n            diffuse 0.45 0.3 0.18\n        }\n    }\n}\n\n"
                 "material Ruvo/ScenePillar\n{\n    technique\n    {\n        pass\n        {\n"
                 "            ambient 0.62 0.6 0.56\n            diffuse 0.62 0.6 0.56\n        }\n    }\n}\n");
    const bool ok = std::ferror(f) == 0;
    return (std::fclose(f) == 0) && ok;
}

// ---- The scenes ----

struct st_SceneOutput {
    // A scene is described twice: layout and meshes go to the 3D files, solids go to the picture.
    // Nothing ties them together but equal numbers, so an object that is moved or resized has to
    // be changed in both.
    st_Layout layout;
    st_Solids solids;
    std::vector<st_Mesh> meshes;
    // Colour of samples that no triangle covers.
    st_Colour clear;
};

// Whether cell (ix, iz) lies in the inclusive block of cells x0..x1, z0..z1.
bool InRect(int ix, int iz, int x0, int x1, int z0, int z1)
{
    return ix >= x0 && ix <= x1 && iz >= z0 && iz <= z1;
}

// Builds the first scene. World coordinates follow from the cells: x = -400 + 50 * ix and z = -300
// + 50 * iz, so the table's cells 6..9 x 4..5 span x -100..100 and z -100..0, the same as its box
// below.
st_SceneOutput Room()
{
    st_SceneOutput s;
    st_Layout& l = s.layout;
    l.scene = "room";
    l.cameraName = "room_cam";
    l.camera = st_ExportCamera::LookingAt({0, 270, 900}, {0, 60, -60}, 300);
    l.camera.fov = 66.0 * kPi / 180.0;
    l.camera.horizontalFov = true;
    l.ambient = {0.32, 0.28, 0.26};

    // Walkable floor: x -400..400, z -300..300 in 50 cm cells. The table (cells 6..9 x 4..5)
    // is a hole; the innkeeper's dais (cells 13..15 x 0..2, 30 cm high) is an island behind a
    // one-cell gutter (column 12 and row 3 at its side).
    st_GridMesh floor;
    // The callback returns true for cells to keep. The second rectangle takes out the dais and its
    // gutter together; the dais is then added again at its own height.
    AppendGrid(floor, 16, 12, 50.0f, -400.0f, -300.0f,
               [](int ix, int iz) { return !InRect(ix, iz, 6, 9, 4, 5) && !InRect(ix, iz, 12, 15, 0, 3); });
    // Starts at x = 250 while the floor ends at 200 on that side. With this gap the two parts
    // share no edge, so a path can't lead from one to the other.
    AppendGrid(floor, 3, 3, 50.0f, 250.0f, -300.0f, nullptr, [](float, float) { return 30.0f; });
    s.meshes.push_back(FromGrid("room_walk", floor));
    // Examine mesh: the row of cells in front of the table.
    st_GridMesh front;
    AppendGrid(front, 4, 1, 50.0f, -100.0f, 0.0f, nullptr);
    s.meshes.push_back(FromGrid("room_table_examine", front));
    s.meshes.push_back(BoxMesh("room_table", "Ruvo/SceneTable", {200, 80, 100}));
    // Matches the painted door: placed at (-250, 0, -290) it spans x -300..-200 and reaches up to
    // 210, with its back on the wall at z = -300.
    s.meshes.push_back(BoxMesh("room_click_door", "Ruvo/SceneHidden", {100, 210, 20}));

    // Grid meshes already hold world coordinates and so are placed at the origin, while box meshes
    // are built round their own foot and need a position.
    const st_Placement origin;
    AddEntity(l, "nm_room_walk", "room_walk", origin);
    AddEntity(l, "cm_room_walk", "room_walk", origin);
    AddEntity(l, "em_table", "room_table_examine", origin);
    AddEntity(l, "Box01", "room_table", {{0, 0, -50}, {}, {1, 1, 1}});
    AddEntity(l, "co_items_door", "room_click_door", {{-250, 0, -290}, {}, {1, 1, 1}});

    // Hangs at 115, above the candle's top at 100, so that it shines down on the table top at 80.
    st_LayoutLight candle = MakeLight("room_candle_light", "omni", {60, 115, -40}, {1.0, 0.75, 0.45}, {0.3, 0.25, 0.2},
                                      700, 1, 0.002, 0.00001);
    st_LayoutLight spot =
        MakeSpot("room_window_spot", {150, 260, -420}, {60, 0, 120}, {0.7, 0.75, 0.9}, {0.2, 0.2, 0.25}, 2000, 50, 30,
                 "room_cookie.png");
    st_LayoutLight sun =
        MakeSpot("shadowlight_room_sun", {250, 520, -700}, {0, 0, 0}, {0.5, 0.5, 0.55}, {0, 0, 0}, 3000, 60, 45);
    l.lights = {candle, spot, sun};

    // Spawn points, their targets, off positions, places of characters and effects.
    AddHelper(l, "sp_default", {-200, 0, 250});
    AddHelper(l, "sp_default_target", {-150, 0, 150});
    AddHelper(l, "sp_hall", {-330, 0, 60});
    AddHelper(l, "sp_hall_target", {-230, 0, 100});
    AddHelper(l, "op_characters_hero", {-375, 0, 275});
    AddHelper(l, "op_characters_hero_target", {-325, 0, 225});
    // The height of 30 is that of the dais given to AppendGrid above and has to follow it.
    AddHelper(l, "op_characters_innkeeper", {375, 30, -275});
    AddHelper(l, "op_characters_innkeeper_target", {350, 30, -250});
    AddHelper(l, "positions_characters_hero", {-100, 0, 150});
    AddHelper(l, "positions_characters_innkeeper", {325, 30, -200});
    AddHelper(l, "room_doorway", {-250, 0, -230});
    AddHelper(l, "room_archway", {-375, 0, -60});  // the way to the hall
    AddHelper(l, "room_candle_wick", {60, 101, -40});
    // The glass stands in the back wall's window; its Y axis faces the room.
    AddHelper(l, "room_glass", {150, 170, -297}, {std::cos(kPi / 4), std::sin(kPi / 4), 0, 0});

    // The painted light. It uses the sun's direction and the candle's position and fall-off from
    // the layout lights, so the shading of picture and 3D objects agrees; the window spot isn't
    // part of it.
    st_Lighting& p = l.picture;
    p.ambient = l.ambient;
    p.sunDirection = Normalise(sun.target - sun.position);
    p.sun = {0.55, 0.55, 0.6};
    p.points = {{candle.position, {1.0, 0.75, 0.45}, candle.range, candle.constant, candle.linear, candle.quadratic}};
    p.fogType = 3;
    p.fog = {0.16, 0.13, 0.12};
    p.fogStart = 900;
    p.fogEnd = 4000;

    // The picture: walls, ceiling, floor, gutter, dais, table, candle, door, window, crate.
    st_Solids& w = s.solids;
    const st_Colour plaster{0.78, 0.72, 0.62}, wood{0.62, 0.42, 0.25}, dark{0.25, 0.2, 0.17};
    // The room goes on towards the camera beyond the walkable part, so the picture is filled.
    const double near = 850;  // in front of the camera: the rasteriser does not clip
    w.Quad({-400, 0, near}, {400, 0, near}, {400, 0, -300}, {-400, 0, -300}, Boards(wood, 25));
    // Raised by 0.2 cm so that it wins the depth test against the floor. The column and the row
    // overlap in one corner, which doesn't show because colour and height are equal.
    w.Quad({200, 0.2, -300}, {250, 0.2, -300}, {250, 0.2, -100}, {200, 0.2, -100}, Plain(dark));  // gutter column
    w.Quad({200, 0.2, -150}, {400, 0.2, -150}, {400, 0.2, -100}, {200, 0.2, -100}, Plain(dark));  // gutter row
    // The painted dais: same outline and height as the island in the walkable mesh.
    w.Box({250, 0, -300}, {400, 30, -150}, Boards(wood * 0.8, 30));
    w.Quad({-400, 0, -300}, {400, 0, -300}, {400, 320, -300}, {-400, 320, -300}, Plain(plaster));
    w.Quad({-400, 0, near}, {-400, 0, -300}, {-400, 320, -300}, {-400, 320, near}, Plain(plaster * 0.9));
    w.Quad({400, 0, -300}, {400, 0, near}, {400, 320, near}, {400, 320, -300}, Plain(plaster * 0.9));
    w.Quad({-400, 320, -300}, {400, 320, -300}, {400, 320, near}, {-400, 320, near}, Boards(plaster * 0.6, 60));
    w.Box({-100, 0, -100}, {100, 80, 0}, Plain({0.45, 0.3, 0.18}));
    w.Box({57, 80, -43}, {63, 100, -37}, Plain({0.95, 0.92, 0.8}));
    // One centimetre in front of the back wall, for the same reason as the raised gutter.
    w.Quad({-300, 0, -299}, {-200, 0, -299}, {-200, 210, -299}, {-300, 210, -299}, Boards({0.4, 0.25, 0.14}, 20));
    w.Quad(
        {70, 70, -299}, {230, 70, -299}, {230, 270, -299}, {70, 270, -299},
        [](st_V3 q) {
            // A cross of bars 8 cm wide through the middle of the window at (150, 170). The quad
            // is emissive, so the panes look bright although they face away from the light
            // outside.
            const bool bar = std::fabs(q.x - 150) < 4 || std::fabs(q.y - 170) < 4;
            return bar ? st_Colour{0.2, 0.15, 0.1} : st_Colour{0.72, 0.82, 0.95};
        },
        0, true);
    // The archway to the hall in the left wall.
    w.Quad({-399, 0, -10}, {-399, 0, -110}, {-399, 220, -110}, {-399, 220, -10}, Plain({0.08, 0.07, 0.07}), 0, true);
    // In front of the walkable floor, near the camera: drawn again as the foreground patch.
    w.Box({-330, 0, 380}, {-230, 120, 460}, Boards({0.5, 0.33, 0.2}, 20), 1);
    s.clear = {0, 0, 0};
    return s;
}

// Built like Room, but larger and with a vertical field of view. Here x = -600 + 50 * ix and z =
// -400 + 50 * iz, so the pillar's cells 11..12 x 7..8 span -50..50 both ways.
st_SceneOutput Hall()
{
    st_SceneOutput s;
    st_Layout& l = s.layout;
    l.scene = "hall";
    l.cameraName = "hall_cam";
    l.camera = st_ExportCamera::LookingAt({200, 420, 1350}, {0, 90, 0}, 300);
    l.camera.fov = 50.0 * kPi / 180.0;  // vertical
    l.camera.horizontalFov = false;
    l.ambient = {0.25, 0.26, 0.3};

    // Walkable floor: x -600..600, z -400..400. The pillar (cells 11..12 x 7..8) is a hole;
    // the platform below the statue (cells 21..23 x 0..2, 40 cm high) an island.
    st_GridMesh floor;
    AppendGrid(floor, 24, 16, 50.0f, -600.0f, -400.0f,
               [](int ix, int iz) { return !InRect(ix, iz, 11, 12, 7, 8) && !InRect(ix, iz, 20, 23, 0, 3); });
    AppendGrid(floor, 3, 3, 50.0f, 450.0f, -400.0f, nullptr, [](float, float) { return 40.0f; });
    s.meshes.push_back(FromGrid("hall_walk", floor));
    st_GridMesh front;
    // The two cells right in front of the pillar, x -50..50 and z 50..100.
    AppendGrid(front, 2, 1, 50.0f, -50.0f, 50.0f, nullptr);
    s.meshes.push_back(FromGrid("hall_pillar_examine", front));
    s.meshes.push_back(BoxMesh("hall_pillar", "Ruvo/ScenePillar", {100, 300, 100}));
    s.meshes.push_back(BoxMesh("hall_click_key", "Ruvo/SceneHidden", {30, 10, 30}));
    // Five centimetres larger on each side than the painted pot and 20 cm higher, so that a click
    // near its edge still counts.
    s.meshes.push_back(BoxMesh("hall_click_kessel", "Ruvo/SceneHidden", {100, 90, 100}));

    const st_Placement origin;
    AddEntity(l, "nm_hall_walk", "hall_walk", origin);
    AddEntity(l, "cm_hall_walk", "hall_walk", origin);
    AddEntity(l, "em_pillar", "hall_pillar_examine", origin);
    AddEntity(l, "ao_pillar", "hall_pillar", {{0, 0, 0}, {}, {1, 1, 1}});
    AddEntity(l, "co_items_key", "hall_click_key", {{-400, 0, 150}, {}, {1, 1, 1}});
    // Over the pot drawn into the picture, free on the right and away from the statue's trigger.
    AddEntity(l, "co_items_kessel", "hall_click_kessel", {{300, 0, 150}, {}, {1, 1, 1}});

    // Ten centimetres in front of the back wall. On or behind the wall's plane it would not light
    // that wall.
    st_LayoutLight torch = MakeLight("hall_torch_light", "omni", {350, 220, -390}, {1.0, 0.7, 0.4}, {0.3, 0.2, 0.1},
                                     900, 1, 0.0015, 0.000005);
    // Stands outside the left wall at x = -600 and shines in through the painted window.
    st_LayoutLight spot =
        MakeSpot("hall_window_spot", {-640, 300, -150}, {-150, 0, 0}, {0.8, 0.82, 0.9}, {0.2, 0.2, 0.2}, 2500, 45, 25,
                 "hall_cookie.png");
    st_LayoutLight sun =
        MakeSpot("shadowlight_hall_sun", {-900, 700, -250}, {0, 0, 0}, {0.5, 0.5, 0.55}, {0, 0, 0}, 4000, 60, 40);
    l.lights = {torch, spot, sun};

    AddHelper(l, "sp_default", {0, 0, 350});
    AddHelper(l, "sp_default_target", {50, 0, 250});
    AddHelper(l, "sp_room", {-350, 0, -375});
    AddHelper(l, "sp_room_target", {-300, 0, -225});
    AddHelper(l, "op_characters_hero", {575, 0, 375});
    AddHelper(l, "op_characters_hero_target", {525, 0, 325});
    AddHelper(l, "op_characters_innkeeper", {-575, 0, 375});
    AddHelper(l, "op_characters_innkeeper_target", {-525, 0, 325});
    AddHelper(l, "positions_characters_hero", {100, 0, 250});
    AddHelper(l, "hall_left", {-500, 0, 100});
    AddHelper(l, "hall_right", {500, 0, 100});
    AddHelper(l, "hall_drip_spot", {450, 320, -390});
    // The mirror patch lies flat on the floor in front of the pillar.
    AddHelper(l, "hall_floor", {0, 0.5, 195});
    // At the window; its -Y axis points along the falling light.
    const st_V3 fall = Normalise({1.0, -0.75, 0.35});
    // Centre of the painted window, 5 cm inside the wall. The painted sun uses the same direction,
    // so an effect placed here follows the light in the picture.
    AddHelper(l, "hall_window", {-595, 240, -150}, RotationBetween({0, -1, 0}, fall));

    st_Lighting& p = l.picture;
    p.ambient = l.ambient;
    p.sunDirection = fall;
    p.sun = {0.6, 0.6, 0.65};
    p.points = {{torch.position, {1.0, 0.7, 0.4}, torch.range, torch.constant, torch.linear, torch.quadratic}};
    p.fogType = 3;
    p.fog = {0.12, 0.13, 0.16};
    p.fogStart = 1200;
    p.fogEnd = 6000;

    st_Solids& w = s.solids;
    const st_Colour stone{0.6, 0.58, 0.55}, wall{0.55, 0.55, 0.6};
    const double near = 1300;  // in front of the camera: the rasteriser does not clip
    w.Quad({-600, 0, near}, {600, 0, near}, {600, 0, -400}, {-600, 0, -400}, Tiles(stone, stone * 0.8, 50));
    // A patch of larger, lighter tiles centred on the hall_floor helper at z = 195. Its 0.3 cm
    // lift sets it above the floor.
    w.Quad({-200, 0.3, 395}, {200, 0.3, 395}, {200, 0.3, -5}, {-200, 0.3, -5},
           Tiles({0.78, 0.78, 0.8}, {0.7, 0.7, 0.74}, 100));
    // The gutter round the platform, column and then row, matching the cells left out of the
    // walkable mesh.
    w.Quad({400, 0.2, -400}, {450, 0.2, -400}, {450, 0.2, -200}, {400, 0.2, -200}, Plain({0.2, 0.2, 0.22}));
    w.Quad({400, 0.2, -250}, {600, 0.2, -250}, {600, 0.2, -200}, {400, 0.2, -200}, Plain({0.2, 0.2, 0.22}));
    w.Box({450, 0, -400}, {600, 40, -250}, Tiles(stone * 0.9, stone * 0.75, 25));
    w.Box({500, 40, -360}, {560, 200, -300}, Plain({0.7, 0.68, 0.62}));  // the statue
    // The cauldron: a black pot with its blue brew showing at the top.
    w.Box({255, 0, 105}, {345, 70, 195}, Plain({0.12, 0.11, 0.1}));
    // Half a centimetre above the pot's top and 7 cm in from its edge, which leaves a black rim
    // showing round the brew.
    w.Quad({262, 70.5, 188}, {338, 70.5, 188}, {338, 70.5, 112}, {262, 70.5, 112}, Plain({0.15, 0.35, 0.75}));
    // The back wall runs along x, hence true; the side walls below run along z and pass false.
    w.Quad({-600, 0, -400}, {600, 0, -400}, {600, 480, -400}, {-600, 480, -400},
           Blocks(wall * 0.85, wall, 60, 30, true));
    w.Quad({-600, 0, near}, {-600, 0, -400}, {-600, 480, -400}, {-600, 480, near},
           Blocks(wall * 0.8, wall * 0.95, 60, 30, false));
    w.Quad({600, 0, -400}, {600, 0, near}, {600, 480, near}, {600, 480, -400},
           Blocks(wall * 0.8, wall * 0.95, 60, 30, false));
    w.Quad({-600, 480, -400}, {600, 480, -400}, {600, 480, near}, {-600, 480, near}, Plain(wall * 0.5));
    w.Box({-50, 0, -50}, {50, 300, 50}, Plain({0.62, 0.6, 0.56}));
    w.Quad(
        {-599, 150, -50}, {-599, 150, -250}, {-599, 330, -250}, {-599, 330, -50},
        [](st_V3 q) {
            // Bars 10 cm wide through the window's middle at z = -150, y = 240.
            const bool bar = std::fabs(q.z + 150) < 5 || std::fabs(q.y - 240) < 5;
            return bar ? st_Colour{0.15, 0.15, 0.18} : st_Colour{0.9, 0.9, 0.8};
        },
        0, true);
    w.Quad({-420, 0, -399}, {-280, 0, -399}, {-280, 230, -399}, {-420, 230, -399},
           Plain({0.3, 0.22, 0.15}));  // to the room
    s.clear = {0, 0, 0};
    return s;
}

// Barrel staves: vertical boards round the barrel, darker iron hoops across them.
SurfaceFn Staves(st_Colour wood, st_Colour iron, st_V3 centre)
{
    return [=](st_V3 p) {
        // The angle round the upright axis, scaled from -pi..pi to -8..8, so there are sixteen
        // staves with a seam at each whole number. The solids are boxes; the pattern alone makes
        // them look like barrels.
        const double around = std::atan2(p.z - centre.z, p.x - centre.x) * 8.0 / kPi;
        const double seam = std::fabs(around - std::round(around)) < 0.06 ? 0.6 : 1.0;
        // Height above the foot, so centre has to be the bottom middle and not the middle of the
        // body. The hoops sit at 18 and 92 cm, each 8 cm wide; a cask 40 cm high shows just the
        // lower one.
        const double h = p.y - centre.y;
        const bool hoop = std::fabs(h - 18) < 4 || std::fabs(h - 92) < 4;
        return hoop ? iron : wood * (seam * (0.85 + 0.15 * std::fabs(std::sin(std::floor(around) * 7.1))));
    };
}

// Built like Room, with the same grid and cell size, but with a notch in the floor's corner for
// the barrel.
st_SceneOutput Cellar()
{
    st_SceneOutput s;
    st_Layout& l = s.layout;
    l.scene = "cellar";
    l.cameraName = "cellar_cam";
    l.camera = st_ExportCamera::LookingAt({80, 300, 950}, {0, 70, -40}, 300);
    l.camera.fov = 64.0 * kPi / 180.0;
    l.camera.horizontalFov = true;
    l.ambient = {0.2, 0.19, 0.22};

    // Walkable floor: x -400..400, z -300..300 in 50 cm cells. The pillar (cells 7..8 x 5..6)
    // is a hole; the barrel's corner (cells 0..1 x 0..1) a notch in the rim; the cask ledge
    // (cells 13..15 x 0..2, 40 cm high) an island behind a one-cell gutter.
    st_GridMesh floor;
    // The barrel's cells span x -400..-300 and z -300..-200. The painted barrel, x -385..-305 and
    // z -285..-205, stands inside that notch, so nobody can walk into it.
    AppendGrid(floor, 16, 12, 50.0f, -400.0f, -300.0f, [](int ix, int iz) {
        return !InRect(ix, iz, 7, 8, 5, 6) && !InRect(ix, iz, 0, 1, 0, 1) && !InRect(ix, iz, 12, 15, 0, 3);
    });
    AppendGrid(floor, 3, 3, 50.0f, 250.0f, -300.0f, nullptr, [](float, float) { return 40.0f; });
    s.meshes.push_back(FromGrid("cellar_walk", floor));
    // Examine mesh: the cells in front of the barrel.
    st_GridMesh front;
    // The two cells next to the notch, x -400..-300 and z -200..-150.
    AppendGrid(front, 2, 1, 50.0f, -400.0f, -200.0f, nullptr);
    s.meshes.push_back(FromGrid("cellar_barrel_examine", front));
    s.meshes.push_back(BoxMesh("cellar_pillar", "Ruvo/ScenePillar", {100, 380, 100}));
    // 5 cm wider to each side than the painted lantern. Its origin is the bottom middle, so
    // lantern.y is the height of the lantern's foot.
    s.meshes.push_back(BoxMesh("cellar_click_lantern", "Ruvo/SceneHidden", {50, 60, 30}));
    s.meshes.push_back(BoxMesh("cellar_click_barrel", "Ruvo/SceneHidden", {100, 110, 100}));

    const st_Placement origin;
    AddEntity(l, "nm_cellar_walk", "cellar_walk", origin);
    AddEntity(l, "cm_cellar_walk", "cellar_walk", origin);
    AddEntity(l, "em_barrel", "cellar_barrel_examine", origin);
    AddEntity(l, "ao_pillar", "cellar_pillar", origin);
    // The lantern hangs on the back wall; the barrel stands in the corner left of it.
    const st_V3 lantern{100, 110, -285}, barrel{-345, 0, -245};
    // The position comes from the constants that also place the painted lantern and the flame
    // helper, so moving it there moves all three. The barrel works the same way.
    AddEntity(l, "co_items_lantern", "cellar_click_lantern", {lantern, {}, {1, 1, 1}});
    AddEntity(l, "co_items_barrel", "cellar_click_barrel", {barrel, {}, {1, 1, 1}});

    st_LayoutLight torch = MakeLight("cellar_torch_light", "omni", {-390, 200, 60}, {1.0, 0.68, 0.38},
                                     {0.3, 0.2, 0.1}, 900, 1, 0.002, 0.00001);
    // Above the ceiling at 380, shining down through it.
    st_LayoutLight grate =
        MakeSpot("cellar_grate_spot", {150, 420, -250}, {0, 0, 80}, {0.55, 0.6, 0.75}, {0.1, 0.1, 0.15}, 1500, 40, 25,
                 "cellar_cookie.png");
    st_LayoutLight sun =
        MakeSpot("shadowlight_cellar_sun", {200, 600, -500}, {0, 0, 0}, {0.4, 0.4, 0.45}, {0, 0, 0}, 3000, 60, 45);
    l.lights = {torch, grate, sun};

    // The hero comes down the stairs in the left wall.
    AddHelper(l, "sp_default", {-300, 0, 175});
    AddHelper(l, "sp_default_target", {-200, 0, 125});
    AddHelper(l, "op_characters_hero", {375, 0, 275});
    AddHelper(l, "op_characters_hero_target", {325, 0, 225});
    AddHelper(l, "positions_characters_hero", {-250, 0, 250});
    AddHelper(l, "cellar_stairs", {-375, 0, 175});
    // Where the lantern's flame burns and where the barrel's lid lies, for patches and effects.
    AddHelper(l, "cellar_lantern_flame", {lantern.x, lantern.y + 30, lantern.z});
    AddHelper(l, "cellar_barrel_lid", {barrel.x, 110, barrel.z});

    st_Lighting& p = l.picture;
    p.ambient = l.ambient;
    // Unlike in the other two scenes, the painted sun follows the grate spot here and not the
    // shadow light.
    p.sunDirection = Normalise(grate.target - grate.position);
    p.sun = {0.35, 0.37, 0.45};
    p.points = {{torch.position, {1.0, 0.68, 0.38}, torch.range, torch.constant, torch.linear, torch.quadratic}};
    p.fogType = 3;
    p.fog = {0.07, 0.07, 0.09};
    p.fogStart = 900;
    p.fogEnd = 3500;

    // The picture: stone floor and walls, the pillar, the cask ledge, the barrel, the lantern on
    // its hook and the stairs going up through the left wall.
    st_Solids& w = s.solids;
    const st_Colour stone{0.5, 0.48, 0.45}, wall{0.5, 0.46, 0.42}, oak{0.5, 0.32, 0.18}, iron{0.16, 0.15, 0.15};
    const double near = 850;  // in front of the camera: the rasteriser does not clip
    w.Quad({-400, 0, near}, {400, 0, near}, {400, 0, -300}, {-400, 0, -300}, Tiles(stone, stone * 0.8, 50));
    w.Quad({200, 0.2, -300}, {250, 0.2, -300}, {250, 0.2, -100}, {200, 0.2, -100}, Plain({0.1, 0.1, 0.11}));
    w.Quad({200, 0.2, -150}, {400, 0.2, -150}, {400, 0.2, -100}, {200, 0.2, -100}, Plain({0.1, 0.1, 0.11}));
    w.Box({250, 0, -300}, {400, 40, -150}, Blocks(stone * 0.75, stone * 0.9, 50, 20, true));
    // Three boxes, each 38 cm wide with 7 cm between them: x 262..300, 307..345 and 352..390, all
    // on the ledge from 250 to 400. Each gets its own centre, so the staves run round each cask
    // separately.
    for (int k = 0; k < 3; ++k)  // casks lying on the ledge
        w.Box({262.0 + 45 * k, 40, -290}, {300.0 + 45 * k, 80, -170},
              Staves(oak * 0.8, iron, {281.0 + 45 * k, 40, -230}));
    w.Quad({-400, 0, -300}, {400, 0, -300}, {400, 380, -300}, {-400, 380, -300},
           Blocks(wall * 0.8, wall, 60, 30, true));
    w.Quad({-400, 0, near}, {-400, 0, -300}, {-400, 380, -300}, {-400, 380, near},
           Blocks(wall * 0.75, wall * 0.9, 60, 30, false));
    w.Quad({400, 0, -300}, {400, 0, near}, {400, 380, near}, {400, 380, -300},
           Blocks(wall * 0.75, wall * 0.9, 60, 30, false));
    w.Quad({-400, 380, -300}, {400, 380, -300}, {400, 380, near}, {-400, 380, near}, Boards(wall * 0.45, 40));
    w.Box({-50, 0, -50}, {50, 380, 50}, Plain({0.62, 0.6, 0.56}));
    // The barrel with its lid, closed.
    w.Box({barrel.x - 40, 0, barrel.z - 40}, {barrel.x + 40, 105, barrel.z + 40}, Staves(oak, iron, barrel));
    // Half a centimetre above the barrel's top at 105, and set in by 2 cm so that the rim shows
    // round it.
    w.Quad({barrel.x - 38, 105.5, barrel.z + 38}, {barrel.x + 38, 105.5, barrel.z + 38},
           {barrel.x + 38, 105.5, barrel.z - 38}, {barrel.x - 38, 105.5, barrel.z - 38}, Boards(oak * 0.7, 12));
    // The lantern, cold: an iron frame round dark glass, on a hook.
    w.Box({lantern.x - 3, lantern.y + 60, -300}, {lantern.x + 3, lantern.y + 66, lantern.z}, Plain(iron));
    w.Box({lantern.x - 20, lantern.y, lantern.z - 14}, {lantern.x + 20, lantern.y + 60, lantern.z + 14},
          [=](st_V3 q) {
              // Iron within 4 cm of the left and right edges, in the lowest 6 cm and in the top 7;
              // dark glass in between.
              const bool frame = std::fabs(std::fabs(q.x - lantern.x) - 20) < 4 || q.y - lantern.y < 6 ||
                                 q.y - lantern.y > 53;
              return frame ? iron : st_Colour{0.25, 0.24, 0.2};
          });
    // The stairs up: a dark opening in the left wall with steps rising into it.
    w.Quad({-399, 0, 240}, {-399, 0, 110}, {-399, 230, 110}, {-399, 230, 240}, Plain({0.05, 0.045, 0.045}), 0, true);
    for (int k = 0; k < 4; ++k)
        w.Box({-399.0 - 25 * (k + 1), 0, 115}, {-399.0 - 25 * k, 25.0 * (k + 1), 235}, Plain(stone * (0.55 - 0.1 * k)));
    s.clear = {0, 0, 0};
    return s;
}

// The smallest rectangle of pixels whose foreground alpha is not zero.
bool ForegroundBox(const st_Picture& pic, int& x0, int& y0, int& x1, int& y1)
{
    // Starts turned inside out, so the first pixel found sets all four bounds. If none is found,
    // x1 stays at -1, below x0, and the result is false. The bounds include the pixels they name.
    x0 = pic.width;
    y0 = pic.height;
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if (pic.foreground[(size_t(y) * pic.width + x) * 4 + 3]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 >= x0;
}

// Carries one scene from its description to its files: layout, meshes, rendered picture and, if
// there is a foreground, the patch cut from it. It goes on after a failure and reports it at the
// end.
bool WriteScene(const std::string& meshFolder, const std::string& sceneFolder, const st_SceneOutput& s)
{
    bool ok = WriteLayout(sceneFolder, s.layout);
    for (const st_Mesh& m : s.meshes)
        ok = WriteMeshXml(meshFolder, m) && ok;
    const st_Picture pic = Render(s.layout.camera, s.solids, s.layout.picture, s.clear);
    ok = WritePng(sceneFolder + "/" + s.layout.scene + "_bg.png", pic.width, pic.height, 3, pic.rgb) && ok;
    std::printf("%s: picture %dx%d\n", s.layout.scene.c_str(), pic.width, pic.height);
    int x0, y0, x1, y1;
    if (ForegroundBox(pic, x0, y0, x1, y1)) {
        // Both bounds are inclusive, hence the + 1: columns 3 to 5 make a width of 3.
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        std::vector<unsigned char> cut(size_t(w) * h * 4);
        // Copied row by row, because a row of the cut is shorter than a row of the picture.
        for (int y = 0; y < h; ++y)
            std::copy_n(&pic.foreground[(size_t(y + y0) * pic.width + x0) * 4], size_t(w) * 4, &cut[size_t(y) * w * 4]);
        ok = WritePng(sceneFolder + "/" + s.layout.scene + "_fg.png", w, h, 4, cut) && ok;
        std::printf("%s: foreground patch x=%d y=%d width=%d height=%d\n", s.layout.scene.c_str(), x0, y0, w, h);
    }
    for (const auto& h : s.layout.helpers) {
        double px, py;
        // Tells where each helper falls on the backdrop, in picture pixels, for placing patches by
        // hand. Helpers for which Project returns false are left out.
        if (s.layout.camera.Project(h.second.position, px, py))
            std::printf("%s: helper %s at pixel %.1f %.1f\n", s.layout.scene.c_str(), h.first.c_str(), px, py);
    }
    return ok;
}

}  // namespace

// Exit code 2 for wrong arguments, 1 if any file could not be written, 0 otherwise. Both folders
// have to exist already, since fopen doesn't create them.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <mesh xml folder> <scene folder>\n", argv[0]);
        return 2;
    }
    const std::string meshes = argv[1], out = argv[2];
    bool ok = WriteScene(meshes, out, Room());
    ok = WriteScene(meshes, out, Hall()) && ok;
    ok = WriteScene(meshes, out, Cellar()) && ok;
    ok = WriteCandleFrames(out + "/room_candle_flame.png") && ok;
    ok = WriteGlow(out + "/room_door_glow.png", 64, 64) && ok;
    // The cookie file names must equal those the scenes give to MakeSpot. The last number is how
    // many panes the window has in each direction.
    ok = WriteCookie(out + "/room_cookie.png", 2) && ok;
    ok = WriteCookie(out + "/hall_cookie.png", 3) && ok;
    ok = WriteCookie(out + "/cellar_cookie.png", 4) && ok;
    ok = WriteWhite(out + "/no_cookie.png") && ok;
    ok = WriteMaterials(out + "/scenes.material") && ok;
    return ok ? 0 : 1;
}
