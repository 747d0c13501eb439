// The demo's items carry one id everywhere: the body the game data defines (items.rvd and the
// scene includes), the asset of the chapter's item pool, the game state that places it, the
// scene descriptions that preload, trigger on or click it, and the generated click objects.
// An item whose ids disagree loads without a body, a click object or a pool asset.
#include <gtest/gtest.h>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"

namespace {

const std::string kSource = std::string(RUVO_SOURCE_DIR) + "/data/";
const std::string kBundle = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";

std::string Attr(const TiXmlElement* e, const char* name)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "";
}

std::string Text(const TiXmlElement* e)
{
    return e && e->GetText() ? e->GetText() : "";
}

template <class F>
void EachChild(const TiXmlElement* parent, const char* name, F f)
{
    for (const TiXmlElement* e = parent ? parent->FirstChildElement(name) : nullptr; e;
         e = e->NextSiblingElement(name))
        f(e);
}

// Every element of that name anywhere below the element, the element included.
template <class F>
void EachDescendant(const TiXmlElement* e, const char* name, F f)
{
    if (!e)
        return;
    if (e->ValueStr() == name)
        f(e);
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        EachDescendant(c, name, f);
}

// The scene descriptions and the chapter folder (of the game data and of the scripts) each lies in.
const struct {
    const char* scene;
    const char* chapter;
} kScenes[] = {{"room", "chapter1"}, {"hall", "chapter1"}, {"cellar", "chapter2"}};

struct st_ItemIds {
    std::set<std::string> pool;         // assets of the chapters' item pools
    std::set<std::string> bodies;       // "item" and "patchitem" definitions of the game data
    std::set<std::string> aliases;      // other names of a defined body
    std::set<std::string> placed;       // items the chapters' game states put into scenes
    std::map<std::string, std::string> used;  // id -> where a scene description names it
    std::set<std::string> missingScenes;       // scene descriptions that could not be read
};

st_ItemIds Collect()
{
    namespace fs = std::filesystem;
    st_ItemIds ids;
    for (const auto& chapter : fs::directory_iterator(kSource + "ruvpdata")) {
        const fs::path items = chapter.path() / "items";
        if (fs::is_directory(items))
            for (const auto& file : fs::directory_iterator(items)) {
                TiXmlDocument doc;
                if (ParseXmlFile(doc, file.path().string()))
                    ids.pool.insert(Attr(doc.FirstChildElement("asset"), "id"));
            }
        TiXmlDocument state;
        if (ParseXmlFile(state, (chapter.path() / "gamestate.xml").string()))
            EachDescendant(state.RootElement(), "sceneobject",
                           [&](const TiXmlElement* o) { ids.placed.insert(Attr(o, "itemref")); });
    }
    TiXmlDocument items;
    if (ParseXmlFile(items, kSource + "gamedata/common/items.rvd")) {
        for (const char* kind : {"item", "patchitem"})
            EachChild(items.RootElement(), kind, [&](const TiXmlElement* i) {
                ids.bodies.insert(Attr(i, "assetref"));
                EachChild(i->FirstChildElement("alias"), "id",
                          [&](const TiXmlElement* a) { ids.aliases.insert(Text(a)); });
            });
    }
    for (const auto& entry : kScenes) {
        const std::string name = std::string(entry.scene) + ".rvd";
        TiXmlDocument doc;
        if (!ParseXmlFile(doc, kSource + "gamedata/" + entry.chapter + "/" + name)) {
            ids.missingScenes.insert(name);
            continue;
        }
        const TiXmlElement* description = doc.RootElement()->FirstChildElement("scene");
        EachChild(description ? description->FirstChildElement("preload") : nullptr, "patchitem",
                  [&](const TiXmlElement* p) { ids.used[Attr(p, "id")] = name + " preload"; });
        EachDescendant(description, "patchitem", [&](const TiXmlElement* p) {
            if (!Text(p).empty())
                ids.used[Text(p)] = name + " trigger";
        });
        EachChild(description ? description->FirstChildElement("clickobjects") : nullptr, "clickobject",
                  [&](const TiXmlElement* c) { ids.used[Attr(c, "asset")] = name + " click object"; });
        EachChild(description ? description->FirstChildElement("items") : nullptr, "include",
                  [&](const TiXmlElement* i) {
                      TiXmlDocument include;
                      if (ParseXmlFile(include, kSource + "gamedata/common/scenes/" + Attr(i, "itemfile")))
                          EachChild(include.RootElement(), "item", [&](const TiXmlElement* item) {
                              ids.used[Attr(item, "assetref")] = Attr(i, "itemfile");
                          });
                  });
    }
    return ids;
}

} // namespace

TEST(DemoItemIds, BodiesPoolAssetsStateAndScenesAgree)
{
    const st_ItemIds ids = Collect();
    ASSERT_FALSE(ids.pool.empty());
    ASSERT_FALSE(ids.bodies.empty());
    ASSERT_FALSE(ids.placed.empty());
    ASSERT_FALSE(ids.used.empty());
    EXPECT_TRUE(ids.missingScenes.empty()) << *ids.missingScenes.begin();

    // Every body stands for an asset of an item pool, under the pool's own id.
    for (const std::string& id : ids.bodies)
        EXPECT_TRUE(ids.pool.count(id)) << "items.rvd defines '" << id << "', which no item pool holds";
    // Other names of a body are item ids too: the item manager makes run-time assets for them.
    for (const std::string& id : ids.aliases)
        EXPECT_EQ(id.rfind("items_", 0), 0u) << "alias '" << id << "' is not an item id";
    // Whatever a scene description names has a body, or is another name of one.
    for (const auto& use : ids.used)
        EXPECT_TRUE(ids.bodies.count(use.first) || ids.aliases.count(use.first))
            << use.second << " names '" << use.first << "', which items.rvd does not define";
    // Items placed into the chapters' scenes have a body.
    for (const char* chapter : {"chapter1", "chapter2"}) {
        TiXmlDocument state;
        ASSERT_TRUE(ParseXmlFile(state, kSource + "ruvpdata/" + chapter + "/gamestate.xml")) << chapter;
        EachDescendant(state.RootElement(), "sceneobject", [&](const TiXmlElement* o) {
            EXPECT_TRUE(ids.bodies.count(Attr(o, "itemref")))
                << chapter << " places '" << Attr(o, "itemref") << "', which items.rvd does not define";
        });
    }
}

// The generated layouts hang each placed item's click object on its location: "co_" + item id.
TEST(DemoItemIds, GeneratedClickObjectsUseTheItemIds)
{
    const st_ItemIds ids = Collect();
    int clickObjects = 0;
    for (const auto& entry : kScenes) {
        const std::string scene = entry.scene;
        TiXmlDocument layout;
        ASSERT_TRUE(ParseXmlFile(layout, kBundle + "common/scenes/" + scene + ".layout.xml")) << scene;
        EachDescendant(layout.RootElement(), "entity", [&](const TiXmlElement* e) {
            const std::string name = Attr(e, "name");
            if (name.rfind("co_", 0) != 0)
                return;
            ++clickObjects;
            const std::string id = name.substr(3);
            EXPECT_TRUE(ids.pool.count(id) && ids.bodies.count(id)) << scene << ": click object " << name;
        });
    }
    EXPECT_GE(clickObjects, 5);
}
