// Writes the meshes of the symbol puzzles in the demo's hall (puzzles.layout.xml) as OGRE XML,
// and their materials: discs of coloured sectors (the panel's circles, the stone wheels, the
// wheel of fortune), an eight-sided roller for the symbol lock and a box for buttons and
// click areas. Discs lie in the XZ plane so that a turn about their local Y axis spins them;
// the roller's axis is X, as the lock pitches it.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;
// The length of the colour cycle: the discs and the roller build this many submeshes, Material
// wraps by it, and the table in WriteMaterials needs a row for each.
const int kColours = 4;

struct st_Vertex {
    double x, y, z, nx, ny, nz;
};

// The triangles of one material. Indices count from 0 within the submesh's own vertices, three to
// a triangle.
struct st_SubMesh {
    std::string material;
    std::vector<st_Vertex> vertices;
    std::vector<unsigned> indices;
};

// Wraps k, so 5 gives Ruvo/Puzzle1. The names must match the ones WriteMaterials writes, or the
// meshes refer to materials that don't exist.
std::string Material(int k)
{
    return "Ruvo/Puzzle" + std::to_string(k % kColours);
}

// Appends three vertices of its own for each triangle instead of sharing corners, so neighbouring
// faces keep separate normals and hard edges. The corners must run counter-clockwise as seen from
// the side that shows.
void Triangle(st_SubMesh& s, const st_Vertex& a, const st_Vertex& b, const st_Vertex& c)
{
    // Taken before the insert: it is the index that a is about to get.
    const unsigned base = static_cast<unsigned>(s.vertices.size());
    s.vertices.insert(s.vertices.end(), {a, b, c});
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
}

// A flat disc of radius 1 facing +Y, sector k coloured k % 4; both faces are drawn.
std::vector<st_SubMesh> Disc(int sectors)
{
    // One submesh per colour, not per sector: with 6 sectors, colours 0 and 1 hold two sectors
    // each and colours 2 and 3 one. With fewer than 4 sectors some stay empty, and WriteMesh
    // leaves those out.
    std::vector<st_SubMesh> subs(kColours);
    for (int k = 0; k < kColours; ++k)
        subs[static_cast<size_t>(k)].material = Material(k);
    for (int k = 0; k < sectors; ++k) {
        st_SubMesh& s = subs[static_cast<size_t>(k % kColours)];
        // Each sector is a fan of a few triangles so that it looks round.
        const int steps = 6;
        for (int i = 0; i < steps; ++i) {
            // The cast keeps i / steps from being an integer division, which would be 0 for each
            // i. With 4 sectors, k = 1 and i = 3 start at 1.5 quarter turns, 135 degrees. The last
            // step ends at k + 1, exactly where the next sector begins, so no gap opens.
            const double a0 = 2 * kPi * (k + double(i) / steps) / sectors;
            const double a1 = 2 * kPi * (k + double(i + 1) / steps) / sectors;
            const st_Vertex c{0, 0, 0, 0, 1, 0};
            // Sector 0 starts at +X, and the negated sine runs the angle towards -Z. That makes c,
            // p0, p1 counter-clockwise seen from above; a positive sine would turn the top face
            // downwards.
            const st_Vertex p0{std::cos(a0), 0, -std::sin(a0), 0, 1, 0};
            const st_Vertex p1{std::cos(a1), 0, -std::sin(a1), 0, 1, 0};
            Triangle(s, c, p0, p1);
            // The underside needs its own vertices because its normal points down, and q1 comes
            // before q0 to reverse the winding.
            const st_Vertex cb{0, 0, 0, 0, -1, 0};
            const st_Vertex q0{p0.x, 0, p0.z, 0, -1, 0};
            const st_Vertex q1{p1.x, 0, p1.z, 0, -1, 0};
            Triangle(s, cb, q1, q0);
        }
    }
    return subs;
}

// An eight-sided prism along X (length 2, radius 1), face k coloured k % 4.
std::vector<st_SubMesh> Roller()
{
    std::vector<st_SubMesh> subs(kColours);
    for (int k = 0; k < kColours; ++k)
        subs[static_cast<size_t>(k)].material = Material(k);
    const int faces = 8;
    for (int k = 0; k < faces; ++k) {
        // Angles run from +Y towards +Z. The normal is taken at the middle angle am, so a face is
        // lit as flat: face 0 spans 0 to 45 degrees and its normal stands at 22.5.
        const double a0 = 2 * kPi * k / faces, a1 = 2 * kPi * (k + 1) / faces, am = (a0 + a1) / 2;
        const double ny = std::cos(am), nz = std::sin(am);
        const st_Vertex v00{-1, std::cos(a0), std::sin(a0), 0, ny, nz};
        const st_Vertex v01{-1, std::cos(a1), std::sin(a1), 0, ny, nz};
        const st_Vertex v10{1, std::cos(a0), std::sin(a0), 0, ny, nz};
        const st_Vertex v11{1, std::cos(a1), std::sin(a1), 0, ny, nz};
        // Faces k and k + 4 lie opposite each other and share a colour. The ends of the prism stay
        // open.
        st_SubMesh& s = subs[static_cast<size_t>(k % kColours)];
        Triangle(s, v00, v01, v11);
        Triangle(s, v00, v11, v10);
    }
    return subs;
}

