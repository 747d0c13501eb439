// The demo's scenes ("room" and "hall" of chapter 1, "cellar" of chapter 2) hang together
// without the scene loader: their descriptions (data/gamedata/<chapter>/*.rvd) and the
// generated layouts, meshes and pictures
// (bundle gamedata/common/scenes, from tools/scenes/gen_scenes.cpp) name only things that exist,
// their navmeshes build with a hole and an island, and the backdrop pictures line up with the
// 3D layout through the engine's backdrop camera.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <Ogre.h>
#include <tinyxml.h>
#include "../../tools/scenes/BackdropProjection.h"
#include "common/XmlParse.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "sound/SoundPool.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

namespace {

// Written data is read from the source tree, while generated layouts, meshes and pictures are read
// from the bundle, so the bundle has to be built before these tests run. Both prefixes end in a
// slash because relative names are appended to them directly.
const std::string kSource = std::string(RUVO_SOURCE_DIR) + "/data/";
const std::string kBundle = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";
// Each scene, the chapter it belongs to, and whether it shows surface effects of an effect file
// (common/effects/<scene>.effects.xml).
struct st_SceneEntry {
    const char* id;
    const char* chapter;
    bool surfaceEffects;
};
// The order matters: the fixture fills m_Scenes in this order, and the candle check at the end of
// the name test takes m_Scenes[0] to be "room". The chapter decides which folder a description is
// loaded from and which scenes need spawn points for one another.
const st_SceneEntry kScenes[] = {{"room", "chapter1", true}, {"hall", "chapter1", true}, {"cellar", "chapter2", false}};

// The folders of the bundle's "GAMEDATA" resource group that the scenes use.
const char* const kGameDataFolders[] = {"",       "common/",          "common/effects/", "common/meshes/",
                                        "common/materials/", "common/minigames/", "common/characters/", "common/scenes/"};

// Accepts null, so the result of a child lookup can go straight in. A missing element, an empty
// one and one whose first child is not text all give "", and callers that care about the
// difference have to test the element itself.
std::string Text(const TiXmlElement* e)
{
    return e && e->GetText() ? e->GetText() : "";
}

// Accepts null and gives "" for a missing attribute, the same as for an empty one. The name checks
// lean on this: a forgotten attribute turns into "", which is then reported as a name that the
// looked-up set does not hold.
std::string Attr(const TiXmlElement* e, const char* name)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "";
}

