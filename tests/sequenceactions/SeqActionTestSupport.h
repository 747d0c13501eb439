#pragma once
// Sequences read from XML and played against real engine objects: the demo hero as the avatar on
// the demo floor (its controls report by hand, as in the character tests), the guard as a second
// character from the character manager, the key as a 3D item and the candle as a 2D item, in a
// scene "hall" whose scene asset places the guard at "guard_spot" and the key on the "shelf".
// The game components are there, so the factory makes the real action kinds. The program's
// headless OGRE environment is installed once, in test_MovementActions.cpp.
#include <memory>
#include <string>
#include <OgreCamera.h>
#include <OgreSceneNode.h>
#include "graphics/characters/CharacterTestSupport.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_Item.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "sequences/SequenceTestSupport.h"
#include <sstream>

class SeqActionTest : public CharacterTest {
public:
    void SetUp() override
    {
        pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_hall"/></assetpool>)");
        pools.WriteChapter("characters/hero.xml", R"(<asset id="char_hero"/>)");
        pools.WriteChapter("characters/guard.xml", R"(<asset id="char_guard"/>)");
        pools.WriteChapter("items.xml", R"(<assetpool><asset id="key"/><asset id="coin"/><asset id="lamp"/>
            <asset id="candle"/></assetpool>)");
        pools.LoadChapter();
        ASSERT_TRUE(pools.StartGame(R"(<gamestate><currentcharacter characterid="char_hero"/>
            <scenes><scene idref="scenes_hall"><puppet characterref="char_guard" locationref="guard_spot"/>
              <sceneobject itemref="key" locationref="shelf"/><sceneobject itemref="lamp" locationref="lamp_spot"/>
            </scene></scenes>
            <inventory><character characterid="char_hero"><item itemid="coin"/></character></inventory></gamestate>)"));
        ogre = Ogre::Root::getSingleton().createSceneManager();
        game = ogre->getRootSceneNode()->createChildSceneNode("_game");
        ASSERT_TRUE(BuildPlain(navmesh, ToArrays(HoleAndIslandGrid())));
        scene.SetOgreSceneManager(ogre);
        camera = ogre->createCamera("cam");
        game->createChildSceneNode("camnode", Ogre::Vector3(0, 150, 900))->attachObject(camera);
        scene.SetCamera(camera);
        TiXmlElement description("scene");
        description.SetAttribute("id", "hall");
        description.SetAttribute("assetref", "scenes_hall");
        scene.SetSceneDescription(&description);

        far = Node("far", Ogre::Vector3(450, 0, 250));
        near = Node("near", Ogre::Vector3(60, 0, 50));
        shelf = Node("shelf", Ogre::Vector3(450, 0, 50));
        Node("guard_spot", Ogre::Vector3(400, 0, 250));
        Node("lamp_spot", Ogre::Vector3(100, 0, 250));
        Helper("op_char_hero", Ogre::Vector3(20, 0, 250));

        characters = std::make_unique<cl_CharacterManager>();
        characters->Init(ogre);
        items = std::make_unique<cl_ItemManager>();
        items->Init(ogre);
        objects = std::make_unique<cl_SceneObjectManager>();
        cl_HeroDocument hero;
        TiXmlElement guardDefinition("character");
        guardDefinition.SetAttribute("assetref", "char_guard");
        guardDefinition.InsertEndChild(*hero.Element());
        characters->LoadFromXml(&guardDefinition, "chapter", false);
        TiXmlDocument itemDefinitions;
        ParseXml(itemDefinitions, R"(<ruvodata>
            <item assetref="key"><puppet><submeshes><submesh name="key" meshfile="key.mesh"/></submeshes></puppet></item>
            <patchitem assetref="candle"><animations><animation name="flicker" patch="candle_patch"/></animations></patchitem>
            </ruvodata>)", "items");
        for (TiXmlElement* e = itemDefinitions.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            items->LoadFromXml(e, "chapter", false);
        guard = characters->LoadCharacter("char_guard");
        ASSERT_NE(nullptr, guard);
        guard->SetLocation(static_cast<const Ogre::SceneNode*>(FindNode("guard_spot")));
        guard->SetActive(true);
        cl_Item* keyItem = items->LoadItem("key");
        ASSERT_NE(nullptr, keyItem);
        keyItem->Place("key", shelf);
        key = items->GetSceneItem("key");
        ASSERT_NE(nullptr, key);

        this->hero = MakeCharacter("char_hero");
        components = std::make_unique<cl_GameComponents>();
        components->SetAvatar(this->hero.get());
        UseScene();
        pools.log.lines.clear();
    }
    void TearDown() override
    {
        components->SetAvatar(nullptr);
        components.reset();
        objects.reset();
        items.reset();
        characters.reset();
        CharacterTest::TearDown();
    }

    // A fresh hero as the avatar, and nothing heard or logged yet: the start of one case of a table.
    void NextCase()
    {
        components->SetAvatar(nullptr);
        hero.reset();
        hero = MakeCharacter("char_hero");
        components->SetAvatar(hero.get());
        trace.entries.clear();
        pools.log.lines.clear();
    }
    // The object stands where the node is, in the world.
    static bool IsAt(cl_SceneObject* object, Ogre::SceneNode* node)
    {
        Ogre::SceneNode* body = object->GetPuppet() ? object->GetPuppet()->GetSceneNode() : nullptr;
        return body && node && body->_getDerivedPosition().positionEquals(node->_getDerivedPosition(), 0.01f);
    }
    Ogre::SceneNode* FindNode(const std::string& name) { return ogre->getSceneNode(name); }

    // A sequence of the inner XML; every action reports to the trace.
    std::unique_ptr<cl_SequenceAsset> Read(const std::string& inner)
    {
        TiXmlDocument document;
        ParseXml(document, "<asset id=\"seq\">" + inner + "</asset>", "test sequence");
        std::unique_ptr<cl_SequenceAsset> sequence(static_cast<cl_SequenceAsset*>(pool.CreateAsset(document.RootElement())));
        trace.Attach(sequence.get());
        return sequence;
    }
    // The action followed by a marker "next", which the document-order trigger starts when the
    // action has finished.
    std::unique_ptr<cl_SequenceAsset> Run(const std::string& action)
    {
        auto sequence = Read(action + R"(<action type="MarkerAction" id="next"/>)");
        sequence->Start();
        return sequence;
    }
    // "turn+" success, "turn-" failure, "turn^" started; likewise "move" and "anim"; "tick" a
    // tenth of a second of the hero.
    void Report(const std::string& event)
    {
        if (event == "tick") {
            hero->Update(0.1f);
            return;
        }
        const std::string kind = event.substr(0, event.size() - 1);
        cl_PuppetControl* control = kind == "turn" ? static_cast<cl_PuppetControl*>(Turn())
                                    : kind == "move" ? static_cast<cl_PuppetControl*>(Move())
                                                     : static_cast<cl_PuppetControl*>(Special());
        switch (event.back()) {
        case '+':
            control->NotifySuccess();
            break;
        case '-':
            control->NotifyError();
            break;
        case '^':
            control->NotifyStarted();
            break;
        default:
            FAIL() << event;
        }
    }
    void ReportAll(const std::string& events)
    {
        std::istringstream in(events);
        for (std::string event; in >> event;)
            Report(event);
    }
    // What one action reported, in order: "act start done1".
    std::string Of(const std::string& id) const
    {
        std::string result;
        for (const std::string& entry : trace.entries)
            if (entry.compare(0, id.size() + 1, id + ":") == 0)
                result += (result.empty() ? "" : " ") + entry.substr(id.size() + 1);
        return result;
    }
    // The action "next" after "a" ran exactly when "a" finished.
    void ExpectNextRanIfDone()
    {
        const std::string a = Of("a");
        const bool finished = a.find("done") != std::string::npos || a.find("abort") != std::string::npos;
        EXPECT_EQ(Of("next"), finished ? "act start done1" : "");
    }
    // The errors and warnings logged since the case began, one a line. The hero's controls are
    // never switched on here, which their requests complain about; that is no concern of the actions.
    std::string Problems() const
    {
        std::string problems;
        for (const auto& line : pools.log.lines)
            if ((line.second & (LOGTYPE_ERROR | LOGTYPE_WARNING)) &&
                line.first.find("The inactive control") == std::string::npos)
                problems += line.first + "\n";
        return problems;
    }

    std::unique_ptr<cl_CharacterManager> characters;
    std::unique_ptr<cl_ItemManager> items;
    std::unique_ptr<cl_SceneObjectManager> objects;
    std::unique_ptr<cl_GameComponents> components;
    Ogre::Camera* camera = nullptr;
    Ogre::SceneNode* far = nullptr;
    Ogre::SceneNode* near = nullptr;
    Ogre::SceneNode* shelf = nullptr;
    cl_Character* guard = nullptr;
    cl_SceneItem* key = nullptr;
    RecordingHost host;
    cl_SequencePool pool;
    TraceListener trace;
};
