// Writes the main menu's book and its pictures:
//
//   ruvo_menubook_gen <xml folder> <picture folder>
//
// xml folder:     Seite1-front, Seite1-back, seite2-front, seite2-back, seite3 (.mesh.xml) and
//                 seite1, seite2 (.skeleton.xml), for OgreXMLConverter
// picture folder: backdrop.rgb (2048 x 2048 RGB: the 2000 x 1500 picture of the study and
//                 its margin, cut into the four menu_back quarters), lightmap.rgba (512 x 512
//                 RGBA, the candle's glow over the whole picture)
//
// The book lies open on a table under the menu camera. The pages hang on the node "_pages"
// at (11.77, 76.1, -8.87) and seite3 on "_pages2" at (11.77, 97.373, -8.87); the spine is
// placed where the camera's view axis meets the table, so the spread is centred in the view.
// The sheets stack with a small step between faces: front and back of the cover on top,
// then sheet 2, then seite3. Each sheet turns over its spine (from right to left) in one
// second, bending a little on the way, and ends as a mirror of where it began.
//
// Page faces are grids mapped 0..1: u from the left to the right edge and v from the top
// (far side) to the bottom (near side) of the page as it is read; a back face is mapped for
// the way it lies after its turn. The picture shows the open book's paper under the faces
// (the printed pages are transparent where nothing is printed).
//
// The tool projects the page corners through the menu camera and fails when the opened
// spread does not fill a good part of a 4:3 view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Normalised(V3 a) { return a * (1.0 / Length(a)); }

struct Quat {
    double w = 1, x = 0, y = 0, z = 0;
};
Quat Mul(Quat a, Quat b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}
V3 Rotate(Quat q, V3 v)
{
    const Quat p = Mul(Mul(q, {0, v.x, v.y, v.z}), {q.w, -q.x, -q.y, -q.z});
    return {p.x, p.y, p.z};
}
Quat AxisAngle(V3 axis, double radians)
{
    axis = Normalised(axis);
    const double s = std::sin(radians / 2);
    return {std::cos(radians / 2), axis.x * s, axis.y * s, axis.z * s};
}

// ---- The menu camera and its picture ----

const V3 kEye{-2.2887497, 166.15927, 97.67836};
const V3 kTarget{-1.1311777, 86.53436, 3.6806793};
const double kPictureFov = 0.75923699;  // the picture's field of view
const double kCameraFovY = 45.0 * kPi / 180;
const double kPictureWidth = 2000, kPictureHeight = 1500;
const V3 kPagesNode{11.77, 76.1, -8.87};
const V3 kPages2Node{11.77, 97.373, -8.87};

struct st_View {
    V3 right, up, forward;
    V3 pictureCentre;
    double pictureScale;  // world units per picture pixel
};

st_View MenuView()
{
    const Quat q0{-0.90726775, -0.42050844, 0.0055862442, -0.0025891615};
    const Quat turn = AxisAngle(Rotate(q0, {0, 0, -1}), -3.0 * kPi / 180);
    const Quat q1 = Mul(turn, q0);
    st_View v;
    v.right = Rotate(q1, {1, 0, 0});
    v.up = Rotate(q1, {0, 0, -1});
    v.forward = Rotate(q1, {0, -1, 0});
    v.pictureCentre = kEye + (kTarget - kEye) * 10.0;
    const double distance = Length(v.pictureCentre - kEye);
    // A vertical field of view of a 4:3 picture, as the engine's backdrop scales it.
    const double wide = 2 * std::atan(std::tan(kPictureFov / 2) / 0.75);
    v.pictureScale = 2 * std::tan(wide / 2) * distance / kPictureWidth *
                     ((1 / std::cos(kPictureFov / 2) - 1) * 0.6 + 1);
    return v;
}

// Normalised device coordinates of a point for a camera zoomed by the backdrop (projection / zoom).
bool Project(const st_View& v, V3 p, double aspect, double zoom, double& x, double& y)
{
    const V3 d = p - kEye;
    const double depth = Dot(d, v.forward);
    if (depth <= 0)
        return false;
    const double t = std::tan(kCameraFovY / 2);
    x = Dot(d, v.right) / (depth * t * aspect * zoom);
    y = Dot(d, v.up) / (depth * t * zoom);
    return true;
}

