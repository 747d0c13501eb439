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
// Returns the index of its first vertex; the eight corners of face k are 4k..4k+3.
inline int AddBox(st_Geometry& g, st_Vec c, st_Vec size, int bone)
{
    const int first = static_cast<int>(g.vertices.size());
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
    return first;
}

// An upright cylinder with a closed top, bottom at c.
inline void AddCylinder(st_Geometry& g, st_Vec c, double radius, double height, int segments, int bone)
{
    const int base = static_cast<int>(g.vertices.size());
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * kPi * i / segments;
        const st_Vec n = {std::sin(a), 0, std::cos(a)};
        g.vertices.push_back({{c.x + radius * n.x, c.y, c.z + radius * n.z}, n, bone});
        g.vertices.push_back({{c.x + radius * n.x, c.y + height, c.z + radius * n.z}, n, bone});
    }
    const int top = static_cast<int>(g.vertices.size());
    g.vertices.push_back({{c.x, c.y + height, c.z}, {0, 1, 0}, bone});
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        const int a0 = base + 2 * i, a1 = a0 + 1, b0 = base + 2 * j, b1 = b0 + 1;
        g.indices.insert(g.indices.end(), {a0, b0, b1, a0, b1, a1, a1, b1, top});
    }
}

struct st_Pose {
    std::string name;
    std::vector<std::pair<int, st_Vec>> offsets;  // vertex index, offset
};

struct st_PoseKey {
    double time;
    std::vector<std::pair<int, double>> refs;  // pose index, influence
};

struct st_PoseAnimation {
    std::string name;
    double length;
    std::vector<st_PoseKey> keys;
};

struct st_SubMesh {
    std::string name;
    std::string material;
    st_Geometry geometry;
    std::vector<st_Pose> poses;
    std::vector<st_PoseAnimation> animations;  // pose tracks on this submesh
};

// Submeshes with their poses and pose animations; skinned (every vertex bound to one bone)
// when a skeleton is named.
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
            std::fprintf(f, "          <vertex><position x=\"%g\" y=\"%g\" z=\"%g\"/><normal x=\"%g\" y=\"%g\" z=\"%g\"/></vertex>\n",
                         v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z);
        std::fprintf(f, "        </vertexbuffer>\n      </geometry>\n");
        if (!skeleton.empty()) {
            std::fprintf(f, "      <boneassignments>\n");
            for (size_t i = 0; i < g.vertices.size(); ++i)
                std::fprintf(f, "        <vertexboneassignment vertexindex=\"%zu\" boneindex=\"%d\" weight=\"1\"/>\n", i,
                             g.vertices[i].bone);
            std::fprintf(f, "      </boneassignments>\n");
        }
        std::fprintf(f, "    </submesh>\n");
    }
    std::fprintf(f, "  </submeshes>\n");
    if (!skeleton.empty())
        std::fprintf(f, "  <skeletonlink name=\"%s\"/>\n", skeleton.c_str());
    std::fprintf(f, "  <submeshnames>\n");
    for (size_t i = 0; i < subs.size(); ++i)
        std::fprintf(f, "    <submeshname name=\"%s\" index=\"%zu\"/>\n", subs[i].name.c_str(), i);
    std::fprintf(f, "  </submeshnames>\n");
    bool anyPoses = false, anyAnims = false;
    for (const st_SubMesh& s : subs) {
        anyPoses = anyPoses || !s.poses.empty();
        anyAnims = anyAnims || !s.animations.empty();
    }
    if (anyPoses) {
        std::fprintf(f, "  <poses>\n");
        for (size_t i = 0; i < subs.size(); ++i)
            for (const st_Pose& p : subs[i].poses) {
                std::fprintf(f, "    <pose target=\"submesh\" index=\"%zu\" name=\"%s\">\n", i, p.name.c_str());
                for (const auto& o : p.offsets)
                    std::fprintf(f, "      <poseoffset index=\"%d\" x=\"%g\" y=\"%g\" z=\"%g\"/>\n", o.first,
                                 o.second.x, o.second.y, o.second.z);
                std::fprintf(f, "    </pose>\n");
            }
        std::fprintf(f, "  </poses>\n");
    }
    if (anyAnims) {
        std::fprintf(f, "  <animations>\n");
        for (size_t i = 0; i < subs.size(); ++i)
            for (const st_PoseAnimation& a : subs[i].animations) {
                std::fprintf(f, "    <animation name=\"%s\" length=\"%g\">\n      <tracks>\n", a.name.c_str(), a.length);
                std::fprintf(f, "        <track target=\"submesh\" index=\"%zu\" type=\"pose\">\n          <keyframes>\n", i);
                for (const st_PoseKey& k : a.keys) {
                    std::fprintf(f, "            <keyframe time=\"%g\">\n", k.time);
                    for (const auto& r : k.refs)
                        std::fprintf(f, "              <poseref poseindex=\"%d\" influence=\"%g\"/>\n", r.first, r.second);
                    std::fprintf(f, "            </keyframe>\n");
                }
                std::fprintf(f, "          </keyframes>\n        </track>\n      </tracks>\n    </animation>\n");
            }
        std::fprintf(f, "  </animations>\n");
    }
    std::fprintf(f, "</mesh>\n");
    const bool ok = std::ferror(f) == 0;
    return (std::fclose(f) == 0) && ok;
}

