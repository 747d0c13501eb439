// Writes the painting studio of chapter 1 (studio.layout.xml, seen from straight above like
// the altar: 0.5 scene units a backdrop pixel, +X right, +Z down): the canvas (a square facing
// up whose texture coordinates run with the picture, u to the right and v downwards), the
// colour pots and their click squares as OGRE XML; the materials of the studio and of the
// painting game; and its pictures as uncompressed A8R8G8B8 DDS files: the backdrop, the blank
// canvas, the brush, the scene's canvas texture and the solution, a broad red band across the
// middle of the blank canvas.
// The backdrop goes with the scenes' pictures, the materials and the game's pictures with the
// minigames' materials.
//   gen_paint <mesh xml folder> <scene folder> <minigame folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct st_Colour {
    const char* name;
    int r, g, b;
};
// The paint colours; the blank canvas is a warm white that none of them matches.
const st_Colour kColours[] = {
    {"red", 200, 40, 40}, {"green", 40, 160, 60}, {"white", 250, 250, 250}, {"orange", 240, 140, 30},
    {"purple", 120, 50, 150}};
const st_Colour kBlank = {"blank", 232, 224, 200};
// The solution's band, in fractions of the canvas's height.
const double kBandTop = 0.35, kBandBottom = 0.65;

// The canvas is a 320 x 320 square; the pots are discs (studio.layout.xml places both).
const double kCanvasSize = 320, kPotRadius = 24;

std::uint32_t Argb(int a, int r, int g, int b)
{
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

void Put32(std::FILE* file, std::uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

// An uncompressed A8R8G8B8 DDS picture without mipmaps; pixel(x, y) gives each pixel.
bool WriteDds(const std::string& path, int width, int height, const std::function<std::uint32_t(int, int)>& pixel)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    std::fwrite("DDS ", 1, 4, file);
    Put32(file, 124);                            // header size
    Put32(file, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    Put32(file, std::uint32_t(height));
    Put32(file, std::uint32_t(width));
    Put32(file, std::uint32_t(width) * 4);  // pitch
    Put32(file, 0);                         // depth
    Put32(file, 0);                         // mipmaps
    for (int i = 0; i < 11; ++i)
        Put32(file, 0);
    Put32(file, 32);           // pixel format size
    Put32(file, 0x40 | 0x1);   // RGB with alpha
    Put32(file, 0);            // no FourCC
    Put32(file, 32);           // bits a pixel
    Put32(file, 0x00ff0000u);  // red
    Put32(file, 0x0000ff00u);  // green
    Put32(file, 0x000000ffu);  // blue
    Put32(file, 0xff000000u);  // alpha
    Put32(file, 0x1000);       // a texture
    for (int i = 0; i < 4; ++i)
        Put32(file, 0);
    std::vector<std::uint32_t> row(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = pixel(x, y);
        for (std::uint32_t value : row)
            Put32(file, value);
    }
    return std::fclose(file) == 0;
}

struct st_Vertex {
    double x, y, z, u, v;
};

// A mesh of one submesh of triangles facing up (+Y).
bool WriteMesh(const std::string& path, const std::string& material, const std::vector<st_Vertex>& vertices,
               const std::vector<int>& indices)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(file,
                 "<mesh><submeshes><submesh material=\"%s\" usesharedvertices=\"false\" use32bitindexes=\"false\" "
                 "operationtype=\"triangle_list\">\n<faces count=\"%zu\">\n",
                 material.c_str(), indices.size() / 3);
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        std::fprintf(file, "<face v1=\"%d\" v2=\"%d\" v3=\"%d\"/>\n", indices[i], indices[i + 1], indices[i + 2]);
    std::fprintf(file,
                 "</faces><geometry vertexcount=\"%zu\"><vertexbuffer positions=\"true\" normals=\"true\" "
                 "texture_coords=\"1\" texture_coord_dimensions_0=\"2\">\n",
                 vertices.size());
    for (const st_Vertex& v : vertices)
        std::fprintf(file,
                     "<vertex><position x=\"%.4f\" y=\"%.4f\" z=\"%.4f\"/><normal x=\"0\" y=\"1\" z=\"0\"/>"
                     "<texcoord u=\"%.4f\" v=\"%.4f\"/></vertex>\n",
                     v.x, v.y, v.z, v.u, v.v);
    std::fprintf(file, "</vertexbuffer></geometry></submesh></submeshes></mesh>\n");
    return std::fclose(file) == 0;
}

// A square of the given size centred on the origin, u along +X and v along +Z.
bool WriteSquare(const std::string& path, const std::string& material, double size)
{
    const double h = size / 2;
    return WriteMesh(path, material, {{-h, 0, -h, 0, 0}, {-h, 0, h, 0, 1}, {h, 0, h, 1, 1}, {h, 0, -h, 1, 0}},
                     {0, 1, 2, 0, 2, 3});
}

// A disc of the given radius facing up, made of 24 triangles around its centre.
bool WriteDisc(const std::string& path, const std::string& material, double radius)
{
    const double pi = 3.14159265358979323846;
    const int n = 24;
    std::vector<st_Vertex> vertices = {{0, 0, 0, 0.5, 0.5}};
    std::vector<int> indices;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * i / n;
        vertices.push_back({radius * std::cos(a), 0, radius * std::sin(a), 0.5 + 0.5 * std::cos(a),
                            0.5 + 0.5 * std::sin(a)});
        indices.insert(indices.end(), {0, (i + 1) % n + 1, i + 1});
    }
    return WriteMesh(path, material, vertices, indices);
}