// The world ray from the eye through a picture pixel.
V3 PixelRay(const st_View& v, double px, double py)
{
    const V3 onPlane = v.pictureCentre + v.right * ((px - kPictureWidth / 2) * v.pictureScale) +
                       v.up * ((kPictureHeight / 2 - py) * v.pictureScale);
    return Normalised(onPlane - kEye);
}

// ---- The book, in the coordinates of the node "_pages" ----

const double kPageWidth = 28;   // from the spine outwards
const double kPageDepth = 43;   // far edge to near edge
const double kSpineGap = 0.15;  // the faces start a little off the spine
const double kStep = 0.05;      // height between stacked faces
const int kColumns = 12, kRows = 8;

struct st_Book {
    double spineX, centreZ;  // node-local
};

st_Book PlaceBook(const st_View& v)
{
    // Where the view axis meets the table.
    const double t = (kPagesNode.y - kEye.y) / v.forward.y;
    const V3 hit = kEye + v.forward * t;
    return {hit.x - kPagesNode.x, hit.z - kPagesNode.z};
}

struct st_Vertex {
    V3 position, normal;
    double u, v;
    std::vector<std::pair<int, double>> weights;  // bone, weight
};

struct st_Mesh {
    std::vector<st_Vertex> vertices;
    std::vector<int> indices;
};

double Smoothstep(double a, double b, double x)
{
    const double t = std::min(1.0, std::max(0.0, (x - a) / (b - a)));
    return t * t * (3 - 2 * t);
}

// Bones of a sheet: the spine, then two joints at a third and two thirds of the width. A
// vertex at distance r from the spine follows them with weights blended around each joint.
std::vector<std::pair<int, double>> SheetWeights(double r)
{
    const double j1 = kPageWidth / 3, j2 = 2 * kPageWidth / 3, blend = kPageWidth / 10;
    const double a = Smoothstep(j1 - blend, j1 + blend, r);  // towards bone 1
    const double b = Smoothstep(j2 - blend, j2 + blend, r);  // towards bone 2
    std::vector<std::pair<int, double>> w = {{0, 1 - a}, {1, a - b}, {2, b}};
    w.erase(std::remove_if(w.begin(), w.end(), [](const std::pair<int, double>& e) { return e.second < 1e-4; }),
            w.end());
    double sum = 0;
    for (const auto& e : w)
        sum += e.second;
    for (auto& e : w)
        e.second /= sum;
    return w;
}

// One page face on the right of the spine at height y. Facing up it reads as a right page;
// facing down it is mapped as the left page it becomes after turning over the spine.
st_Mesh PageFace(const st_Book& book, double y, bool facingUp, bool skinned)
{
    st_Mesh m;
    const double z0 = book.centreZ - kPageDepth / 2;
    for (int row = 0; row <= kRows; ++row)
        for (int col = 0; col <= kColumns; ++col) {
            const double s = double(col) / kColumns, t = double(row) / kRows;
            const double r = kSpineGap + s * (kPageWidth - kSpineGap);
            st_Vertex v;
            v.position = {book.spineX + r, y, z0 + t * kPageDepth};
            v.normal = {0, facingUp ? 1.0 : -1.0, 0};
            v.u = facingUp ? s : 1 - s;
            v.v = t;
            if (skinned)
                v.weights = SheetWeights(r);
            m.vertices.push_back(v);
        }
    auto at = [](int row, int col) { return row * (kColumns + 1) + col; };
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const int a = at(row, col), b = at(row, col + 1), c = at(row + 1, col + 1), d = at(row + 1, col);
            // Counter-clockwise seen from the side the face looks to (z grows towards the viewer).
            if (facingUp)
                m.indices.insert(m.indices.end(), {a, d, c, a, c, b});
            else
                m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
        }
    return m;
}