// A box of edge 2 around the origin.
std::vector<st_SubMesh> Box(int colour)
{
    std::vector<st_SubMesh> subs(1);
    subs[0].material = Material(colour);
    const int axes[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const auto& n : axes) {
        // Two in-face directions u, v with u x v = n.
        const double nx = n[0], ny = n[1], nz = n[2];
        // For the top and bottom u is the x axis. For the four sides it is (-nz, 0, nx), which is
        // horizontal and at right angles to n.
        double ux = ny != 0 ? 1 : 0, uy = 0, uz = ny != 0 ? 0 : 0;
        if (ny == 0) {
            ux = -nz;
            uz = nx;
        }
        // v = n x u; as u is a unit vector at right angles to n, u x v gives n again, and the
        // corners below run counter-clockwise seen from outside.
        double vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
        // Starts from the face's centre, which is n itself at distance 1, and goes one unit along
        // u and v either way.
        auto corner = [&](double su, double sv) {
            return st_Vertex{nx + su * ux + sv * vx, ny + su * uy + sv * vy, nz + su * uz + sv * vz, nx, ny, nz};
        };
        st_Vertex a = corner(-1, -1), b = corner(1, -1), c = corner(1, 1), d = corner(-1, 1);
        Triangle(subs[0], a, b, c);
        Triangle(subs[0], a, c, d);
        // The same two triangles wound the other way, so the faces also show from inside the box;
        // their normals still point outwards.
        Triangle(subs[0], a, c, b);
        Triangle(subs[0], a, d, c);
    }
    return subs;
}

// Writes one file into an existing folder. A failed write returns false but leaves the partial
// file behind.
bool WriteMesh(const std::string& folder, const std::string& name, const std::vector<st_SubMesh>& subs)
{
    const std::string path = folder + "/" + name + ".mesh.xml";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f, "<mesh>\n  <submeshes>\n");
    for (const st_SubMesh& s : subs) {
        if (s.vertices.empty())
            continue;
        // The 16-bit indices hold as long as a submesh stays within 65536 vertices; the largest
        // here, a colour of the 12-sector disc, has 3 * 6 * 2 * 3 = 108.
        std::fprintf(f,
                     "    <submesh material=\"%s\" usesharedvertices=\"false\" use32bitindexes=\"false\" "
                     "operationtype=\"triangle_list\">\n      <faces count=\"%zu\">\n",
                     s.material.c_str(), s.indices.size() / 3);
        // Comparing i + 2 avoids size() - 2, which would wrap round for an empty list.
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3)
            std::fprintf(f, "        <face v1=\"%u\" v2=\"%u\" v3=\"%u\"/>\n", s.indices[i], s.indices[i + 1],
                         s.indices[i + 2]);
        std::fprintf(f, "      </faces>\n      <geometry vertexcount=\"%zu\">\n", s.vertices.size());
        std::fprintf(f, "        <vertexbuffer positions=\"true\" normals=\"true\">\n");
        for (const st_Vertex& v : s.vertices)
            std::fprintf(f,
                         "          <vertex><position x=\"%.6f\" y=\"%.6f\" z=\"%.6f\"/><normal x=\"%.6f\" "
                         "y=\"%.6f\" z=\"%.6f\"/></vertex>\n",
                         v.x, v.y, v.z, v.nx, v.ny, v.nz);
        std::fprintf(f, "        </vertexbuffer>\n      </geometry>\n    </submesh>\n");
    }
    std::fprintf(f, "  </submeshes>\n</mesh>\n");
    // The error flag has to be read before fclose ends the stream. fclose then stands first in the
    // condition, so the file is closed even after an error and a failed flush counts too.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

bool WriteMaterials(const std::string& folder)
{
    const std::string path = folder + "/puzzles.material";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const double colours[kColours][3] = {{0.85, 0.2, 0.15}, {0.95, 0.8, 0.2}, {0.2, 0.6, 0.25}, {0.2, 0.35, 0.85}};
    std::fprintf(f, "// The symbol puzzles' colours (written by tools/puzzles/gen_puzzles.cpp).\n");
    // With lighting off the surface colour comes from the texture unit, which passes on its manual
    // colour without needing a texture; hence each colour is printed twice.
    for (int k = 0; k < kColours; ++k)
        std::fprintf(f,
                     "material Ruvo/Puzzle%d\n{\n    technique\n    {\n        pass\n        {\n"
                     "            lighting off\n            cull_hardware none\n            diffuse %.2f %.2f %.2f\n"
                     "            texture_unit\n            {\n                colour_op_ex source1 src_manual "
                     "src_current %.2f %.2f %.2f\n            }\n        }\n    }\n}\n\n",
                     k, colours[k][0], colours[k][1], colours[k][2], colours[k][0], colours[k][1], colours[k][2]);
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <mesh xml folder> <material folder>\n", argv[0]);
        return 2;
    }
    const std::string work = argv[1];
    bool ok = WriteMesh(work, "puzzle_disc4", Disc(4));
    // The call stands before ok, so a failure doesn't short-circuit the remaining files; the exit
    // code still reports it.
    ok = WriteMesh(work, "puzzle_disc6", Disc(6)) && ok;
    ok = WriteMesh(work, "puzzle_wheel12", Disc(12)) && ok;
    ok = WriteMesh(work, "puzzle_roller8", Roller()) && ok;
    ok = WriteMesh(work, "puzzle_box", Box(1)) && ok;
    ok = WriteMaterials(argv[2]) && ok;
    return ok ? 0 : 1;
}
