// Writes the demo's innkeeper as OGRE XML (OgreXMLConverter turns the files into .mesh and
// .skeleton):
//
//   ruvo_innkeeper_gen <output folder>
//
// innkeeper.skeleton    bones root, motion (root motion: the innkeeper stays put),
//                       spine, neck, head, arm_l, arm_r; the chores behind the counter
//                       ("pour" holds the motion bone at the tap, in room coordinates: where
//                       the pouring is done, and no motion while it plays); two idles
//                       for the moments nothing else moves it
// innkeeper_body.mesh   legs, apron, arms and head (boxes)
//
// Every animation swings out and back to the binding pose, so any of them may follow any other
// without a jump.
#include "OgreXmlWriter.h"

using namespace ogrexml;

namespace {

enum { ROOT, MOTION, SPINE, NECK, HEAD, ARM_L, ARM_R };

std::vector<st_Bone> Bones()
{
    return {{"root", "", {0, 0, 0}},       {"motion", "", {0, 0, 0}},       {"spine", "root", {0, 95, 0}},
            {"neck", "spine", {0, 65, 0}}, {"head", "neck", {0, 10, 0}},    {"arm_l", "spine", {26, 60, 0}},
            {"arm_r", "spine", {-26, 60, 0}}};
}

// The tap on the room's dais, where the innkeeper pours, facing the room.
const st_Vec kTap{300, 30, -230};

// A bone held at one place over the whole length.
st_Track Still(const std::string& bone, double length, st_Vec at, double yaw)
{
    return {bone, {{0, at, yaw, 0}, {length, at, yaw, 0}}};
}

std::vector<st_Animation> Animations()
{
    return {{"stand", 2.0, {Sway("spine", 2.0, 0, 3)}},
            {"look_around", 1.5, {Sway("head", 1.5, 40, 0)}},
            {"to_work", 1.0, {Sway("spine", 1.0, 0, 15)}},
            {"wipe", 2.0, {Sway("spine", 2.0, 0, 20), Sway("arm_r", 2.0, 45, 30)}},
            {"polish", 2.5, {Sway("arm_l", 2.5, 20, 40), Sway("arm_r", 2.5, -20, 40)}},
            {"from_work", 1.0, {Sway("spine", 1.0, 0, -10)}},
            {"to_serve", 1.2, {Sway("spine", 1.2, 30, 0)}},
            {"pour", 1.8, {Sway("arm_r", 1.8, 0, 60), Sway("head", 1.8, 0, 15), Still("motion", 1.8, kTap, 0)}},
            {"from_serve", 1.2, {Sway("spine", 1.2, -30, 0)}},
            {"idle_breathe", 3.0, {Sway("spine", 3.0, 0, 2)}},
            {"idle_glance", 2.5, {Sway("head", 2.5, 15, 0)}}};
}

st_SubMesh Body()
{
    st_SubMesh s{"body", "Innkeeper/Apron", {}};
    AddBox(s.geometry, {0, 128, 0}, {48, 66, 30}, SPINE);
    AddBox(s.geometry, {0, 166, 0}, {14, 10, 14}, NECK);
    AddBox(s.geometry, {13, 48, 0}, {16, 96, 16}, ROOT);
    AddBox(s.geometry, {-13, 48, 0}, {16, 96, 16}, ROOT);
    AddBox(s.geometry, {31, 130, 0}, {12, 56, 12}, ARM_L);
    AddBox(s.geometry, {-31, 130, 0}, {12, 56, 12}, ARM_R);
    return s;
}

st_SubMesh Head()
{
    st_SubMesh s{"head", "Innkeeper/Skin", {}};
    AddBox(s.geometry, {0, 186, 0}, {26, 30, 26}, HEAD);
    AddBox(s.geometry, {0, 178, 13.5}, {14, 8, 1}, HEAD);  // moustache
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
    const bool ok = WriteSkeleton(dir + "innkeeper.skeleton.xml", Bones(), Animations()) &&
                    WriteMesh(dir + "innkeeper_body.mesh.xml", {Body(), Head()}, "innkeeper.skeleton");
    if (!ok)
        std::fprintf(stderr, "Writing the innkeeper failed.\n");
    return ok ? 0 : 1;
}
