// Small writers of OGRE XML meshes and skeletons for the demo's puppet generators
// (OgreXMLConverter turns the files into .mesh and .skeleton). Units are centimetres, y up.
#pragma once
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ogrexml {

const double kPi = 3.14159265358979323846;

struct st_Vec {
    double x = 0, y = 0, z = 0;
};

struct st_Vertex {
    st_Vec position;
    st_Vec normal;
    int bone = 0;
};

struct st_Geometry {
    std::vector<st_Vertex> vertices;
    std::vector<int> indices;  // triangles
};

// An axis-aligned box; each face has its own four vertices so normals stay flat.
inline void AddBox(st_Geometry& g, st_Vec c, st_Vec size, int bone)
{
    const double hx = size.x / 2, hy = size.y / 2, hz = size.z / 2;
    struct Face {
        st_Vec n, u, v;
    };
    const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
                           {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    for (const Face& f : faces) {
        const int base = static_cast<int>(g.vertices.size());
        const double su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            st_Vertex v;
            v.position = {c.x + f.n.x * hx + (f.u.x * su[k] + f.v.x * sv[k]) * hx,
                          c.y + f.n.y * hy + (f.u.y * su[k] + f.v.y * sv[k]) * hy,
                          c.z + f.n.z * hz + (f.u.z * su[k] + f.v.z * sv[k]) * hz};
            v.normal = f.n;
            v.bone = bone;
            g.vertices.push_back(v);
        }
        g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

struct st_SubMesh {
    std::string name;
    std::string material;
    st_Geometry geometry;
};

// A mesh of skinned submeshes, every vertex bound to one bone of the skeleton.
inline bool WriteMesh(const std::string& path, const std::vector<st_SubMesh>& subs, const std::string& skeleton)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f, "<mesh>\n  <submeshes>\n");
    for (const st_SubMesh& s : subs) {
        const st_Geometry& g = s.geometry;
        std::fprintf(f, "    <submesh material=\"%s\" usesharedvertices=\"false\" use32bitindexes=\"false\" "
                        "operationtype=\"triangle_list\">\n",
                     s.material.c_str());
        std::fprintf(f, "      <faces count=\"%zu\">\n", g.indices.size() / 3);
        for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
            std::fprintf(f, "        <face v1=\"%d\" v2=\"%d\" v3=\"%d\"/>\n", g.indices[i], g.indices[i + 1],
                         g.indices[i + 2]);
        std::fprintf(f, "      </faces>\n      <geometry vertexcount=\"%zu\">\n", g.vertices.size());
        std::fprintf(f, "        <vertexbuffer positions=\"true\" normals=\"true\">\n");
        for (const st_Vertex& v : g.vertices)
            std::fprintf(f,
                         "          <vertex><position x=\"%g\" y=\"%g\" z=\"%g\"/>"
                         "<normal x=\"%g\" y=\"%g\" z=\"%g\"/></vertex>\n",
                         v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z);
        std::fprintf(f, "        </vertexbuffer>\n      </geometry>\n      <boneassignments>\n");
        for (size_t i = 0; i < g.vertices.size(); ++i)
            std::fprintf(f, "        <vertexboneassignment vertexindex=\"%zu\" boneindex=\"%d\" weight=\"1\"/>\n", i,
                         g.vertices[i].bone);
        std::fprintf(f, "      </boneassignments>\n    </submesh>\n");
    }
    std::fprintf(f, "  </submeshes>\n  <skeletonlink name=\"%s\"/>\n  <submeshnames>\n", skeleton.c_str());
    for (size_t i = 0; i < subs.size(); ++i)
        std::fprintf(f, "    <submeshname name=\"%s\" index=\"%zu\"/>\n", subs[i].name.c_str(), i);
    std::fprintf(f, "  </submeshnames>\n</mesh>\n");
    const bool ok = std::ferror(f) == 0;
    return (std::fclose(f) == 0) && ok;
}

struct st_Bone {
    std::string name;
    std::string parent;  // "" for a root bone
    st_Vec position;     // relative to the parent
};

// A key of one bone track, relative to the bone's binding pose: translation and a yaw (degrees,
// around y) followed by a pitch (degrees, around x).
struct st_Key {
    double time;
    st_Vec translate;
    double yaw = 0;
    double pitch = 0;
};

struct st_Track {
    std::string bone;
    std::vector<st_Key> keys;
};

struct st_Animation {
    std::string name;
    double length;
    std::vector<st_Track> tracks;
};

// Axis and angle of the rotation yaw (around y) after pitch (around x).
inline void AxisAngle(double yawDeg, double pitchDeg, double& angle, st_Vec& axis)
{
    const double y = yawDeg * kPi / 360, p = pitchDeg * kPi / 360;  // half angles
    const double w = std::cos(y) * std::cos(p);
    const double x = std::cos(y) * std::sin(p);
    const double yy = std::sin(y) * std::cos(p);
    const double z = -std::sin(y) * std::sin(p);
    const double s = std::sqrt(x * x + yy * yy + z * z);
    angle = 2 * std::atan2(s, w);
    axis = s > 1e-12 ? st_Vec{x / s, yy / s, z / s} : st_Vec{0, 1, 0};
}

inline bool WriteSkeleton(const std::string& path, const std::vector<st_Bone>& bones,
                          const std::vector<st_Animation>& anims)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(f, "<skeleton>\n  <bones>\n");
    for (size_t i = 0; i < bones.size(); ++i)
        std::fprintf(f, "    <bone id=\"%zu\" name=\"%s\"><position x=\"%g\" y=\"%g\" z=\"%g\"/>"
                        "<rotation angle=\"0\"><axis x=\"0\" y=\"1\" z=\"0\"/></rotation></bone>\n",
                     i, bones[i].name.c_str(), bones[i].position.x, bones[i].position.y, bones[i].position.z);
    std::fprintf(f, "  </bones>\n  <bonehierarchy>\n");
    for (const st_Bone& b : bones)
        if (!b.parent.empty())
            std::fprintf(f, "    <boneparent bone=\"%s\" parent=\"%s\"/>\n", b.name.c_str(), b.parent.c_str());
    std::fprintf(f, "  </bonehierarchy>\n  <animations>\n");
    for (const st_Animation& a : anims) {
        std::fprintf(f, "    <animation name=\"%s\" length=\"%g\">\n      <tracks>\n", a.name.c_str(), a.length);
        for (const st_Track& t : a.tracks) {
            std::fprintf(f, "        <track bone=\"%s\">\n          <keyframes>\n", t.bone.c_str());
            for (const st_Key& k : t.keys) {
                double angle;
                st_Vec axis;
                AxisAngle(k.yaw, k.pitch, angle, axis);
                std::fprintf(f, "            <keyframe time=\"%g\"><translate x=\"%g\" y=\"%g\" z=\"%g\"/>"
                                "<rotate angle=\"%.9g\"><axis x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/></rotate></keyframe>\n",
                             k.time, k.translate.x, k.translate.y, k.translate.z, angle, axis.x, axis.y, axis.z);
            }
            std::fprintf(f, "          </keyframes>\n        </track>\n");
        }
        std::fprintf(f, "      </tracks>\n    </animation>\n");
    }
    std::fprintf(f, "  </animations>\n</skeleton>\n");
    const bool ok = std::ferror(f) == 0;
    return (std::fclose(f) == 0) && ok;
}

// A track on one bone sampled every step seconds from f(t) over [0, length].
inline st_Track Sampled(const std::string& bone, double length, double step, const std::function<st_Key(double)>& f)
{
    st_Track t{bone, {}};
    const int n = static_cast<int>(std::ceil(length / step - 1e-9));
    for (int i = 0; i <= n; ++i) {
        const double time = i == n ? length : i * step;
        st_Key k = f(time);
        k.time = time;
        t.keys.push_back(k);
    }
    return t;
}

// One swing out and back over the length, as yaw and pitch amplitudes.
inline st_Track Sway(const std::string& bone, double length, double yawAmplitude, double pitchAmplitude)
{
    return Sampled(bone, length, length / 8, [=](double t) {
        st_Key k{};
        k.yaw = yawAmplitude * std::sin(2 * kPi * t / length);
        k.pitch = pitchAmplitude * std::sin(2 * kPi * t / length);
        return k;
    });
}

}  // namespace ogrexml