// TinyXML writes to v only when the attribute is there and reads as a number, so otherwise the
// fallback stands. That is how texWidth can default to width and a missing frame count to 1.
double Num(const TiXmlElement* e, const char* name, double fallback = 0)
{
    double v = fallback;
    if (e)
        e->QueryDoubleAttribute(name, &v);
    return v;
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Where the game would find a resource of that name, "" when nowhere.
std::string FindGameData(const std::string& name)
{
    // The folders are tried in table order and the first hit wins, so a file in common/ hides one
    // of the same name in common/scenes/. Callers use the empty result to tell that the resource
    // is missing.
    for (const char* folder : kGameDataFolders)
        if (Exists(kBundle + folder + name))
            return kBundle + folder + name;
    return "";
}

// Width and height from a PNG file's header.
bool PngSize(const std::string& path, int& width, int& height)
{
    // Binary mode keeps the bytes as they are on platforms that translate line ends. The 24 bytes
    // reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height. A shorter file fails the read, and width and height then
    // keep the caller's values.
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G')
        return false;
    // PNG stores its numbers with the highest byte first, so they are put together by shifts and
    // do not depend on the machine's byte order. The bytes 0, 0, 7, 128 give 7 * 256 + 128 = 1920.
    width = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
    height = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
    return true;
}

// Prints an element without indents and line breaks, so that two copies from differently indented
// files compare equal. The order of attributes and of children still counts, and so do comments
// inside the element.
std::string Printed(const TiXmlElement* e)
{
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    e->Accept(&printer);
    return printer.Str();
}

// Visits the direct children of that name in document order and does nothing for a null parent, so
// optional sections need no check. A return in the callback, and likewise a failing ASSERT, leaves
// just that one call: the walk goes on with the next child and the test body keeps running.
template <typename F>
void EachChild(const TiXmlElement* parent, const char* name, F f)
{
    for (const TiXmlElement* c = parent ? parent->FirstChildElement(name) : nullptr; c; c = c->NextSiblingElement(name))
        f(c);
}

// Missing coordinates become 0, and a null element becomes the origin. That suits positions, but a
// scale read through this function has to be written out in the layout, because its default would
// be 0 and not 1.
scenes::st_V3 V3(const TiXmlElement* e)
{
    return {Num(e, "x"), Num(e, "y"), Num(e, "z")};
}

// The projection code calculates in double while OGRE gets floats here, so positions lose
// precision at this step and comparisons after it need a tolerance.
Ogre::Vector3 OV(const scenes::st_V3& v)
{
    return Ogre::Vector3(float(v.x), float(v.y), float(v.z));
}

// Only a missing element means no rotation. An element that lacks an attribute gets 0 for it, so
// all four have to be present. OGRE's constructor takes w first, before x, y and z.
Ogre::Quaternion OQ(const TiXmlElement* e)
{
    if (!e)
        return Ogre::Quaternion::IDENTITY;
    return Ogre::Quaternion(float(Num(e, "w")), float(Num(e, "x")), float(Num(e, "y")), float(Num(e, "z")));
}

// One scene's description and layout, with the names the layout makes as the scene loader
// names them: entity nodes by prefix, lights and their targets, helpers.
struct st_DemoScene {
    std::string id, chapter;
    bool surfaceEffects = false;
    // The two documents own the XML trees that scene and layout point into. Those pointers, and
    // the elements the tests take from them, are valid only while this object lives, which is why
    // the fixture keeps each scene behind a unique_ptr instead of moving it about.
    TiXmlDocument descriptionDoc, layoutDoc;
    const TiXmlElement* scene = nullptr;
    const TiXmlElement* layout = nullptr;
    // The names are copied out as strings, so they outlive the documents they came from. The sets
    // overlap on purpose: a helper is also a node, an animated patch with frames and an id is also
    // a patch, and shots holds fixed shots and shot generators together.
    std::set<std::string> nodes, helpers, lights, clickObjects, valueSources, patches, animatedPatches, shots;

    // Reads the description, then the layout that its first include names, and collects the names
    // of both. It returns false at the first file or element that is missing, and the object is
    // then only partly filled and must not be used. The default chapter serves the altar test,
    // which passes just an id.
    bool Load(const std::string& sceneId, const std::string& chapterId = "chapter1")
    {
        id = sceneId;
        chapter = chapterId;
        if (!ParseXmlFile(descriptionDoc, kSource + "gamedata/" + chapter + "/" + id + ".rvd"))
            return false;
        const TiXmlElement* root = descriptionDoc.FirstChildElement("ruvodata");
        scene = root ? root->FirstChildElement("scene") : nullptr;
        // The assetref has to equal the file's own name, so a description copied from another
        // scene and not renamed is turned down here.
        if (!scene || Attr(scene, "assetref") != id)
            return false;
        // The first include is the main layout: cameras, lights and helpers are taken from it
        // alone. Its position in the description therefore matters when includes are added.
        const TiXmlElement* include = scene->FirstChildElement("osmdata");
        include = include ? include->FirstChildElement("include") : nullptr;
        const std::string layoutFile = FindGameData(Attr(include, "src"));
        if (layoutFile.empty() || !ParseXmlFile(layoutDoc, layoutFile))
            return false;
        layout = layoutDoc.FirstChildElement("osmdata");
        if (!layout)
            return false;
        // The scene loader reads every include; further ones add click objects of their own.
        for (const TiXmlElement* more = include->NextSiblingElement("include"); more;
             more = more->NextSiblingElement("include")) {
            // This document dies at the end of each round, which is fine because AddEntities
            // copies names and keeps no element. Lights, helpers and cameras of a further include
            // are not collected.
            TiXmlDocument moreDoc;
            const std::string moreFile = FindGameData(Attr(more, "src"));
            if (moreFile.empty() || !ParseXmlFile(moreDoc, moreFile) || !moreDoc.FirstChildElement("osmdata"))
                return false;
            AddEntities(moreDoc.FirstChildElement("osmdata"));
        }
        AddEntities(layout);
        return LoadRest();
    }

    // Entities of a layout, named as the scene loader names their nodes.
    void AddEntities(const TiXmlElement* root)
    {
        const TiXmlElement* entities = root->FirstChildElement("entities");
        for (const TiXmlElement* e = entities ? entities->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
            const std::string name = Attr(e, "name");
            // Cuts off a three-character prefix such as "co_". Names of three characters or fewer
            // give "", which keeps substr from being called past the end of the string.
            const std::string rest = name.size() > 3 ? name.substr(3) : "";
            // One such entity stands for two nodes: "co_items_flint" gives
            // "co_positions_items_flint" for the click object and "positions_items_flint" for the
            // place. The place also counts as a helper, because click objects and placed items
            // name it as their position. Entities starting with "em_" or "nm_" fall through the
            // next branch and add no node.
            if (name.rfind("co_", 0) == 0 || name.rfind("cm_", 0) == 0) {
                nodes.insert("co_positions_" + rest);
                nodes.insert("positions_" + rest);
                helpers.insert("positions_" + rest);
                clickObjects.insert(name);
            } else if (name.rfind("em_", 0) == 0 || name.rfind("nm_", 0) == 0) {
            } else if (name.rfind("sm_", 0) == 0 || name.rfind("smx_", 0) == 0) {
                // These keep their full name as the node name, unlike the entities in the last
                // branch, which get "positions_" put in front. A description that names such a
                // node has to use the matching form.
                nodes.insert(name);
            } else {
                nodes.insert("positions_" + name);
            }
        }
    }

    bool LoadRest()
    {
        // A light brings in its own name and, where it has one, its target's name as a further
        // node, so triggers and effects may be attached to either. Only the light's own name goes
        // into lights, which is what the light controllers are checked against.
        EachChild(layout->FirstChildElement("lights"), "light", [&](const TiXmlElement* l) {
            lights.insert(Attr(l, "name"));
            nodes.insert(Attr(l, "name"));
            if (const TiXmlElement* t = l->FirstChildElement("target"))
                nodes.insert(Attr(t, "name"));
        });
        EachChild(layout->FirstChildElement("helpers"), "helper", [&](const TiXmlElement* h) {
            nodes.insert(Attr(h, "name"));
            helpers.insert(Attr(h, "name"));
        });
        EachChild(scene->FirstChildElement("valuesources"), "float",
                  [&](const TiXmlElement* f) { valueSources.insert(Attr(f, "name")); });
        EachChild(scene, "backdrop", [&](const TiXmlElement* b) {
            for (const TiXmlElement* p = b->FirstChildElement(); p; p = p->NextSiblingElement()) {
                if (!Attr(p, "id").empty())
                    patches.insert(Attr(p, "id"));
                // Only an animated patch with a frame layout is recorded here, since this set is
                // what patch event triggers and the candle's animations are checked against. A
                // patch without frames still gets into patches if it has an id.
                if (p->ValueStr() == "animatedpatch" && p->FirstChildElement("framelayout"))
                    animatedPatches.insert(Attr(p, "id"));
            }
        });
        const TiXmlElement* shotsElement = scene->FirstChildElement("shots");
        EachChild(shotsElement, "shot", [&](const TiXmlElement* s) { shots.insert(Attr(s, "name")); });
        // Generators share one set with the fixed shots because a generator may take another
        // generator as its source. The price is that a generator naming itself would be found too,
        // so the name test compares those names separately.
        EachChild(shotsElement, "shotactivator", [&](const TiXmlElement* s) { shots.insert(Attr(s, "name")); });
        return true;
    }

    // Returns null when no camera has that name. The layout must have a cameras element, since it
    // is used without a check.
    const TiXmlElement* Camera(const std::string& name) const
    {
        for (const TiXmlElement* c = layout->FirstChildElement("cameras")->FirstChildElement("camera"); c;
             c = c->NextSiblingElement("camera"))
            if (Attr(c, "name") == name)
                return c;
        return nullptr;
    }

    // The export camera of the backdrop as the generator rendered it.
    scenes::st_ExportCamera ExportCamera(const TiXmlElement* backdrop) const
    {
        // The pose comes from the layout and the picture's size from the backdrop description, so
        // both files have to belong to the same rendering. The camera must exist with its
        // position, rotation and target, as none of them is checked here.
        const TiXmlElement* c = Camera(Attr(backdrop, "cam"));
        scenes::st_ExportCamera cam;
        cam.position = V3(c->FirstChildElement("position"));
        const TiXmlElement* r = c->FirstChildElement("rotation");
        cam.rotation = {Num(r, "w"), Num(r, "x"), Num(r, "y"), Num(r, "z")};
        cam.fov = Num(c, "FOV");
        cam.target = V3(c->FirstChildElement("target")->FirstChildElement("position"));
        // Width and height are in picture pixels, the unit of the patches' x and y, so what
        // Project returns can be compared with patch positions without conversion.
        cam.width = Num(backdrop, "width");
        cam.height = Num(backdrop, "height");
        cam.horizontalFov = Attr(backdrop, "fov") == "horizontal";
        return cam;
    }
};

class DemoScenesTest : public ::testing::Test {
protected:
    // OGRE allows one root at a time, so the root is made once for the suite and shared by its
    // tests. The resource group is registered after it, because the group manager belongs to the
    // root.
    static void SetUpTestSuite()
    {
        s_Ogre = new cl_HeadlessOgre();
        // Only the scenes' own folder: the meshes and their material.
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(kBundle + "common/scenes", "FileSystem", "DemoScenes");
        groups.initialiseResourceGroup("DemoScenes");
    }
    static void TearDownTestSuite()
    {
        // The meshes have to be dropped while the root and its managers still exist, so this comes
        // before the delete. Clearing the pointer afterwards keeps it from dangling between
        // suites.
        Ogre::MeshManager::getSingleton().removeAll();
        delete s_Ogre;
        s_Ogre = nullptr;
    }
    void SetUp() override
    {
        // The scenes are parsed anew for each test, so no test sees changes made by another. An
        // ASSERT that fails here keeps the test body from running, which is why the tests use
        // m_Scenes and the layouts without checking again.
        for (const st_SceneEntry& entry : kScenes) {
            auto scene = std::make_unique<st_DemoScene>();
            ASSERT_TRUE(scene->Load(entry.id, entry.chapter)) << entry.id;
            scene->surfaceEffects = entry.surfaceEffects;
            m_Scenes.push_back(std::move(scene));
        }
    }

    static cl_HeadlessOgre* s_Ogre;
    cl_CapturingLogger m_Log;
    std::vector<std::unique_ptr<st_DemoScene>> m_Scenes;
};

cl_HeadlessOgre* DemoScenesTest::s_Ogre = nullptr;

// Counts the connected parts of a navmesh and, for each, the closed rims around it (its outline
// plus one per hole), smallest count first.
std::vector<int> RimLoopsPerPart(const cl_Navmesh& mesh)
{
    const auto& tris = mesh.GetTriangles();
    const auto& edges = mesh.GetEdges();
    // The value -1 marks a triangle not reached yet. Each unmarked triangle starts a new part,
    // which then spreads over shared edges, so triangles that touch in just a corner count as
    // separate parts.
    std::vector<int> part(tris.size(), -1);
    int parts = 0;
    for (size_t start = 0; start < tris.size(); ++start) {
        if (part[start] >= 0)
            continue;
        std::vector<size_t> open{start};
        part[start] = parts;
        while (!open.empty()) {
            const size_t t = open.back();
            open.pop_back();
            for (int e : tris[t].edges) {
                // A negative index means there is no triangle on that side of the edge. Triangles
                // are marked when they are pushed and not when they are popped, so none gets onto
                // the stack twice.
                for (int n : edges[e].triangles)
                    if (n >= 0 && part[n] < 0) {
                        part[n] = parts;
                        open.push_back(size_t(n));
                    }
            }
        }
        ++parts;
    }
    // Rim edges joined through shared vertices form the loops.
    std::map<int, std::vector<size_t>> rimAtVertex;
    // Each rim edge is filed under both its end vertices, so the walk below can go on from either
    // end. Two rims that share a vertex would be joined and count as one loop.
    for (size_t e = 0; e < edges.size(); ++e)
        if (edges[e].IsRim()) {
            rimAtVertex[edges[e].vertexA].push_back(e);
            rimAtVertex[edges[e].vertexB].push_back(e);
        }
    std::vector<bool> seen(edges.size(), false);
    std::vector<int> loops(size_t(parts), 0);
    for (size_t e = 0; e < edges.size(); ++e) {
        if (!edges[e].IsRim() || seen[e])
            continue;
        // A rim edge has a real triangle on one side and a negative index on the other, so the
        // larger of the two is the triangle, and its part owns the loop. With sides 12 and -1, the
        // loop is counted for the part of triangle 12.
        const int owner = part[size_t(std::max(edges[e].triangles[0], edges[e].triangles[1]))];
        ++loops[size_t(owner)];
        std::vector<size_t> open{e};
        seen[e] = true;
        while (!open.empty()) {
            const size_t k = open.back();
            open.pop_back();
            for (int v : {edges[k].vertexA, edges[k].vertexB})
                for (size_t n : rimAtVertex[v])
                    if (!seen[n]) {
                        seen[n] = true;
                        open.push_back(n);
                    }
        }
    }
    // The numbering of parts depends on the order of the triangles in the mesh, so the counts are
    // sorted to make the result stable. A floor with one hole gives 2 and an island without holes
    // gives 1, hence {1, 2} whichever comes first in the file.
    std::sort(loops.begin(), loops.end());
    return loops;
}

} // namespace