bool WriteMesh(const std::string& path, const st_Mesh& m, const std::string& material, const std::string& skeleton)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f, "<mesh>\n  <submeshes>\n    <submesh material=\"%s\" usesharedvertices=\"false\" "
                    "use32bitindexes=\"false\" operationtype=\"triangle_list\">\n", material.c_str());
    std::fprintf(f, "      <faces count=\"%zu\">\n", m.indices.size() / 3);
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        std::fprintf(f, "        <face v1=\"%d\" v2=\"%d\" v3=\"%d\"/>\n", m.indices[i], m.indices[i + 1], m.indices[i + 2]);
    std::fprintf(f, "      </faces>\n      <geometry vertexcount=\"%zu\">\n", m.vertices.size());
    // Positions and normals in a buffer of their own: software skinning renews that buffer only,
    // so texture coordinates kept beside them would be lost in the skinned copy.
    std::fprintf(f, "        <vertexbuffer positions=\"true\" normals=\"true\">\n");
    for (const st_Vertex& v : m.vertices)
        std::fprintf(f, "          <vertex><position x=\"%.6f\" y=\"%.6f\" z=\"%.6f\"/><normal x=\"%g\" y=\"%g\" z=\"%g\"/>"
                        "</vertex>\n",
                     v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z);
    std::fprintf(f, "        </vertexbuffer>\n        <vertexbuffer texture_coords=\"1\" texture_coord_dimensions_0=\"2\">\n");
    for (const st_Vertex& v : m.vertices)
        std::fprintf(f, "          <vertex><texcoord u=\"%.6f\" v=\"%.6f\"/></vertex>\n", v.u, v.v);
    std::fprintf(f, "        </vertexbuffer>\n      </geometry>\n");
    if (!skeleton.empty()) {
        std::fprintf(f, "      <boneassignments>\n");
        for (size_t i = 0; i < m.vertices.size(); ++i)
            for (const auto& w : m.vertices[i].weights)
                std::fprintf(f, "        <vertexboneassignment vertexindex=\"%zu\" boneindex=\"%d\" weight=\"%.6f\"/>\n",
                             i, w.first, w.second);
        std::fprintf(f, "      </boneassignments>\n");
    }
    std::fprintf(f, "    </submesh>\n  </submeshes>\n");
    if (!skeleton.empty())
        std::fprintf(f, "  <skeletonlink name=\"%s\"/>\n", skeleton.c_str());
    std::fprintf(f, "</mesh>\n");
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

// The turn of a sheet: the spine bone rotates half a turn around the spine (z), easing in and
// out; the two joints lag behind while the sheet stands up, so it bends and lies flat again.
// heldAnimation (may be empty) names a second animation that keeps the sheet turned: the menu
// plays one turn at a time and stops the earlier one, so the opened cover must stay open
// while the next sheet turns.
bool WriteSheetSkeleton(const std::string& path, const std::string& animation, const st_Book& book, double pivotY,
                        const std::string& heldAnimation)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f, "<skeleton>\n  <bones>\n");
    std::fprintf(f, "    <bone id=\"0\" name=\"spine\"><position x=\"%.6f\" y=\"%.6f\" z=\"%.6f\"/>"
                    "<rotation angle=\"0\"><axis x=\"0\" y=\"0\" z=\"1\"/></rotation></bone>\n",
                 book.spineX, pivotY, book.centreZ);
    for (int i = 1; i <= 2; ++i)
        std::fprintf(f, "    <bone id=\"%d\" name=\"joint%d\"><position x=\"%.6f\" y=\"0\" z=\"0\"/>"
                        "<rotation angle=\"0\"><axis x=\"0\" y=\"0\" z=\"1\"/></rotation></bone>\n",
                     i, i, kPageWidth / 3);
    std::fprintf(f, "  </bones>\n  <bonehierarchy>\n"
                    "    <boneparent bone=\"joint1\" parent=\"spine\"/>\n"
                    "    <boneparent bone=\"joint2\" parent=\"joint1\"/>\n  </bonehierarchy>\n");
    const double length = 1.0;
    const int keys = 24;
    std::fprintf(f, "  <animations>\n    <animation name=\"%s\" length=\"%g\">\n      <tracks>\n", animation.c_str(), length);
    for (int bone = 0; bone < 3; ++bone) {
        std::fprintf(f, "        <track bone=\"%s\">\n          <keyframes>\n",
                     bone == 0 ? "spine" : bone == 1 ? "joint1" : "joint2");
        for (int k = 0; k <= keys; ++k) {
            const double time = length * k / keys;
            const double turn = kPi * Smoothstep(0, 1, time / length);
            // The lag never turns the edge below the table at the start, nor past flat at the end.
            const double angle = bone == 0 ? turn : -0.22 * turn * std::sin(turn);
            std::fprintf(f, "            <keyframe time=\"%.6f\"><translate x=\"0\" y=\"0\" z=\"0\"/>"
                            "<rotate angle=\"%.9f\"><axis x=\"0\" y=\"0\" z=\"1\"/></rotate></keyframe>\n",
                         time, angle);
        }
        std::fprintf(f, "          </keyframes>\n        </track>\n");
    }
    std::fprintf(f, "      </tracks>\n    </animation>\n");
    if (!heldAnimation.empty()) {
        std::fprintf(f, "    <animation name=\"%s\" length=\"%g\">\n      <tracks>\n", heldAnimation.c_str(), length);
        for (int bone = 0; bone < 3; ++bone) {
            std::fprintf(f, "        <track bone=\"%s\">\n          <keyframes>\n",
                         bone == 0 ? "spine" : bone == 1 ? "joint1" : "joint2");
            for (double time : {0.0, length})
                std::fprintf(f, "            <keyframe time=\"%.6f\"><translate x=\"0\" y=\"0\" z=\"0\"/>"
                                "<rotate angle=\"%.9f\"><axis x=\"0\" y=\"0\" z=\"1\"/></rotate></keyframe>\n",
                             time, bone == 0 ? kPi : 0.0);
            std::fprintf(f, "          </keyframes>\n        </track>\n");
        }
        std::fprintf(f, "      </tracks>\n    </animation>\n");
    }
    std::fprintf(f, "  </animations>\n</skeleton>\n");
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

