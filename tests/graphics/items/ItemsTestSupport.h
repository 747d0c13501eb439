#pragma once
#include <memory>
#include <string>
#include <Ogre.h>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "assets/AssetTestSupport.h"
#include "common/XmlParse.h"
#include "graphics/items/cl_Item.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/puppet/cl_Puppet.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

// An OGRE root without a render system: the demo hero's meshes in "ItemTest", an empty
// "CHAPTERDATA" and a "GAMEDATA" folder the tests write item files into.
class cl_ItemsOgreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_Ogre = std::make_unique<cl_HeadlessOgre>();
        // Texture units of icon materials need a texture manager; nothing is ever loaded.
        m_Textures = std::make_unique<Ogre::DefaultTextureManager>();
        m_GameData = std::make_unique<TempFolder>();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
        for (const char* folder : {"meshes", "materials"})
            groups.addResourceLocation(common + folder, "FileSystem", "ItemTest");
        groups.initialiseResourceGroup("ItemTest");
        groups.createResourceGroup("CHAPTERDATA");
        groups.createResourceGroup("GAMEDATA");
        groups.addResourceLocation(m_GameData->Path(), "FileSystem", "GAMEDATA");
        groups.initialiseResourceGroup("GAMEDATA");
    }
    void TearDown() override
    {
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
        Ogre::MaterialManager::getSingleton().removeAll();
        m_Textures->removeAll();
        m_Textures.reset();
        m_Ogre.reset();
        m_GameData.reset();
    }
    // Writes a file into "GAMEDATA" and lets the group find it.
    static void WriteGameData(const std::string& name, const std::string& content)
    {
        s_Instance->m_GameData->Write(name, content);
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.removeResourceLocation(s_Instance->m_GameData->Path(), "GAMEDATA");
        groups.addResourceLocation(s_Instance->m_GameData->Path(), "FileSystem", "GAMEDATA");
    }

    static cl_ItemsOgreEnvironment* s_Instance;

private:
    std::unique_ptr<cl_HeadlessOgre> m_Ogre;
    std::unique_ptr<Ogre::DefaultTextureManager> m_Textures;
    std::unique_ptr<TempFolder> m_GameData;
};

// A scene manager and an item manager per test; the manager's definitions come from text.
class ItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Scene = Ogre::Root::getSingleton().createSceneManager();
        m_Game = m_Scene->getRootSceneNode()->createChildSceneNode("_game");
        m_Shelf = m_Game->createChildSceneNode("shelf", Ogre::Vector3(1, 0, 0));
        m_Table = m_Game->createChildSceneNode("table", Ogre::Vector3(2, 0, 0));
        m_Manager = std::make_unique<cl_ItemManager>();
        m_Manager->Init(m_Scene);
    }
    void TearDown() override
    {
        m_Manager.reset();
        Ogre::Root::getSingleton().destroySceneManager(m_Scene);
    }
    // Hands every child of a "ruvodata" text to the manager, as the game-data loader does.
    void Define(const std::string& xml, const std::string& group = "GAMEDATA", bool reload = false)
    {
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, "<ruvodata>" + xml + "</ruvodata>", "items"));
        for (TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            m_Manager->LoadFromXml(e, group, reload);
    }
    // A 3D item with one sub-mesh of the hero, and its aliases.
    static std::string Item3D(const std::string& id, const std::string& aliases = "",
                              const std::string& attributes = "")
    {
        return "<item assetref=\"" + id + "\" " + attributes +
               "><puppet><submeshes><submesh name=\"body\" meshfile=\"hero_body.mesh\"/></submeshes></puppet>" +
               (aliases.empty() ? "" : "<alias>" + aliases + "</alias>") + "</item>";
    }
    static std::string Alias(const std::string& id) { return "<a>" + id + "</a>"; }
    // Where a body stands: 1 on the shelf, 2 on the table, 0 out of the scene.
    static float Spot(cl_SceneItem* body)
    {
        const st_SceneObjectLocation at = body->GetLocation();
        return at.parent ? at.offset.x : 0.0f;
    }
    Ogre::Entity* BodyEntity(cl_SceneItem* body)
    {
        return body ? body->GetPuppet()->GetSubMesh("body").entity : nullptr;
    }

    cl_CapturingLogger m_Log;
    Ogre::SceneManager* m_Scene = nullptr;
    Ogre::SceneNode* m_Game = nullptr;
    Ogre::SceneNode* m_Shelf = nullptr;
    Ogre::SceneNode* m_Table = nullptr;
    std::unique_ptr<cl_ItemManager> m_Manager;
};