TEST_F(DemoScenesTest, EveryFileOfTheScenesIsWellFormedXml)
{
    // The layouts are taken from the bundle because they are generated; the other files listed by
    // path come from the source tree. The item and character includes are added from the
    // descriptions themselves, so a new include is covered without a change here.
    std::vector<std::string> files = {kSource + "gamedata/chapters.rvd"};
    for (const st_SceneEntry& entry : kScenes) {
        const std::string id = entry.id, chapter = entry.chapter;
        files.push_back(kSource + "ruvpdata/" + chapter + "/gamestate.xml");
        files.push_back(kSource + "ruvpdata/" + chapter + "/scenes/" + id + ".xml");
        files.push_back(kBundle + "common/scenes/" + id + ".layout.xml");
        if (entry.surfaceEffects)
            files.push_back(kSource + "gamedata/common/effects/" + id + ".effects.xml");
    }
    for (const auto& scene : m_Scenes) {
        EachChild(scene->scene->FirstChildElement("items"), "include",
                  [&](const TiXmlElement* i) { files.push_back(FindGameData(Attr(i, "itemfile"))); });
        EachChild(scene->scene->FirstChildElement("characters"), "include",
                  [&](const TiXmlElement* i) { files.push_back(FindGameData(Attr(i, "charfile"))); });
    }
    // EXPECT is used so that one run names each file that fails, together with the parser's
    // message.
    for (const std::string& file : files) {
        TiXmlDocument doc;
        EXPECT_TRUE(ParseXmlFile(doc, file)) << file << ": " << doc.ErrorDesc();
    }
}

