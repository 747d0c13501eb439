// Writes the demo hero as OGRE XML (OgreXMLConverter turns the files into .mesh and .skeleton):
//
//   ruvo_hero_gen <output folder>
//
// hero.skeleton        bones root, motion (the second root bone: root motion), spine, neck, head,
//                      eye_l, eye_r, foot_l, foot_r; walk loops, turns, idles, one-shots
// hero_extra.skeleton  the same bones and handles with two more animations
// hero_body.mesh       torso, neck and legs (boxes)
// hero_head.mesh       head, eyes and mouth with the poses eyelid_l/r, mouth_a/o/m, emo_smile
// hero_head_anims.mesh the same head with the pose animation "blink" (source of copied tracks)
// hero_hat.mesh        a cylinder on its own one-bone skeleton hero_hat.skeleton ("hat_tip")
//
// Units are centimetres, y up, the hero faces +z. Every animation track has a key every
// 0.25 s or less, so the turns never interpolate more than 90 degrees between two keys.
// Spine, neck and head point their x axis up and their -z axis forward, the eyes their x
// axis forward and their y axis up: the axes the engine's look-at control turns them by.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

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
int AddBox(st_Geometry& g, st_Vec c, st_Vec size, int bone)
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
void AddCylinder(st_Geometry& g, st_Vec c, double radius, double height, int segments, int bone)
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

bool WriteMesh(const std::string& path, const std::vector<st_SubMesh>& subs, const std::string& skeleton)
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

// ---- Skeletons ----

// A rotation as a unit quaternion.
struct st_Rot {
    double w = 1, x = 0, y = 0, z = 0;
};