bool WriteMaterials(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(file, "// The painting studio and its game; written by tools/paint/gen_paint.cpp.\n");
    // The canvas as the scene shows it until the game paints on it.
    std::fprintf(file,
                 "material leinwand\n{\n    technique\n    {\n        pass\n        {\n            lighting off\n"
                 "            texture_unit\n            {\n                texture leinwand.dds\n"
                 "                filtering none\n            }\n        }\n    }\n}\n");
    for (const st_Colour& colour : kColours)
        std::fprintf(file,
                     "material studio_pot_%s\n{\n    technique\n    {\n        pass\n        {\n"
                     "            lighting off\n            cull_hardware none\n            texture_unit\n"
                     "            {\n                colour_op_ex source1 src_manual src_current %.3f %.3f %.3f\n"
                     "            }\n        }\n    }\n}\n",
                     colour.name, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    // What the game prints: the blank canvas replaces everything, the brush adds its opaque
    // disc, a colour paints the strokes below it and keeps their alpha.
    std::fprintf(file,
                 "material mg_paint_canvas\n{\n    technique\n    {\n        pass\n        {\n"
                 "            lighting off\n            depth_check off\n            texture_unit\n            {\n"
                 "                texture mg_paint_canvas.dds\n                filtering none\n            }\n"
                 "        }\n    }\n}\n");
    std::fprintf(file,
                 "material mg_paint_brush\n{\n    technique\n    {\n        pass\n        {\n"
                 "            lighting off\n            depth_check off\n            scene_blend alpha_blend\n"
                 "            texture_unit\n            {\n                texture mg_paint_brush.dds\n"
                 "                filtering none\n            }\n        }\n    }\n}\n");
    for (const st_Colour& colour : kColours)
        std::fprintf(file,
                     "material mg_paint_%s\n{\n    technique\n    {\n        pass\n        {\n"
                     "            lighting off\n            depth_check off\n"
                     "            separate_scene_blend dest_alpha zero zero one\n            texture_unit\n"
                     "            {\n                colour_op_ex source1 src_manual src_current %.3f %.3f %.3f\n"
                     "            }\n        }\n    }\n}\n",
                     colour.name, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
    return std::fclose(file) == 0;
}

bool WriteLayoutMeshes(const std::string& work)
{
    bool ok = WriteSquare(work + "/studio_canvas.mesh.xml", "leinwand", kCanvasSize);
    ok = WriteSquare(work + "/studio_pot_click.mesh.xml", "studio_pot_red", 2 * kPotRadius + 8) && ok;
    for (const st_Colour& colour : kColours)
        ok = WriteDisc(work + "/studio_pot_" + std::string(colour.name) + ".mesh.xml",
                       "studio_pot_" + std::string(colour.name), kPotRadius) &&
             ok;
    return ok;
}

bool WritePictures(const std::string& scenes, const std::string& data)
{
    const std::uint32_t blank = Argb(255, kBlank.r, kBlank.g, kBlank.b);
    const st_Colour& red = kColours[0];
    bool ok = WriteDds(data + "/mg_paint_solution.dds", 1024, 1024, [&](int, int y) {
        const double v = (y + 0.5) / 1024.0;
        return v >= kBandTop && v < kBandBottom ? Argb(255, red.r, red.g, red.b) : blank;
    });
    ok = WriteDds(data + "/leinwand.dds", 512, 512, [&](int, int) { return blank; }) && ok;
    ok = WriteDds(data + "/mg_paint_canvas.dds", 64, 64, [&](int, int) { return blank; }) && ok;
    ok = WriteDds(data + "/mg_paint_brush.dds", 64, 64, [](int x, int y) {
        const double dx = x - 31.5, dy = y - 31.5;
        return dx * dx + dy * dy <= 32.0 * 32.0 ? Argb(255, 255, 255, 255) : Argb(0, 255, 255, 255);
    }) && ok;
    // The backdrop: a plank wall with a shadow where the easel stands, pixel (512, 384) under
    // the scene's origin.
    ok = WriteDds(scenes + "/studio_bg.dds", 1024, 768, [](int x, int y) {
        const bool seam = (y % 64) < 3;
        const int shade = 90 + (x * 7 + (y / 64) * 37) % 23;
        const bool easel = x >= 40 && x < 704 && y >= 34 && y < 700;
        if (easel)
            return Argb(255, 60, 44, 30);
        return seam ? Argb(255, 50, 36, 24) : Argb(255, shade + 30, shade, shade - 30);
    }) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <mesh xml folder> <scene folder> <minigame folder>\n", argv[0]);
        return 2;
    }
    bool ok = WriteLayoutMeshes(argv[1]);
    ok = WriteMaterials(std::string(argv[3]) + "/paint.material") && ok;
    ok = WritePictures(argv[2], argv[3]) && ok;
    return ok ? 0 : 1;
}