TEST_F(DemoScenesTest, NavmeshesHaveAHoleAndAnUnreachableIsland)
{
    for (const auto& scene : m_Scenes) {
        SCOPED_TRACE(scene->id);
        int navmeshes = 0;
        for (const TiXmlElement* e = scene->layout->FirstChildElement("entities")->FirstChildElement(); e;
             e = e->NextSiblingElement()) {
            if (Attr(e, "name").rfind("nm_", 0) != 0)
                continue;
            ++navmeshes;
            cl_Navmesh mesh;
            ASSERT_TRUE(mesh.BuildFromMesh(Attr(e, "filename"), OV(V3(e->FirstChildElement("position"))),
                                           OQ(e->FirstChildElement("rotation")),
                                           OV(V3(e->FirstChildElement("scale"))), 0));
            // One part with its outline and one hole, one part (the island) with its outline.
            EXPECT_EQ(RimLoopsPerPart(mesh), (std::vector<int>{1, 2}));

            // The examine meshes lie on it: their tags are known and hold in front of the thing only.
            int examined = 0;
            // The examine meshes are added to the navmesh just built, so this walk has to stay
            // inside the loop over the "nm_" entities and after the build. The tag is the entity's
            // name without its prefix: "em_chest" would be looked up as "chest".
            for (const TiXmlElement* x = scene->layout->FirstChildElement("entities")->FirstChildElement(); x;
                 x = x->NextSiblingElement()) {
                const std::string name = Attr(x, "name");
                if (name.rfind("em_", 0) != 0)
                    continue;
                ++examined;
                ASSERT_TRUE(mesh.AddExamineMesh(Attr(x, "filename"), name.substr(3),
                                                OV(V3(x->FirstChildElement("position"))),
                                                OQ(x->FirstChildElement("rotation")),
                                                OV(V3(x->FirstChildElement("scale")))));
                EXPECT_EQ(mesh.GetExamineTagTable().count(name.substr(3)), 1u) << name;
            }
            EXPECT_EQ(examined, 1);

            // Where characters are put or walk to, there is floor under them at their height.
            for (const TiXmlElement* h = scene->layout->FirstChildElement("helpers")->FirstChildElement("helper"); h;
                 h = h->NextSiblingElement("helper")) {
                const std::string name = Attr(h, "name");
                // Only helpers where characters stand need floor below them; others may mark a
                // wick or a thing on a table. The third prefix covers the places of characters
                // that the game state puts into a scene.
                if (name.rfind("sp_", 0) != 0 && name.rfind("op_", 0) != 0 &&
                    name.rfind("positions_characters_", 0) != 0)
                    continue;
                const Ogre::Vector3 at = OV(V3(h->FirstChildElement("position")));
                // The ray starts 100 units above the helper, so floor at or a little above the
                // helper's height is still hit from above. A negative triangle means nothing was
                // hit, and the height may differ by 0.5: for a helper at height 0, floor at 0.3
                // passes and at 0.8 fails.
                const st_NavmeshHit hit = mesh.Drop(at + Ogre::Vector3(0, 100, 0), Ogre::Vector3::NEGATIVE_UNIT_Y);
                EXPECT_GE(hit.triangle, 0) << name;
                EXPECT_NEAR(hit.point.y, at.y, 0.5f) << name;
            }
        }
        EXPECT_EQ(navmeshes, 1);
    }
}