// ---- Pictures ----

double Hash(int x, int y)
{
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

// Smooth value noise.
double Noise(double x, double y)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
    return (a * (1 - sx) + b * sx) * (1 - sy) + (c * (1 - sx) + d * sx) * sy;
}

struct st_Rgb {
    double r, g, b;
};

const V3 kCandle{-36.0, 76.1, -40.0};  // world; a candle left behind the book
const double kCandleRadius = 2.5, kCandleHeight = 16;

V3 FlamePosition() { return {kCandle.x, kCandle.y + kCandleHeight + 1.5, kCandle.z}; }

// The colour of the study seen along a ray.
st_Rgb Shade(const st_View& view, const st_Book& book, V3 ray)
{
    const V3 flame = FlamePosition();
    auto lit = [&](V3 p, st_Rgb c) {
        const double d = Length(p - flame);
        const double light = 0.25 + 1.6 / (1 + d * d / 1800);
        return st_Rgb{c.r * light, c.g * light * 0.92, c.b * light * 0.8};
    };
    // The candle: an upright cylinder, its flame a bright drop above.
    {
        const double dx = kEye.x - kCandle.x, dz = kEye.z - kCandle.z;
        const double a = ray.x * ray.x + ray.z * ray.z, b = 2 * (dx * ray.x + dz * ray.z),
                     c = dx * dx + dz * dz - kCandleRadius * kCandleRadius;
        const double disc = b * b - 4 * a * c;
        if (disc > 0) {
            const double t = (-b - std::sqrt(disc)) / (2 * a);
            const V3 p = kEye + ray * t;
            if (t > 0 && p.y >= kCandle.y && p.y <= kCandle.y + kCandleHeight) {
                const double side = std::max(0.0, Dot(Normalised({p.x - kCandle.x, 0, p.z - kCandle.z}),
                                                      Normalised(kEye - p)));
                return {0.75 * (0.5 + 0.5 * side), 0.68 * (0.5 + 0.5 * side), 0.52 * (0.5 + 0.5 * side)};
            }
        }
        // The flame: brightness by the ray's closest approach.
        const V3 toFlame = flame - kEye;
        const double along = Dot(toFlame, ray);
        const double miss = Length(toFlame - ray * along);
        if (miss < 1.6)
            return {1.0, 0.85, 0.45};
    }
    // The book: paper where the faces lie, a leather cover around it, a gutter along the spine.
    const double pagesY = kPagesNode.y;
    if (ray.y < 0) {
        const double t = (pagesY - kEye.y) / ray.y;
        const V3 p = kEye + ray * t;
        const double lx = p.x - kPagesNode.x - book.spineX, lz = p.z - kPagesNode.z - book.centreZ;
        const double r = std::fabs(lx);
        if (r <= kPageWidth && std::fabs(lz) <= kPageDepth / 2) {
            const double gutter = 0.55 + 0.45 * Smoothstep(0, 4, r);
            const double grain = 0.94 + 0.06 * Noise(p.x * 0.7, p.z * 0.7);
            const double edge = 1 - 0.12 * Smoothstep(kPageWidth - 3, kPageWidth, r);
            const double k = gutter * grain * edge;
            return lit(p, {0.93 * k, 0.86 * k, 0.70 * k});
        }
        if (r <= kPageWidth + 1.2 && std::fabs(lz) <= kPageDepth / 2 + 1.2) {
            const double k = 0.8 + 0.2 * Noise(p.x * 2, p.z * 2);
            return lit(p, {0.33 * k, 0.12 * k, 0.07 * k});
        }
        // The table: dark planks along x with grain.
        const double tableY = pagesY - 0.6;
        const double tt = (tableY - kEye.y) / ray.y;
        const V3 q = kEye + ray * tt;
        if (q.z > -95) {
            const double plank = std::fmod(std::fabs(q.z + 200), 16.0);
            const double seam = plank < 0.35 ? 0.45 : 1.0;
            const double grain = 0.75 + 0.25 * Noise(q.x * 0.08, q.z * 1.4) + 0.1 * Noise(q.x * 0.5, q.z * 6);
            const double k = seam * grain;
            return lit(q, {0.36 * k, 0.21 * k, 0.11 * k});
        }
    }
    // The wall of the study beyond the table.
    const double t = (-95 - kEye.z) / ray.z;
    const V3 w = kEye + ray * t;
    const double stones = 0.8 + 0.2 * Noise(w.x * 0.05, w.y * 0.1);
    return lit(w, {0.16 * stones, 0.12 * stones, 0.10 * stones});
}

