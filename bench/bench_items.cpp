// The item manager's share of a frame: validating and updating 200 loaded items.
// Goal: under 100 µs per frame, steady and when every item was moved since the last frame.
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/XmlParse.h"
#include "graphics/cl_ItemManager.h"

namespace {

constexpr int kItems = 200;

// An OGRE root without render system for the length of one benchmark (others may make their own).
class cl_ItemBenchOgre {
public:
    cl_ItemBenchOgre()
    {
        if (!Ogre::Root::getSingletonPtr()) {
            m_Logs.reset(new Ogre::LogManager());
            m_Logs->createLog("bench_items_ogre.log", true, false, true);
            m_Root.reset(new Ogre::Root("", "", ""));
        }
        if (!Ogre::HardwareBufferManager::getSingletonPtr())
            m_Buffers.reset(new Ogre::DefaultHardwareBufferManager());
        if (m_Root)
            Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists("ItemBench")) {
            const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
            groups.addResourceLocation(common + "meshes", "FileSystem", "ItemBench");
            groups.addResourceLocation(common + "materials", "FileSystem", "ItemBench");
            groups.initialiseResourceGroup("ItemBench");
        }
        m_Scene = Ogre::Root::getSingleton().createSceneManager();
        Ogre::SceneNode* game = m_Scene->getRootSceneNode()->createChildSceneNode("_game");
        game->createChildSceneNode("shelf", Ogre::Vector3(1, 0, 0));
        game->createChildSceneNode("table", Ogre::Vector3(2, 0, 0));
    }
    ~cl_ItemBenchOgre()
    {
        Ogre::Root::getSingleton().destroySceneManager(m_Scene);
        if (m_Root) {
            Ogre::MeshManager::getSingleton().removeAll();
            Ogre::SkeletonManager::getSingleton().removeAll();
            m_Root.reset();
            m_Buffers.reset();
            m_Logs.reset();
        }
    }
    Ogre::SceneManager* Scene() const { return m_Scene; }

private:
    std::unique_ptr<Ogre::LogManager> m_Logs;
    std::unique_ptr<Ogre::Root> m_Root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_Buffers;
    Ogre::SceneManager* m_Scene = nullptr;
};

// 200 placed 3D items, every fourth one shown under two alias ids.
class cl_ItemWorld {
public:
    explicit cl_ItemWorld(Ogre::SceneManager* scene)
    {
        m_Manager.Init(scene);
        for (int i = 0; i < kItems; ++i) {
            const std::string id = string_format("item%03d", i);
            std::string xml = "<item assetref='" + id + "' pickable='true'><puppet><submeshes>"
                              "<submesh name='body' meshfile='hero_body.mesh'/></submeshes></puppet>";
            if (i % 4 == 0)
                xml += "<alias><a>" + id + "_a</a><a>" + id + "_b</a></alias>";
            xml += "</item>";
            TiXmlDocument doc;
            ParseXml(doc, xml, "bench item");
            m_Manager.LoadFromXml(doc.RootElement(), "GAMEDATA", false);
            m_Manager.AddItem(i % 4 == 0 ? id + "_b" : id, "shelf");
        }
        m_Manager.Update(0.0f);
    }
    cl_ItemManager& Manager() { return m_Manager; }

private:
    cl_ItemManager m_Manager;
};

// Nothing changed since the last frame.
void BM_ItemsUpdateSteady(benchmark::State& state)
{
    cl_ItemBenchOgre ogre;
    cl_ItemWorld world(ogre.Scene());
    for (auto _ : state)
        world.Manager().Update(0.016f);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemsUpdateSteady)->Unit(benchmark::kMicrosecond);

// Every item moved (an alias body to its other id) since the last frame, then the update.
void BM_ItemsMoveAndUpdate(benchmark::State& state)
{
    cl_ItemBenchOgre ogre;
    cl_ItemWorld world(ogre.Scene());
    cl_ItemManager& manager = world.Manager();
    std::string ids[kItems];
    std::string other[kItems];
    for (int i = 0; i < kItems; ++i) {
        ids[i] = string_format("item%03d", i);
        other[i] = i % 4 == 0 ? ids[i] + "_a" : ids[i];
        if (i % 4 == 0)
            ids[i] += "_b";
    }
    bool onTable = false;
    for (auto _ : state) {
        onTable = !onTable;
        const std::string where = onTable ? "table" : "shelf";
        for (int i = 0; i < kItems; ++i) {
            if (i % 4 == 0) {
                // The body changes hands between its two alias ids.
                manager.RemoveItem(onTable ? ids[i] : other[i]);
                manager.MoveItem(onTable ? other[i] : ids[i], where);
            } else {
                manager.MoveItem(ids[i], where);
            }
        }
        manager.Update(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemsMoveAndUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