TEST_F(DemoScenesTest, EveryNameTheDescriptionsUseExists)
{
    TiXmlDocument items;
    ASSERT_TRUE(ParseXmlFile(items, kSource + "gamedata/common/items.rvd"));
    // The two kinds are kept apart because the descriptions use them differently: preloads and the
    // patchitem of a trigger must name a patchitem, while the included item files must name an
    // item.
    std::set<std::string> definedItems, patchItems;
    EachChild(items.FirstChildElement("ruvodata"), "item",
              [&](const TiXmlElement* i) { definedItems.insert(Attr(i, "assetref")); });
    EachChild(items.FirstChildElement("ruvodata"), "patchitem",
              [&](const TiXmlElement* i) { patchItems.insert(Attr(i, "assetref")); });
    TiXmlDocument characters;
    ASSERT_TRUE(ParseXmlFile(characters, kSource + "gamedata/common/characters.rvd"));
    std::set<std::string> definedCharacters;
    EachChild(characters.FirstChildElement("ruvodata"), "character",
              [&](const TiXmlElement* c) { definedCharacters.insert(Attr(c, "assetref")); });

    for (const auto& s : m_Scenes) {
        SCOPED_TRACE(s->id);
        const TiXmlElement* scene = s->scene;
        // These three helpers report a missing name and carry on, and the second argument tells in
        // the message which kind of element used it. An empty name is reported as well, since it
        // is in no set unless an element of the layout or description lacks its name.
        auto node = [&](const std::string& name, const char* what) {
            EXPECT_TRUE(s->nodes.count(name)) << what << " names the node '" << name << "'";
        };
        auto source = [&](const std::string& name, const char* what) {
            EXPECT_TRUE(s->valueSources.count(name)) << what << " names the value source '" << name << "'";
        };
        auto shot = [&](const std::string& name, const char* what) {
            EXPECT_TRUE(s->shots.count(name)) << what << " names the shot '" << name << "'";
        };

        // The exit is optional. Its target is looked up in the scene's own chapter folder, so an
        // exit leads to a scene of the same chapter.
        if (const TiXmlElement* exit = scene->FirstChildElement("exit")) {
            EXPECT_TRUE(Exists(kSource + "gamedata/" + s->chapter + "/" + Attr(exit, "target") + ".rvd")) << "exit";
        }
        EachChild(scene->FirstChildElement("clickobjects"), "clickobject", [&](const TiXmlElement* c) {
            EXPECT_TRUE(s->clickObjects.count(Attr(c, "name"))) << Attr(c, "name");
            EXPECT_TRUE(s->helpers.count(Attr(c, "position"))) << Attr(c, "position");
        });
        EachChild(scene->FirstChildElement("triggers"), "trigger", [&](const TiXmlElement* t) {
            const std::string type = Attr(t, "type");
            if (type == "proximity") {
                const std::string at = Text(t->FirstChildElement("position"));
                if (!at.empty())
                    node(at, "a proximity trigger");
            } else if (type == "valuesrc") {
                source(Text(t->FirstChildElement("valuesrc")), "a value-source trigger");
            } else if (type == "patchevent") {
                EXPECT_TRUE(s->animatedPatches.count(Text(t->FirstChildElement("patch")))) << "patch event trigger";
            } else if (type == "animationevent") {
                const std::string patchItem = Text(t->FirstChildElement("patchitem"));
                const std::string object = Text(t->FirstChildElement("sceneobject"));
                // Both ways of naming the animated thing are optional here. The word "avatar"
                // stands for the player's character and is accepted as it is; another object has
                // to be a defined character or item.
                EXPECT_TRUE(patchItem.empty() || patchItems.count(patchItem)) << patchItem;
                EXPECT_TRUE(object.empty() || object == "avatar" || definedCharacters.count(object) ||
                            definedItems.count(object))
                    << object;
            } else {
                // An unknown type is a failure, so that a new kind of trigger cannot pass without
                // its names being checked. Such a kind needs a branch here and an entry in the
                // expected set of the trigger-kind test.
                ADD_FAILURE() << "trigger type " << type;
            }
        });
        EachChild(scene, "backdrop", [&](const TiXmlElement* b) {
            EXPECT_TRUE(s->Camera(Attr(b, "cam"))) << "backdrop camera " << Attr(b, "cam");
            for (const TiXmlElement* p = b->FirstChildElement(); p; p = p->NextSiblingElement())
                if (const TiXmlElement* alpha = p->FirstChildElement("alpha"))
                    source(Attr(alpha, "src"), "a patch alpha");
        });
        EachChild(scene->FirstChildElement("shots"), "shotactivator", [&](const TiXmlElement* a) {
            const std::string type = Attr(a, "type");
            if (type == "mixed") {
                EXPECT_TRUE(s->helpers.count(Attr(a, "helper0"))) << Attr(a, "helper0");
                EXPECT_TRUE(s->helpers.count(Attr(a, "helper1"))) << Attr(a, "helper1");
                shot(Attr(a, "shot0"), "a mixed generator");
                shot(Attr(a, "shot1"), "a mixed generator");
            } else if (type == "pan") {
                shot(Attr(a, "shot"), "a pan generator");
                // The lookup above would accept the generator's own name, because generators are
                // in the same set as shots. A generator that takes itself as source has no picture
                // to start from, so this is ruled out separately.
                EXPECT_NE(Attr(a, "shot"), Attr(a, "name"));
            } else if (type.rfind("shake", 0) == 0) {
                shot(Attr(a, "srcshot"), "a shaking generator");
                EXPECT_NE(Attr(a, "srcshot"), Attr(a, "name"));
                source(Attr(a, "xshakesrc"), "a shaking generator");
                source(Attr(a, "yshakesrc"), "a shaking generator");
            }
        });
        // Widescreen variants of a fixed shot and of a generator.
        int variants = 0;
        // A variant counts only together with its base: "door_w" needs "door" beside it, and on
        // its own it adds nothing. The length check keeps compare from starting before the
        // beginning of a short name.
        for (const std::string& name : s->shots)
            if (name.size() > 2 && name.compare(name.size() - 2, 2, "_w") == 0 &&
                s->shots.count(name.substr(0, name.size() - 2)))
                ++variants;
        EXPECT_GE(variants, 2);
        EachChild(scene->FirstChildElement("controller"), "light", [&](const TiXmlElement* l) {
            EXPECT_TRUE(s->lights.count(Attr(l, "name"))) << Attr(l, "name");
            // A light without an intensity element ends up here as an empty source name and is
            // reported, because Attr takes the null child.
            source(Attr(l->FirstChildElement("intensity"), "src"), "a light controller");
        });
        EachChild(scene->FirstChildElement("effects"), "effect", [&](const TiXmlElement* e) {
            if (const TiXmlElement* parent = e->FirstChildElement("parent"))
                node(Text(parent), "an effect");
            if (Attr(e, "type") == "sound" && e->FirstChildElement("position"))
                node(Text(e->FirstChildElement("position")), "a sound effect");
        });
        EachChild(scene->FirstChildElement("preload"), "patchitem", [&](const TiXmlElement* p) {
            EXPECT_TRUE(patchItems.count(Attr(p, "id"))) << Attr(p, "id");
        });
        EachChild(scene->FirstChildElement("items"), "include", [&](const TiXmlElement* i) {
            TiXmlDocument doc;
            ASSERT_TRUE(ParseXmlFile(doc, FindGameData(Attr(i, "itemfile")))) << Attr(i, "itemfile");
            // Only the first item of an included file is looked up, so these files are expected to
            // hold one item each.
            const TiXmlElement* item = doc.FirstChildElement("ruvodata")->FirstChildElement("item");
            EXPECT_TRUE(definedItems.count(Attr(item, "assetref"))) << Attr(i, "itemfile");
        });
        EachChild(scene->FirstChildElement("characters"), "include", [&](const TiXmlElement* i) {
            TiXmlDocument doc;
            ASSERT_TRUE(ParseXmlFile(doc, FindGameData(Attr(i, "charfile")))) << Attr(i, "charfile");
            EXPECT_TRUE(definedCharacters.count(Attr(doc.FirstChildElement("character"), "assetref")))
                << Attr(i, "charfile");
        });
        for (const char* spawn : {"sp_default", "sp_default_target"}) {
            EXPECT_TRUE(s->helpers.count(spawn)) << spawn;
        }
        // A spawn point for coming in from each other scene of its chapter, with its target.
        for (const st_SceneEntry& entry : kScenes)
            if (const std::string other = entry.id; s->id != other && s->chapter == entry.chapter) {
                // For "room" this asks for "sp_hall" and "sp_hall_target", and for "hall" the
                // reverse. "cellar" is alone in its chapter and needs only the default pair. A
                // scene added to a chapter therefore needs spawn points in that chapter's other
                // scenes too.
                EXPECT_TRUE(s->helpers.count(std::string("sp_") + other)) << other;
                EXPECT_TRUE(s->helpers.count(std::string("sp_") + other + "_target")) << other;
            }
        EXPECT_TRUE(s->helpers.count("op_characters_hero") && s->helpers.count("op_characters_hero_target"));
    }
    // The candle's animations play patches of a scene that preloads it.
    TiXmlElement* candle = items.FirstChildElement("ruvodata")->FirstChildElement("patchitem");
    // The candle is found by position: it has to stay the first patchitem in items.rvd, and "room"
    // the first entry of kScenes. The fixture's scenes are loaded by now, so the patch names of
    // the room are known.
    ASSERT_TRUE(candle);
    EachChild(candle->FirstChildElement("animations"), "animation", [&](const TiXmlElement* a) {
        EXPECT_TRUE(m_Scenes[0]->animatedPatches.count(Attr(a, "patch"))) << Attr(a, "patch");
    });
}