bool WritePictures(const std::string& folder, const st_View& view, const st_Book& book)
{
    const int size = 2048;
    std::vector<unsigned char> rgb(size_t(size) * size * 3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const st_Rgb c = Shade(view, book, PixelRay(view, x + 0.5, y + 0.5));
            unsigned char* p = &rgb[(size_t(y) * size + x) * 3];
            p[0] = (unsigned char)std::lround(255 * std::min(1.0, std::max(0.0, c.r)));
            p[1] = (unsigned char)std::lround(255 * std::min(1.0, std::max(0.0, c.g)));
            p[2] = (unsigned char)std::lround(255 * std::min(1.0, std::max(0.0, c.b)));
        }
    FILE* f = std::fopen((folder + "/backdrop.rgb").c_str(), "wb");
    if (!f || std::fwrite(rgb.data(), 1, rgb.size(), f) != rgb.size() || std::fclose(f) != 0) {
        std::perror("backdrop.rgb");
        return false;
    }

    // The glow: the light patch covers 2048 x 2048 picture pixels, four per texel here.
    double fx = 0, fy = 0;
    {
        // Where the flame lies in the picture.
        const V3 d = FlamePosition() - kEye;
        const V3 n = view.forward;
        const double t = Dot(view.pictureCentre - kEye, n) / Dot(d, n);
        const V3 q = kEye + d * t - view.pictureCentre;
        fx = kPictureWidth / 2 + Dot(q, view.right) / view.pictureScale;
        fy = kPictureHeight / 2 - Dot(q, view.up) / view.pictureScale;
    }
    const int glow = 512;
    std::vector<unsigned char> rgba(size_t(glow) * glow * 4);
    for (int y = 0; y < glow; ++y)
        for (int x = 0; x < glow; ++x) {
            const double dx = (x + 0.5) * 4 - fx, dy = (y + 0.5) * 4 - fy;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double a = 0.55 * std::exp(-d * d / (2 * 420.0 * 420.0)) + 0.35 * std::exp(-d * d / (2 * 90.0 * 90.0));
            unsigned char* p = &rgba[(size_t(y) * glow + x) * 4];
            p[0] = 255;
            p[1] = 190;
            p[2] = 110;
            p[3] = (unsigned char)std::lround(255 * std::min(1.0, a));
        }
    f = std::fopen((folder + "/lightmap.rgba").c_str(), "wb");
    if (!f || std::fwrite(rgba.data(), 1, rgba.size(), f) != rgba.size() || std::fclose(f) != 0) {
        std::perror("lightmap.rgba");
        return false;
    }
    return true;
}

