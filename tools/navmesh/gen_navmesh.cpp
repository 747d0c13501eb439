// Writes the demo's walkable floors as OGRE mesh XML (OgreXMLConverter turns it into a .mesh).
//
//   ruvo_navmesh_gen <output.mesh.xml>
//
// The start room's floor: 1200 x 600 units (x -600..600, z -300..300) in 50-unit cells, with a
// 200 x 100 pit in the middle that cannot be walked, and a 150 x 150 island (x 750..900) that no
// path reaches from the floor.
#include <cstdio>
#include "NavGridMesh.h"

namespace {

st_GridMesh StartRoomFloor()
{
    st_GridMesh mesh;
    // Cells 10..13 x 5..6 form the pit (x -100..100, z -50..50).
    AppendGrid(mesh, 24, 12, 50.0f, -600.0f, -300.0f,
               [](int x, int z) { return !(x >= 10 && x <= 13 && z >= 5 && z <= 6); });
    AppendGrid(mesh, 3, 3, 50.0f, 750.0f, -75.0f, nullptr);
    return mesh;
}

bool WriteMeshXml(const st_GridMesh& mesh, const char* path)
{
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::perror(path);
        return false;
    }
    const size_t faces = mesh.indices.size() / 3;
    std::fprintf(f, "<mesh>\n  <submeshes>\n");
    std::fprintf(f, "    <submesh material=\"NavmeshFloor\" usesharedvertices=\"false\" use32bitindexes=\"%s\" "
                    "operationtype=\"triangle_list\">\n",
                 mesh.VertexCount() > 65535 ? "true" : "false");
    std::fprintf(f, "      <faces count=\"%zu\">\n", faces);
    for (size_t i = 0; i < faces; ++i)
        std::fprintf(f, "        <face v1=\"%u\" v2=\"%u\" v3=\"%u\" />\n", mesh.indices[3 * i],
                     mesh.indices[3 * i + 1], mesh.indices[3 * i + 2]);
    std::fprintf(f, "      </faces>\n      <geometry vertexcount=\"%zu\">\n", mesh.VertexCount());
    std::fprintf(f, "        <vertexbuffer positions=\"true\" normals=\"true\">\n");
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
        std::fprintf(f,
                     "          <vertex><position x=\"%.9g\" y=\"%.9g\" z=\"%.9g\" />"
                     "<normal x=\"0\" y=\"1\" z=\"0\" /></vertex>\n",
                     mesh.positions[3 * i], mesh.positions[3 * i + 1], mesh.positions[3 * i + 2]);
    }
    std::fprintf(f, "        </vertexbuffer>\n      </geometry>\n    </submesh>\n  </submeshes>\n</mesh>\n");
    bool ok = std::ferror(f) == 0;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        std::fprintf(stderr, "Writing %s failed.\n", path);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.mesh.xml>\n", argv[0]);
        return 2;
    }
    return WriteMeshXml(StartRoomFloor(), argv[1]) ? 0 : 1;
}