TEST_F(DemoScenesTest, TriggersOfEveryKindAcrossTheScenes)
{
    std::set<std::string> kinds;
    for (const auto& s : m_Scenes)
        EachChild(s->scene->FirstChildElement("triggers"), "trigger",
                  [&](const TiXmlElement* t) { kinds.insert(Attr(t, "type")); });
    // The kinds are gathered over the scenes together, so no single scene has to use all four.
    // Comparing whole sets catches both a kind that is no longer used and one that has been added.
    EXPECT_EQ(kinds, (std::set<std::string>{"animationevent", "patchevent", "proximity", "valuesrc"}));
}

// Each chapter starts in one of its scenes, and its initial game state places things in its scenes.
TEST_F(DemoScenesTest, TheChaptersRegisterAndPlaceTheScenes)
{
    TiXmlDocument chapters;
    ASSERT_TRUE(ParseXmlFile(chapters, kSource + "gamedata/chapters.rvd"));
    std::map<std::string, std::string> startScene;
    EachChild(chapters.FirstChildElement("ruvodata"), "chapterdata", [&](const TiXmlElement* c) {
        startScene[Attr(c, "id")] = Text(c->FirstChildElement("startscene"));
        // The chapter's folder of scene descriptions reaches the bundle.
        EXPECT_TRUE(std::ifstream(kBundle + Text(c->FirstChildElement("resourcelocation")) + "/" +
                                  startScene[Attr(c, "id")] + ".rvd")
                        .good())
            << Attr(c, "id");
    });
    // A chapter missing from the register shows up here as an empty name, because operator[] makes
    // an empty entry for an unknown key.
    EXPECT_EQ(startScene["chapter1"], "room");
    EXPECT_EQ(startScene["chapter2"], "cellar");

    for (const auto& s : m_Scenes) {
        SCOPED_TRACE(s->id);
        ASSERT_TRUE(startScene.count(s->chapter));
        TiXmlDocument state;
        ASSERT_TRUE(ParseXmlFile(state, kSource + "ruvpdata/" + s->chapter + "/gamestate.xml"));
        const TiXmlElement* tree = state.FirstChildElement("gamestate");
        EXPECT_EQ(Attr(tree->FirstChildElement("currentscene"), "sceneid"), startScene[s->chapter]);
        // The game state says twice where a thing is: in its item list and under the scene that
        // holds it. This map keeps the first statement so that it can be compared with the second
        // below.
        std::map<std::string, std::string> sceneOfItem;
        EachChild(tree->FirstChildElement("items"), "item",
                  [&](const TiXmlElement* i) { sceneOfItem[Attr(i, "idref")] = Attr(i, "currentscene"); });

        TiXmlDocument asset;
        ASSERT_TRUE(ParseXmlFile(asset, kSource + "ruvpdata/" + s->chapter + "/scenes/" + s->id + ".xml"));
        EXPECT_EQ(Attr(asset.FirstChildElement("asset"), "id"), s->id);
        const TiXmlElement* entry = nullptr;
        EachChild(tree->FirstChildElement("scenes"), "scene", [&](const TiXmlElement* e) {
            if (Attr(e, "idref") == s->id)
                entry = e;
        });
        ASSERT_TRUE(entry);
        // The walkable floor the game state names is the layout's navmesh.
        const TiXmlElement* navmesh = entry->FirstChildElement("navmesh");
        ASSERT_TRUE(navmesh);
        EXPECT_EQ(Attr(navmesh, "navmeshref"), s->id + "_walk.mesh");
        // Every placed thing stands on a helper of the layout and says it is in this scene; an
        // item with a click object has the click object's node at its location.
        for (const char* kind : {"puppet", "sceneobject"}) {
            EachChild(entry, kind, [&](const TiXmlElement* o) {
                // Puppets and scene objects name their thing in different attributes, so a new
                // kind in the loop above needs its attribute chosen here.
                const std::string id = Attr(o, std::string(kind) == "puppet" ? "characterref" : "itemref");
                const std::string location = Attr(o, "locationref");
                EXPECT_TRUE(s->helpers.count(location)) << id << " at " << location;
                // A thing placed in the scene but left out of the item list gives an empty scene
                // name and fails, so both places have to be edited together. This holds for
                // characters as well as for items.
                EXPECT_EQ(sceneOfItem[id], s->id) << id;
                if (s->clickObjects.count("co_" + id)) {
                    // If the layout has "co_items_flint", an item "items_flint" placed at
                    // "positions_items_flint" needs the node "co_positions_items_flint". Placed
                    // anywhere else, the item would be drawn in one place and clickable in
                    // another.
                    EXPECT_TRUE(s->nodes.count("co_" + location)) << id << " at " << location;
                }
            });
        }
    }
}

TEST_F(DemoScenesTest, SoundsAndMusicComeFromTheCatalogue)
{
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXmlFile(doc, kSource + "gamedata/sounds.xml"));
    // The names are checked against the pool built from the catalogue and not against the XML, so
    // an entry the pool does not take in counts as missing.
    cl_SoundPool pool;
    ASSERT_TRUE(pool.LoadFromXml(doc.FirstChildElement("sounds")));
    int sounds = 0;
    for (const auto& s : m_Scenes) {
        SCOPED_TRACE(s->id);
        const TiXmlElement* music = s->scene->FirstChildElement("sound");
        music = music ? music->FirstChildElement("music") : nullptr;
        ASSERT_TRUE(music);
        EXPECT_TRUE(pool.HasSound(Attr(music, "name"))) << Attr(music, "name");
        EachChild(s->scene->FirstChildElement("effects"), "effect", [&](const TiXmlElement* e) {
            if (Attr(e, "type") != "sound")
                return;
            ++sounds;
            EXPECT_TRUE(pool.HasSound(Attr(e, "soundid"))) << Attr(e, "soundid");
        });
    }
    // The count runs over the scenes together. Without it the test would pass if the descriptions
    // had no sound effects left to check.
    EXPECT_GE(sounds, 2);
}

