#pragma once
// A character over the demo hero in a scene built in code: an OGRE root without a render system,
// the real navmesh of the demo floor, real pools for the scene asset, and the character's controls
// registered on its puppet as the character loader registers them. Nothing updates the puppet, so
// the controls only take requests; the tests report their results by hand.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/Interfaces/IActionInitiator.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_AutoActionControl.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"
#include "graphics/puppet/cl_TurnControl.h"
#include "graphics/navmesh/NavmeshTestSupport.h"
#include "pools/PoolsTestSupport.h"
#include "graphics/puppet/PuppetTestSupport.h"

// Writes what it hears into a shared record: "<name>:start;" and "<name>:done<result>;".
// onDone runs after the record is written, so a test can start the next action from inside.
class cl_RecordingInitiator : public ISyncedActionInitiator {
public:
    cl_RecordingInitiator(const std::string& name, std::string& record) : m_Name(name), m_Record(record) {}
    void OnStart() override { m_Record += m_Name + ":start;"; }
    void OnDone(en_ActionResult result) override
    {
        m_Record += m_Name + ":done" + std::to_string(int(result)) + ";";
        if (onDone)
            onDone(result);
    }
    void TimeOut(float) override {}
    std::string GetName() override { return m_Name; }

    std::function<void(en_ActionResult)> onDone;

private:
    std::string m_Name;
    std::string& m_Record;
};

// The demo floor: 10 x 6 cells of 50 units from the origin with a hole at x 200..300,
// z 100..200, and an island beyond reach at x 800..900.
class CharacterTest : public ::testing::Test {
public:
    void SetUp() override
    {
        pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_hall"/><asset id="scenes_yard"/></assetpool>)");
        pools.WriteChapter("characters/hero.xml", R"(<asset id="char_hero"/>)");
        pools.LoadChapter();
        ASSERT_TRUE(pools.StartGame(R"(<gamestate><currentcharacter characterid="char_hero"/></gamestate>)"));
        ogre = Ogre::Root::getSingleton().createSceneManager();
        game = ogre->getRootSceneNode()->createChildSceneNode("_game");
        ASSERT_TRUE(BuildPlain(navmesh, ToArrays(HoleAndIslandGrid())));
        scene.SetOgreSceneManager(ogre);
        TiXmlElement description("scene");
        description.SetAttribute("id", "hall");
        description.SetAttribute("assetref", "scenes_hall");
        scene.SetSceneDescription(&description);
        hero = MakeCharacter("char_hero");
    }
    void TearDown() override
    {
        scenes.SetCurrentScene(nullptr);
        hero.reset();
        Ogre::Root::getSingleton().destroySceneManager(ogre);
    }

    // A character over the hero's puppet with every control, standing at (50, 0, 50), loaded
    // (inactive) and then active, idle.
    std::unique_ptr<cl_Character> MakeCharacter(const std::string& id, bool equip = true)
    {
        auto character = std::make_unique<cl_Character>(ogre, id);
        cl_HeroDocument doc;
        EXPECT_TRUE(character->GetControlledPuppet()->FromXml(doc.Element()));
        game->addChild(character->GetSceneNode());
        character->GetSceneNode()->setPosition(50, 0, 50);
        character->SetNavmesh(&navmesh);
        if (equip)
            Equip(*character);
        character->SetState(cl_Character::STATE_INACTIVE);
        character->SetActive(true);
        return character;
    }
    template <class T>
    T* Add(cl_Character& character, const std::string& name)
    {
        auto control = std::make_unique<T>();
        T* added = control.get();
        EXPECT_TRUE(character.GetControlledPuppet()->AddControl(name, std::move(control)));
        added->SetResultListener(&character);
        added->SetVisualStateHolder(&character);
        return added;
    }
    void Equip(cl_Character& character)
    {
        character.SetMovementControl(Add<cl_MovementControl>(character, "move"));
        character.SetTurnControl(Add<cl_TurnControl>(character, "turn"));
        character.SetFocusTargetControl(Add<cl_FocusTargetControl>(character, "focus"));
        character.SetSpecialAnimationControl(Add<cl_SpecialAnimationControl>(character, "special"));
        character.SetFaceControl(Add<cl_FaceControl>(character, "face"));
        character.SetAutoActionControl(Add<cl_AutoActionControl>(character, "auto"));
    }
    Ogre::SceneNode* Node(const std::string& name, const Ogre::Vector3& position, Ogre::SceneNode* parent = nullptr)
    {
        Ogre::SceneNode* node = (parent ? parent : game)->createChildSceneNode(name, position);
        ogre->getRootSceneNode()->_update(true, false);
        return node;
    }
    void Helper(const std::string& name, const Ogre::Vector3& position) { scene.AddHelper(name, Node(name, position)); }
    void UseScene() { scenes.SetCurrentScene(&scene); }

    cl_MovementControl* Move() { return hero->GetMovementControl(); }
    cl_TurnControl* Turn() { return hero->GetTurnControl(); }
    cl_SpecialAnimationControl* Special() { return hero->GetSpecialAnimationControl(); }
    cl_FocusTargetControl* FocusControl() { return hero->GetFocusTargetControl(); }
    int State() const { return int(hero->GetState()); }

    PoolsWorld pools;
    cl_SceneManager scenes;
    cl_Scene scene;
    Ogre::SceneManager* ogre = nullptr;
    Ogre::SceneNode* game = nullptr;
    cl_Navmesh navmesh;
    std::unique_ptr<cl_Character> hero;
    std::string record;
};