// A rotation as a unit quaternion.
struct st_Rot {
    double w = 1, x = 0, y = 0, z = 0;
};

inline st_Rot Mul(const st_Rot& a, const st_Rot& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

inline st_Rot Inverse(const st_Rot& r) { return {r.w, -r.x, -r.y, -r.z}; }

inline st_Vec Rotate(const st_Rot& r, const st_Vec& v)
{
    const st_Rot p = Mul(Mul(r, {0, v.x, v.y, v.z}), Inverse(r));
    return {p.x, p.y, p.z};
}

struct st_Bone {
    std::string name;
    std::string parent;  // "" for a root bone
    st_Vec position;     // offset from the parent, in the model's axes
    st_Rot axes{};       // the bone's orientation in the model's binding pose
};

// A key of one bone track, relative to the bone's binding pose: translation and a yaw (degrees,
// around y) followed by a pitch (degrees, around x), both in the model's axes.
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
    // q = qYaw * qPitch
    const double w = std::cos(y) * std::cos(p);
    const double x = std::cos(y) * std::sin(p);
    const double yy = std::sin(y) * std::cos(p);
    const double z = -std::sin(y) * std::sin(p);
    const double s = std::sqrt(x * x + yy * yy + z * z);
    angle = 2 * std::atan2(s, w);
    axis = s > 1e-12 ? st_Vec{x / s, yy / s, z / s} : st_Vec{0, 1, 0};
}

// Bones and animations of yaw/pitch/translation keys. With boneAxes, positions and keys are
// turned into each bone's binding axes; without, they are written as given (the bones' axes
// are the model's; turning by the identity would also write -0 as 0).
inline bool WriteSkeleton(const std::string& path, const std::vector<st_Bone>& bones,
                          const std::vector<st_Animation>& anims, bool boneAxes = false)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    // Positions and keys are written in the axes of the bone's parent and of the bone itself.
    auto axesOf = [&](const std::string& name) {
        for (const st_Bone& b : bones)
            if (b.name == name)
                return b.axes;
        return st_Rot{};
    };
    std::fprintf(f, "<skeleton>\n  <bones>\n");
    for (size_t i = 0; i < bones.size(); ++i) {
        const st_Rot parent = axesOf(bones[i].parent);
        const st_Vec p = boneAxes ? Rotate(Inverse(parent), bones[i].position) : bones[i].position;
        const st_Rot local = Mul(Inverse(parent), bones[i].axes);
        const double s = std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z);
        const double angle = 2 * std::atan2(s, local.w);
        const st_Vec axis = s > 1e-12 ? st_Vec{local.x / s, local.y / s, local.z / s} : st_Vec{0, 1, 0};
        std::fprintf(f, "    <bone id=\"%zu\" name=\"%s\"><position x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/>"
                        "<rotation angle=\"%.9g\"><axis x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/></rotation></bone>\n",
                     i, bones[i].name.c_str(), p.x, p.y, p.z, angle, axis.x, axis.y, axis.z);
    }
    std::fprintf(f, "  </bones>\n  <bonehierarchy>\n");
    for (const st_Bone& b : bones)
        if (!b.parent.empty())
            std::fprintf(f, "    <boneparent bone=\"%s\" parent=\"%s\"/>\n", b.name.c_str(), b.parent.c_str());
    std::fprintf(f, "  </bonehierarchy>\n  <animations>\n");
    for (const st_Animation& a : anims) {
        std::fprintf(f, "    <animation name=\"%s\" length=\"%g\">\n      <tracks>\n", a.name.c_str(), a.length);
        for (const st_Track& t : a.tracks) {
            const st_Rot own = axesOf(t.bone);
            const st_Rot parent = [&] {
                for (const st_Bone& b : bones)
                    if (b.name == t.bone)
                        return axesOf(b.parent);
                return st_Rot{};
            }();
            std::fprintf(f, "        <track bone=\"%s\">\n          <keyframes>\n", t.bone.c_str());
            for (const st_Key& k : t.keys) {
                double angle;
                st_Vec axis;
                AxisAngle(k.yaw, k.pitch, angle, axis);
                // A key turns the bone after its binding orientation: the same turn in the
                // bone's own axes; a key moves it in its parent's axes.
                if (boneAxes)
                    axis = Rotate(Inverse(own), axis);
                const st_Vec move = boneAxes ? Rotate(Inverse(parent), k.translate) : k.translate;
                std::fprintf(f, "            <keyframe time=\"%g\"><translate x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/>"
                                "<rotate angle=\"%.9g\"><axis x=\"%.9g\" y=\"%.9g\" z=\"%.9g\"/></rotate></keyframe>\n",
                             k.time, move.x, move.y, move.z, angle, axis.x, axis.y, axis.z);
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
