/*
 * Gives the puppet tests one OGRE root for the whole run and a fresh scene for each test. The
 * environment must be registered before the tests run, because PuppetTest::SetUp fetches the root
 * as a singleton and the hero's files come from the group set up here. The Make functions build a
 * puppet from XML, hang its node under "_game" and keep ownership in m_Puppets, so tests hold
 * plain pointers that end with TearDown. The listeners and clocks stand in for the game around a
 * puppet.
 */
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <Ogre.h>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/XmlParse.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_Puppet.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

// An OGRE root without a render system, with the demo hero's files in the group "PuppetTest".
class cl_PuppetOgreEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_Ogre = std::make_unique<cl_HeadlessOgre>();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
        for (const char* folder : {"meshes", "materials", "puppets"})
            groups.addResourceLocation(common + folder, "FileSystem", "PuppetTest");
        groups.initialiseResourceGroup("PuppetTest");
    }
    void TearDown() override
    {
        // Meshes and skeletons are dropped while the root that owns their managers still exists.
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
        m_Ogre.reset();
    }

private:
    std::unique_ptr<cl_HeadlessOgre> m_Ogre;
};

// A clock the tests step by hand.
class cl_TestGameTime : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
};

// Records events in order.
class cl_EventRecorder : public IPuppetAnimationEventListener {
public:
    void NotifyPuppetAnimationEvent(const std::string& event) override { events.push_back(event); }
    std::vector<std::string> events;
};

inline std::string HeroPuppetPath()
{
    return std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/puppets/hero.puppet.xml";
}

inline std::string HeroCharacterPath()
{
    return std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/characters/hero.character.xml";
}

// A control's results as their numbers, space-separated, in arrival order.
class cl_ResultText : public IPuppetControlListener {
public:
    void OnPuppetControlResult(cl_PuppetControl*, en_PuppetControlResult result) override
    {
        // Results 3 and then 0 read "3 0"; the first one gets no leading space.
        text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(result));
    }
    std::string Take()
    {
        std::string t;
        // The swap leaves text empty, so the next Take returns just what arrived since this one.
        t.swap(text);
        return t;
    }
    std::string text;
};

// The hero's puppet element, read from the bundle.
class cl_HeroDocument {
public:
    cl_HeroDocument() { m_Loaded = ParseXmlFile(m_Doc, HeroPuppetPath()); }
    // The element belongs to m_Doc and is valid as long as this object lives; a failed load gives
    // null.
    TiXmlElement* Element() { return m_Loaded ? m_Doc.RootElement() : nullptr; }

private:
    TiXmlDocument m_Doc;
    bool m_Loaded = false;
};

// A scene manager per test, with the scene root "_game".
class PuppetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Scene = Ogre::Root::getSingleton().createSceneManager();
        m_Game = m_Scene->getRootSceneNode()->createChildSceneNode("_game");
    }
    void TearDown() override
    {
        // The puppets were built in m_Scene, so they must go before it is destroyed.
        m_Puppets.clear();
        Ogre::Root::getSingleton().destroySceneManager(m_Scene);
    }
    cl_Puppet* MakeHero()
    {
        // The vector owns the puppet through a pointer, so the returned address holds even when
        // later puppets make the vector grow.
        m_Puppets.push_back(std::make_unique<cl_Puppet>(m_Scene));
        cl_Puppet* p = m_Puppets.back().get();
        cl_HeroDocument doc;
        EXPECT_TRUE(p->FromXml(doc.Element()));
        m_Game->addChild(p->GetSceneNode());
        return p;
    }
    cl_ControlledPuppet* MakeControlledHero(const std::string& name = "hero")
    {
        auto puppet = std::make_unique<cl_ControlledPuppet>(m_Scene);
        // The typed pointer is taken before the move, since m_Puppets stores the base class.
        cl_ControlledPuppet* p = puppet.get();
        m_Puppets.push_back(std::move(puppet));
        cl_HeroDocument doc;
        EXPECT_TRUE(p->FromXml(doc.Element()));
        p->SetName(name);
        m_Game->addChild(p->GetSceneNode());
        return p;
    }
    cl_Puppet* MakeFromText(const std::string& xml)
    {
        m_Puppets.push_back(std::make_unique<cl_Puppet>(m_Scene));
        cl_Puppet* p = m_Puppets.back().get();
        TiXmlDocument doc;
        ParseXml(doc, xml, "test puppet");
        // The XML is printed when loading fails, to show which text was refused.
        EXPECT_TRUE(p->FromXml(doc.RootElement())) << xml;
        m_Game->addChild(p->GetSceneNode());
        return p;
    }

    cl_CapturingLogger m_Log;
    Ogre::SceneManager* m_Scene = nullptr;
    Ogre::SceneNode* m_Game = nullptr;
    std::vector<std::unique_ptr<cl_Puppet>> m_Puppets;
};