// The opened spread (left and right page) must lie inside a 4:3 view at the zoom the menu
// reaches (0.5) and cover a good part of it; the closed book must be in view at 0.79.
bool CheckView(const st_View& view, const st_Book& book)
{
    const double z0 = book.centreZ - kPageDepth / 2, z1 = book.centreZ + kPageDepth / 2;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    bool ok = true;
    for (double lx : {-kPageWidth, 0.0, kPageWidth})
        for (double lz : {z0, z1}) {
            const V3 p = kPagesNode + V3{book.spineX + lx, 0, lz};
            double x, y, cx, cy;
            if (!Project(view, p, 4.0 / 3.0, 0.5, x, y) || !Project(view, p, 4.0 / 3.0, 0.79, cx, cy)) {
                ok = false;
                continue;
            }
            std::printf("page corner (%.1f, %.1f, %.1f): (%.3f, %.3f) at zoom 0.5, (%.3f, %.3f) at 0.79\n", p.x, p.y,
                        p.z, x, y, cx, cy);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            ok = ok && std::fabs(x) < 0.98 && std::fabs(y) < 0.98 && std::fabs(cx) < 0.9 && std::fabs(cy) < 0.9;
        }
    // The view spans 2 in each direction.
    const double wide = (maxX - minX) / 2, high = (maxY - minY) / 2;
    std::printf("spread covers %.0f%% of the width and %.0f%% of the height at zoom 0.5\n", wide * 100, high * 100);
    ok = ok && wide > 0.55 && high > 0.4;
    if (!ok)
        std::fprintf(stderr, "The book does not fill the menu camera's view as it should.\n");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <xml folder> <picture folder>\n", argv[0]);
        return 2;
    }
    const std::string xml = std::string(argv[1]) + "/";
    const st_View view = MenuView();
    const st_Book book = PlaceBook(view);
    if (!CheckView(view, book))
        return 1;

    // Heights of the faces from the top: cover front, cover back, sheet 2 front and back,
    // seite3. Both sheets turn around the middle height, so the turned sheets stack the
    // other way round on the left: sheet 2's back on top, the cover's front at the bottom.
    const double pivot = 2 * kStep;
    bool ok = WriteSheetSkeleton(xml + "seite1.skeleton.xml", "blaettern_seite1", book, pivot, "blaettern_seite2") &&
              WriteSheetSkeleton(xml + "seite2.skeleton.xml", "blaettern_seite2", book, pivot, "") &&
              WriteMesh(xml + "Seite1-front.mesh.xml", PageFace(book, 4 * kStep, true, true), "seite1_front",
                        "seite1.skeleton") &&
              WriteMesh(xml + "Seite1-back.mesh.xml", PageFace(book, 3 * kStep, false, true), "menubook_page",
                        "seite1.skeleton") &&
              WriteMesh(xml + "seite2-front.mesh.xml", PageFace(book, 2 * kStep, true, true), "menubook_page",
                        "seite2.skeleton") &&
              WriteMesh(xml + "seite2-back.mesh.xml", PageFace(book, 1 * kStep, false, true), "menubook_page",
                        "seite2.skeleton");
    // seite3 hangs on "_pages2": lowered by the difference of the two nodes.
    st_Book under = book;
    st_Mesh last = PageFace(under, kPagesNode.y - kPages2Node.y, true, false);
    ok = ok && WriteMesh(xml + "seite3.mesh.xml", last, "menubook_page", "") && WritePictures(argv[2], view, book);
    if (!ok)
        std::fprintf(stderr, "Writing the menu book failed.\n");
    return ok ? 0 : 1;
}