TEST_F(DemoScenesTest, PicturesAndMeshesExistWithTheSizesTheScenesGive)
{
    for (const auto& s : m_Scenes) {
        SCOPED_TRACE(s->id);
        EachChild(s->scene, "backdrop", [&](const TiXmlElement* b) {
            bool background = false;
            for (const TiXmlElement* p = b->FirstChildElement(); p; p = p->NextSiblingElement()) {
                // A script child has no picture, so it is passed over; any other child of a
                // backdrop must name a PNG file by its src.
                if (p->ValueStr() == "script")
                    continue;
                const std::string file = FindGameData(Attr(p, "src"));
                int w = 0, h = 0;
                ASSERT_TRUE(PngSize(file, w, h)) << Attr(p, "src");
                // The texture holds the patch's frames (one unless laid out) at the texture size.
                const TiXmlElement* frames = p->FirstChildElement("framelayout");
                const int perLine = frames ? int(Num(frames, "framesPerLine", 1)) : 1;
                const int count = frames ? int(Num(frames, "count", 1)) : 1;
                // Rounds up, so that a partly filled last line still counts: 10 frames at 4 per
                // line give (10 + 3) / 4 = 3 lines. A patch without a layout gives 1. The layout
                // must give at least one frame per line, as it is the divisor.
                const int lines = (count + perLine - 1) / perLine;
                // The texture size is per frame and falls back to the size on the picture. A patch
                // 64 wide without texWidth and with 4 frames per line needs a file 256 wide.
                EXPECT_EQ(w, int(Num(p, "texWidth", Num(p, "width"))) * perLine) << Attr(p, "src");
                EXPECT_EQ(h, int(Num(p, "texHeight", Num(p, "height"))) * lines) << Attr(p, "src");
                // Every patch lies on the picture.
                EXPECT_GE(Num(p, "x"), 0);
                EXPECT_GE(Num(p, "y"), 0);
                EXPECT_LE(Num(p, "x") + Num(p, "width"), Num(b, "width")) << Attr(p, "id");
                EXPECT_LE(Num(p, "y") + Num(p, "height"), Num(b, "height")) << Attr(p, "id");
                // Only a plain patch can be the background, and it is the size of its file that
                // counts. The flag stays set once such a patch is found, so the position of the
                // background among the patches does not matter.
                background = background || (p->ValueStr() == "patch" && w == int(Num(b, "width")) &&
                                            h == int(Num(b, "height")));
            }
            EXPECT_TRUE(background) << "a patch the size of the backdrop";
        });
        for (const TiXmlElement* e = s->layout->FirstChildElement("entities")->FirstChildElement(); e;
             e = e->NextSiblingElement())
            EXPECT_FALSE(FindGameData(Attr(e, "filename")).empty()) << Attr(e, "filename");
        EachChild(s->layout->FirstChildElement("lights"), "light", [&](const TiXmlElement* l) {
            if (const TiXmlElement* cookie = l->FirstChildElement("cookie")) {
                EXPECT_FALSE(FindGameData(Attr(cookie, "texture")).empty()) << Attr(cookie, "texture");
            }
        });
    }
    // What the scene manager draws on spot lights without a cookie.
    EXPECT_FALSE(FindGameData("no_cookie.png").empty());
}

TEST_F(DemoScenesTest, SurfaceEffectsAreThoseOfTheEffectFiles)
{
    for (const auto& s : m_Scenes) {
        if (!s->surfaceEffects)
            continue;
        SCOPED_TRACE(s->id);
        TiXmlDocument file;
        ASSERT_TRUE(ParseXmlFile(file, kSource + "gamedata/common/effects/" + s->id + ".effects.xml"));
        int found = 0;
        // Effects are matched by id, so the scene may have more effects than the file and in
        // another order. A matched pair has to be alike in its whole content, so a change to an
        // effect must be made in both files.
        EachChild(file.FirstChildElement("effects"), "effect", [&](const TiXmlElement* wanted) {
            EachChild(s->scene->FirstChildElement("effects"), "effect", [&](const TiXmlElement* e) {
                if (Attr(e, "id") == Attr(wanted, "id")) {
                    ++found;
                    EXPECT_EQ(Printed(e), Printed(wanted));
                }
            });
        });
        // Without this the test would pass if no id matched and nothing had been compared.
        EXPECT_GE(found, 1);
    }
}

// A 3D point drawn by OGRE through the game camera, set up by the engine's backdrop from the
// layout's export camera, lands where the picture shows it: on the same spot of the screen as
// the picture-plane point of the pixel the generator painted it at.
TEST_F(DemoScenesTest, BackdropPicturesLineUpWithTheLayoutThroughTheGameCamera)
{
    Ogre::SceneManager* sceneManager = s_Ogre->Root().createSceneManager();
    Ogre::Camera* camera = sceneManager->createCamera("DemoScenesCam");
    camera->setAspectRatio(16.0f / 9.0f);  // the picture fits whatever the window's shape
    // The same vertical field as the game camera's in the altar test below. The backdrop is set up
    // for this camera, so its shape and field are given before the first backdrop is activated.
    camera->setFOVy(Ogre::Degree(33.75f));
    Ogre::SceneNode* gameRoot = sceneManager->getRootSceneNode()->createChildSceneNode("_game");
    for (const auto& s : m_Scenes) {
        SCOPED_TRACE(s->id);
        const TiXmlElement* b = s->scene->FirstChildElement("backdrop");
        const scenes::st_ExportCamera cam = s->ExportCamera(b);
        cl_Backdrop backdrop(Ogre::Vector2(float(cam.width), float(cam.height)), Attr(b, "name"));
        ASSERT_TRUE(backdrop.Init(sceneManager, gameRoot, Attr(b, "cam"), Attr(b, "fov") == "horizontal"));
        backdrop.SetFarClipDistance(float(Num(b, "farClipDistance", 100000)));
        const Ogre::Quaternion rotation(float(cam.rotation.w), float(cam.rotation.x), float(cam.rotation.y),
                                        float(cam.rotation.z));
        // No "tilting" in the layout: the picture plane's axes come from the rotation.
        Ogre::Quaternion tilt;
        // The three axes have to form a right-handed system, or they would describe a mirroring
        // that no quaternion can hold. They do: -X cross -Z is -Y, which is the third axis. With
        // no rotation they are (-1,0,0), (0,0,-1) and (0,-1,0). Changing one sign or swapping two
        // axes breaks this.
        tilt.FromAxes(-(rotation * Ogre::Vector3::UNIT_X), -(rotation * Ogre::Vector3::UNIT_Z),
                      -(rotation * Ogre::Vector3::UNIT_Y));
        backdrop.SetBackgroundCam(camera, OV(cam.position), OV(cam.target), rotation, tilt, float(cam.fov));
        // Activating comes after the background camera is set, and the camera's matrices are read
        // further down, after this call, so that they belong to this scene and not to the one
        // before.
        backdrop.Activate();

        // The corners of every visible box and every helper.
        std::vector<Ogre::Vector3> points;
        for (const TiXmlElement* e = s->layout->FirstChildElement("entities")->FirstChildElement(); e;
             e = e->NextSiblingElement()) {
            const std::string name = Attr(e, "name");
            if (name.rfind("ao_", 0) != 0 && name.rfind("Box", 0) != 0)
                continue;
            Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().load(Attr(e, "filename"), "DemoScenes");
            const Ogre::AxisAlignedBox box = mesh->getBounds();
            // The box is in the mesh's own space, so each corner is first turned and then moved to
            // the entity's position; the other order would swing the position around the origin
            // too.
            for (const Ogre::Vector3& corner : box.getAllCorners())
                points.push_back(OQ(e->FirstChildElement("rotation")) * corner + OV(V3(e->FirstChildElement("position"))));
        }
        // Eight corners mean exactly one such box in each layout. The helpers are added after this
        // check so that they do not disturb the count.
        ASSERT_EQ(points.size(), 8u);
        EachChild(s->layout->FirstChildElement("helpers"), "helper",
                  [&](const TiXmlElement* h) { points.push_back(OV(V3(h->FirstChildElement("position")))); });

        // Multiplying a point by this matrix in OGRE also divides by w, so the results are screen
        // coordinates from -1 to 1 and can be compared directly.
        const Ogre::Matrix4 view = camera->getProjectionMatrix() * camera->getViewMatrix();
        for (const Ogre::Vector3& p : points) {
            SCOPED_TRACE(p);
            double px = 0, py = 0;
            ASSERT_TRUE(cam.Project({p.x, p.y, p.z}, px, py));
            EXPECT_TRUE(px >= 0 && px <= cam.width && py >= 0 && py <= cam.height) << px << " " << py;
            // The point is taken the long way round: projected to a picture pixel by the
            // generator's camera, then put back into space on the picture plane by the engine. It
            // usually lies at another depth than the original point, so the two can only be
            // compared on the screen.
            const Ogre::Vector3 painted = backdrop.GetPositionOnBackdrop(Ogre::Vector2(float(px), float(py)));
            const Ogre::Vector3 a = view * p, b2 = view * painted;
            // A tenth of a picture pixel on the screen.
            const float tolerance = 0.2f / float(cam.width);
            EXPECT_NEAR(a.x, b2.x, tolerance);
            EXPECT_NEAR(a.y, b2.y, tolerance);
        }
        // The candle flame patch sits on the wick.
        if (s->helpers.count("room_candle_wick")) {
            const TiXmlElement* wick = nullptr;
            EachChild(s->layout->FirstChildElement("helpers"), "helper", [&](const TiXmlElement* h) {
                if (Attr(h, "name") == "room_candle_wick")
                    wick = h;
            });
            double px = 0, py = 0;
            ASSERT_TRUE(cam.Project(V3(wick->FirstChildElement("position")), px, py));
            const TiXmlElement* flame = b->FirstChildElement("animatedpatch");
            // The wick lies at the middle of the flame's lower edge. Pixel rows count downwards,
            // so the lower edge is y plus height: a patch at 100, 200 of size 32 by 64 belongs to
            // a wick at 116, 264. The flame has to be the first animated patch of the backdrop.
            EXPECT_NEAR(Num(flame, "x") + Num(flame, "width") / 2, px, 2.0);
            EXPECT_NEAR(Num(flame, "y") + Num(flame, "height"), py, 4.0);
        }
        // The backdrop is local to this round and the camera is shared, so it is switched off
        // before it is destroyed and the next scene sets the camera up again.
        backdrop.Deactivate();
    }
    s_Ogre->Root().destroySceneManager(sceneManager);
}

