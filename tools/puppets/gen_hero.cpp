// Writes the demo hero as OGRE XML (OgreXMLConverter turns the files into .mesh and .skeleton):
//
//   ruvo_hero_gen <output folder>
//
// hero.skeleton        bones root, motion (the second root bone: root motion), spine, neck, head,
//                      eye_l, eye_r, foot_l, foot_r; walk loops, turns, idles, one-shots
// hero_extra.skeleton  the same bones and handles with three more animations
// hero_body.mesh       torso, neck and legs (boxes)
// hero_head.mesh       head, eyes and mouth with the poses eyelid_l/r, mouth_a/o/m, emo_smile
// hero_head_anims.mesh the same head with the pose animation "blink" (source of copied tracks)
// hero_hat.mesh        a cylinder on its own one-bone skeleton hero_hat.skeleton ("hat_tip")
//
// Units are centimetres, y up, the hero faces +z. Every animation track has a key every
// 0.25 s or less, so the turns never interpolate more than 90 degrees between two keys.
// Spine, neck and head point their x axis up and their -z axis forward, the eyes their x
// axis forward and their y axis up: the axes the engine's look-at control turns them by.
#include "OgreXmlWriter.h"

using namespace ogrexml;

namespace {

// ---- Skeletons ----

// Half a turn around the diagonal of x and y: x up, y to the side, -z forward.
const st_Rot kHeadAxes{0, std::sqrt(0.5), std::sqrt(0.5), 0};
// A quarter turn around -y: x forward, y up.
const st_Rot kEyeAxes{std::sqrt(0.5), 0, -std::sqrt(0.5), 0};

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

// Leaning over the table: the motion bone stays at the spot in front of the table where the
// lean is done, in room coordinates (facing the table), so the spot is the animation's origin
// and the lean itself moves the hero nowhere.
const st_Vec kLeanSpot{-40, 0, 45};

std::vector<st_Animation> ExtraAnimations()
{
    return {{"bow", 1.2, {Sway("spine", 1.2, 0, 30)}},
            {"lean", 1.5, {Sway("spine", 1.5, 0, 25), {"motion", {{0, kLeanSpot, 180, 0}, {1.5, kLeanSpot, 180, 0}}}}},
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
    const bool ok = WriteSkeleton(dir + "hero.skeleton.xml", HeroBones(), HeroAnimations(), true) &&
                    WriteSkeleton(dir + "hero_extra.skeleton.xml", HeroBones(), ExtraAnimations(), true) &&
                    WriteSkeleton(dir + "hero_hat.skeleton.xml", hatBones, hatAnims, true) &&
                    WriteMesh(dir + "hero_body.mesh.xml", {Body()}, "hero.skeleton") &&
                    WriteMesh(dir + "hero_head.mesh.xml", {Head(false)}, "hero.skeleton") &&
                    WriteMesh(dir + "hero_head_anims.mesh.xml", {Head(true)}, "hero.skeleton") &&
                    WriteMesh(dir + "hero_hat.mesh.xml", {Hat()}, "hero_hat.skeleton");
    if (!ok)
        std::fprintf(stderr, "Writing the hero failed.\n");
    return ok ? 0 : 1;
}