st_Rot Mul(const st_Rot& a, const st_Rot& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

st_Rot Inverse(const st_Rot& r) { return {r.w, -r.x, -r.y, -r.z}; }

st_Vec Rotate(const st_Rot& r, const st_Vec& v)
{
    const st_Rot p = Mul(Mul(r, {0, v.x, v.y, v.z}), Inverse(r));
    return {p.x, p.y, p.z};
}

// Half a turn around the diagonal of x and y: x up, y to the side, -z forward.
const st_Rot kHeadAxes{0, std::sqrt(0.5), std::sqrt(0.5), 0};
// A quarter turn around -y: x forward, y up.
const st_Rot kEyeAxes{std::sqrt(0.5), 0, -std::sqrt(0.5), 0};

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
void AxisAngle(double yawDeg, double pitchDeg, double& angle, st_Vec& axis)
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

bool WriteSkeleton(const std::string& path, const std::vector<st_Bone>& bones, const std::vector<st_Animation>& anims)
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
        const st_Vec p = Rotate(Inverse(parent), bones[i].position);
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
                axis = Rotate(Inverse(own), axis);
                const st_Vec move = Rotate(Inverse(parent), k.translate);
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

// Bone handles: the order of this list.
enum { ROOT, MOTION, SPINE, NECK, HEAD, EYE_L, EYE_R, FOOT_L, FOOT_R };

std::vector<st_Bone> HeroBones()
{
    return {{"root", "", {0, 0, 0}},
            {"motion", "", {0, 0, 0}},
            {"spine", "root", {0, 90, 0}, kHeadAxes},
            {"neck", "spine", {0, 60, 0}, kHeadAxes},
            {"head", "neck", {0, 10, 0}, kHeadAxes},
            {"eye_l", "head", {6, 12, 10}, kEyeAxes},
            {"eye_r", "head", {-6, 12, 10}, kEyeAxes},
            {"foot_l", "root", {12, 10, 0}},
            {"foot_r", "root", {-12, 10, 0}}};
}

// A track on one bone sampled every step seconds from f(t) over [0, length].
st_Track Sampled(const std::string& bone, double length, double step, const std::function<st_Key(double)>& f)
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

// Root motion: straight ahead by distance while turning by yaw degrees, both linear in time.
st_Track RootMotion(double length, double distance, double yaw)
{
    return Sampled("motion", length, 0.25 * length, [=](double t) {
        st_Key k{};
        k.translate = {0, 0, distance * t / length};
        k.yaw = yaw * t / length;
        return k;
    });
}

// Feet swinging back and forth once per period (the animation's length unless given), in
// opposite phase; a foot is down at every half period.
std::vector<st_Track> Stride(double length, double amplitude, double period = 0)
{
    if (period <= 0)
        period = length;
    auto foot = [=](const char* bone, double phase) {
        return Sampled(bone, length, period / 8, [=](double t) {
            st_Key k{};
            k.pitch = amplitude * std::sin(2 * kPi * t / period + phase);
            return k;
        });
    };
    return {foot("foot_l", 0), foot("foot_r", kPi)};
}

st_Track Sway(const char* bone, double length, double yawAmplitude, double pitchAmplitude)
{
    return Sampled(bone, length, length / 8, [=](double t) {
        st_Key k{};
        k.yaw = yawAmplitude * std::sin(2 * kPi * t / length);
        k.pitch = pitchAmplitude * std::sin(2 * kPi * t / length);
        return k;
    });
}

std::vector<st_Animation> HeroAnimations()
{
    std::vector<st_Animation> a;
    auto walk = [&](const std::string& name, double length, double distance, double yaw, double stride,
                    double period) {
        st_Animation anim{name, length, {RootMotion(length, distance, yaw)}};
        for (const st_Track& t : Stride(length, stride, period))
            anim.tracks.push_back(t);
        a.push_back(anim);
    };
    // A positive yaw turns towards +x, the hero's left.
    walk("walk", 1.0, 100, 0, 25, 0);
    walk("walk_left", 1.0, 100, 30, 25, 0);
    walk("walk_right", 1.0, 100, -30, 25, 0);
    walk("run", 0.6, 120, 0, 40, 0);
    // Turns are named by the angle they turn clockwise (seen from above, towards -x first), so
    // that blending two neighbours gives an angle between them. The walk turns stride in step
    // with the walk loop: they end at its time (length modulo 1 s).
    // They step nearly on the spot: the walk goes on close to where it began, and a turn never
    // passes the point it turns to (60 units ahead on the path).
    walk("walk_turn_0", 1.0, 30, 0, 20, 1.0);
    walk("walk_turn_90", 1.0, 30, -90, 20, 1.0);
    walk("walk_turn_180", 1.5, 20, -180, 20, 1.0);
    walk("walk_turn_270", 1.0, 30, 90, 20, 1.0);
    for (int deg : {0, 90, 180, 270, 360})
        a.push_back({"turn_" + std::to_string(deg), deg == 360 ? 2.0 : 1.0, {RootMotion(deg == 360 ? 2.0 : 1.0, 0, -deg)}});
    a.push_back({"idle_look", 2.0, {Sway("head", 2.0, 20, 0)}});
    a.push_back({"idle_breathe", 3.0, {Sway("spine", 3.0, 0, 4)}});
    a.push_back({"wave", 1.5, {Sway("spine", 1.5, 10, 0), Sway("head", 1.5, -10, 5)}});
    a.push_back({"nod", 1.0, {Sway("head", 1.0, 0, 15)}});
    a.push_back({"scratch_head", 2.0, {Sway("neck", 2.0, 0, 20)}});
    return a;
}

std::vector<st_Animation> ExtraAnimations()
{
    return {{"bow", 1.2, {Sway("spine", 1.2, 0, 30)}},
            {"jump", 1.0, {Sampled("motion", 1.0, 0.125, [](double t) {
                 st_Key k{};
                 k.translate = {0, 40 * std::sin(kPi * t), 0};
                 return k;
             })}}};
}

// ---- Meshes ----

st_SubMesh Body()
{
    st_SubMesh s{"body", "Hero/Cloth", {}, {}, {}};
    AddBox(s.geometry, {0, 120, 0}, {40, 60, 24}, SPINE);
    AddBox(s.geometry, {0, 155, 0}, {12, 10, 12}, NECK);
    AddBox(s.geometry, {12, 50, 0}, {14, 80, 14}, FOOT_L);
    AddBox(s.geometry, {-12, 50, 0}, {14, 80, 14}, FOOT_R);
    AddBox(s.geometry, {12, 5, 5}, {14, 10, 24}, FOOT_L);
    AddBox(s.geometry, {-12, 5, 5}, {14, 10, 24}, FOOT_R);
    return s;
}

// The head with eyes and mouth. Face 0 of a box (its first four vertices) looks along +z;
// vertices 2 and 3 of it are the upper corners.
st_SubMesh Head(bool withAnimations)
{
    st_SubMesh s{"head", "Hero/Skin", {}, {}, {}};
    AddBox(s.geometry, {0, 175, 0}, {24, 30, 24}, HEAD);
    const int eyeL = AddBox(s.geometry, {6, 177, 12.5}, {5, 4, 1}, EYE_L);
    const int eyeR = AddBox(s.geometry, {-6, 177, 12.5}, {5, 4, 1}, EYE_R);
    const int mouth = AddBox(s.geometry, {0, 167, 12.5}, {8, 2, 1}, HEAD);
    auto lid = [](const char* name, int eye) {
        return st_Pose{name, {{eye + 2, {0, -4, 0}}, {eye + 3, {0, -4, 0}}}};
    };
    s.poses.push_back(lid("eyelid_l", eyeL));
    s.poses.push_back(lid("eyelid_r", eyeR));
    s.poses.push_back({"mouth_a", {{mouth, {0, -4, 0}}, {mouth + 1, {0, -4, 0}}}});
    s.poses.push_back({"mouth_o", {{mouth, {2, -3, 0}}, {mouth + 1, {-2, -3, 0}}, {mouth + 2, {-2, 1, 0}}, {mouth + 3, {2, 1, 0}}}});
    s.poses.push_back({"mouth_m", {{mouth + 2, {0, -1, 0}}, {mouth + 3, {0, -1, 0}}}});
    s.poses.push_back({"emo_smile", {{mouth + 1, {1, 2, 0}}, {mouth + 2, {1, 2, 0}}, {mouth, {-1, 2, 0}}, {mouth + 3, {-1, 2, 0}}}});
    if (withAnimations)
        s.animations.push_back({"blink", 0.3, {{0, {{0, 0}, {1, 0}}}, {0.15, {{0, 1}, {1, 1}}}, {0.3, {{0, 0}, {1, 0}}}}});
    return s;
}

st_SubMesh Hat()
{
    st_SubMesh s{"hat", "Hero/Hat", {}, {}, {}};
    AddCylinder(s.geometry, {0, 0, 0}, 16, 3, 16, 0);
    AddCylinder(s.geometry, {0, 3, 0}, 10, 14, 16, 0);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::vector<st_Bone> hatBones = {{"hat", "", {0, 0, 0}}};
    std::vector<st_Animation> hatAnims = {{"hat_tip", 2.0, {Sway("hat", 2.0, 0, 25)}}};
    const bool ok = WriteSkeleton(dir + "hero.skeleton.xml", HeroBones(), HeroAnimations()) &&
                    WriteSkeleton(dir + "hero_extra.skeleton.xml", HeroBones(), ExtraAnimations()) &&
                    WriteSkeleton(dir + "hero_hat.skeleton.xml", hatBones, hatAnims) &&
                    WriteMesh(dir + "hero_body.mesh.xml", {Body()}, "hero.skeleton") &&
                    WriteMesh(dir + "hero_head.mesh.xml", {Head(false)}, "hero.skeleton") &&
                    WriteMesh(dir + "hero_head_anims.mesh.xml", {Head(true)}, "hero.skeleton") &&
                    WriteMesh(dir + "hero_hat.mesh.xml", {Hat()}, "hero_hat.skeleton");
    if (!ok)
        std::fprintf(stderr, "Writing the hero failed.\n");
    return ok ? 0 : 1;
}