// The altar table's scene: shot zoom 1 shows its whole picture (the picture's vertical field is
// the game camera's), and every button's click square and the discs lie where the picture and
// the button patches show them.
TEST_F(DemoScenesTest, AltarPictureFillsTheViewAndItsPiecesLieUnderTheirPatches)
{
    st_DemoScene altar;
    // The altar is not in kScenes, so the other tests of this fixture do not cover it, and it is
    // loaded here from the default chapter.
    ASSERT_TRUE(altar.Load("altar"));
    const TiXmlElement* b = altar.scene->FirstChildElement("backdrop");
    ASSERT_NE(b, nullptr);
    const scenes::st_ExportCamera cam = altar.ExportCamera(b);
    const double distance = scenes::Length(cam.PictureCentre() - cam.position);
    // Half the picture's height in world units over its distance is the tangent of half the field
    // of view, so doubling the arc tangent gives the full angle. For 33.75 degrees, about 0.589
    // radians, the tangent has to be close to 0.303. The tolerance of 0.002 radians is about a
    // tenth of a degree.
    const double halfHeight = cam.PictureScale() * cam.height / 2 / distance;
    const double gameCameraFovY = 33.75 * M_PI / 180;
    EXPECT_NEAR(2 * std::atan(halfHeight), gameCameraFovY, 0.002);

    std::map<std::string, const TiXmlElement*> patches;
    EachChild(b, "animatedpatch", [&](const TiXmlElement* p) { patches[Attr(p, "id")] = p; });
    // Click object -> button: co_button10 is button 6, co_button06..09 are 7..10.
    const std::map<std::string, int> buttons = {{"co_button01", 1}, {"co_button02", 2}, {"co_button03", 3},
                                                {"co_button04", 4}, {"co_button05", 5}, {"co_button10", 6},
                                                {"co_button06", 7}, {"co_button07", 8}, {"co_button08", 9},
                                                {"co_button09", 10}};
    int seen = 0;
    for (const TiXmlElement* e = altar.layout->FirstChildElement("entities")->FirstChildElement(); e;
         e = e->NextSiblingElement()) {
        const std::string name = Attr(e, "name");
        SCOPED_TRACE(name);
        double px = 0, py = 0;
        ASSERT_TRUE(cam.Project(V3(e->FirstChildElement("position")), px, py));
        // Such an entity has no button patch. It has to sit in the middle of the picture, to half
        // a pixel, and is not counted among the buttons.
        if (name.rfind("ao_", 0) == 0) {
            EXPECT_NEAR(px, cam.width / 2, 0.5);
            EXPECT_NEAR(py, cam.height / 2, 0.5);
            continue;
        }
        // An entity of the layout that is neither in the middle nor in the table ends the test, so
        // a new click object needs an entry in the table.
        const auto button = buttons.find(name);
        ASSERT_NE(button, buttons.end());
        // The table turns the click object into the patch's number: "co_button10" is button 6 and
        // so belongs to "knopf6". An id without a patch gives a null entry through operator[],
        // which the next check catches.
        const TiXmlElement* patch = patches["knopf" + std::to_string(button->second)];
        ASSERT_NE(patch, nullptr);
        EXPECT_NEAR(Num(patch, "x") + Num(patch, "width") / 2, px, 1.5);
        EXPECT_NEAR(Num(patch, "y") + Num(patch, "height") / 2, py, 1.5);
        ++seen;
    }
    // Catches buttons missing from the layout, which the loop over the entities there cannot
    // notice.
    EXPECT_EQ(seen, 10);
}
