// The demo's opening sequence, read from the chapter's own data, played with the real engine
// objects: the game components (so the factory makes every action kind), the demo's pools and
// game state, the demo hero's puppet for the hero and the innkeeper from the character manager,
// the camera with the room's shots, the curtain, a scene with the room's glowing door patch, and
// the sound system on OpenAL's null device with the demo's catalogue and voices. Puppets are not
// animated here, so the hero's controls report their ends by hand, as the puppet would; HUD texts
// and the movie player are recording stand-ins.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include "PresentationTestSupport.h"
#include "backdrops/HeadlessScene.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/cl_Backdrop.h"
#include "graphics/cl_Camera.h"
#include "graphics/cl_Curtain.h"
#include "graphics/cl_Patch.h"
#include "graphics/cl_Scene.h"
#include "graphics/cl_SceneManager.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"
#include "graphics/puppet/cl_TurnControl.h"
#include "navmesh/NavmeshTestSupport.h"

namespace {

const char* const kOpening = "sequences_opening";

// Plays a movie for one second of frames, as long as the bundle holds the file.
class TimedMoviePlayer : public IMoviePlayer {
public:
    TimedMoviePlayer() { cl_Seam<IMoviePlayer>::Install(this); }
    ~TimedMoviePlayer() { cl_Seam<IMoviePlayer>::Uninstall(this); }
    void PlayMovie(const std::string& name) override
    {
        played += name + ";";
        left = std::ifstream(std::string(RUVO_BUNDLE_DIR) + "/gamedata/video/" + name).good() ? 1.0f : 0.0f;
    }
    bool IsPlaying() const override { return left > 0.0f; }
    void StopMovie() override { left = 0.0f; }
    void Update(float seconds) { left -= seconds; }
    std::string played;
    float left = 0.0f;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class OpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        components = std::make_unique<cl_GameComponents>();
        pools.state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), nullptr);
        ASSERT_TRUE(pools.StartGame(ReadFile(DemoChapterFolder() + "gamestate.xml")));

        ogreScene = ogre.Root().createSceneManager();
        game = ogreScene->getRootSceneNode()->createChildSceneNode("_game");
        ASSERT_TRUE(BuildPlain(navmesh, ToArrays(HoleAndIslandGrid())));
        // The room's places, on the test floor.
        Node("positions_characters_hero", Ogre::Vector3(100, 0, 150));
        Node("positions_characters_innkeeper", Ogre::Vector3(100, 0, 280));
        RoomScene();
        RoomShots();
        StartSound();

        characters = std::make_unique<cl_CharacterManager>();
        characters->Init(ogreScene);
        hero = Character("characters_hero", Ogre::Vector3(100, 0, 60));
        keeper = Character("characters_innkeeper", Ogre::Vector3(450, 0, 50));
        components->SetAvatar(hero);
        pools.log.lines.clear();
    }
    void TearDown() override
    {
        sequenceRunning = nullptr;
        components->SetAvatar(nullptr);
        scenes.SetCurrentScene(nullptr);
        room.ClearBackdrops();
        textures.reset();
        characters.reset();
        sound.reset();
        config.reset();
        components.reset();
        // The OGRE scene manager goes with the root, after the scene manager that knows it.
    }

    Ogre::SceneNode* Node(const std::string& name, const Ogre::Vector3& position)
    {
        Ogre::SceneNode* node = game->createChildSceneNode(name, position);
        ogreScene->getRootSceneNode()->_update(true, false);
        return node;
    }
    // The room as the current scene: its scene asset and the backdrop "default" with the door's
    // glow patch of the room's description.
    void RoomScene()
    {
        TiXmlElement description("scene");
        description.SetAttribute("id", "room");
        description.SetAttribute("assetref", "room");
        room.SetSceneDescription(&description);
        room.SetOgreSceneManager(ogreScene);
        textures = std::make_unique<SizedTextureManager>();
        HeadlessScene::MakeTexture("room_door_glow.png", 64, 64);
        Ogre::Camera* view = ogreScene->createCamera("view");
        view->setAspectRatio(4.0f / 3.0f);
        auto* backdrop = new cl_Backdrop(Ogre::Vector2(1024.0f, 768.0f), "default");
        ASSERT_TRUE(backdrop->Init(ogreScene, game, "room_cam", true));
        backdrop->SetBackgroundCam(view, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                   Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                   Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                   Ogre::Degree(60.0f).valueRadians());
        glow = backdrop->AddPatch("room_door_glow.png", Ogre::Vector2(288.0f, 232.0f), Ogre::Vector2::ZERO,
                                  Ogre::Vector2(120.0f, 176.0f), -1.0f, 0, 0);
        room.AddBackdrop(backdrop, "default");
        room.AddPatch("room_door_glow", glow);
        scenes.SetCurrentScene(&room);
    }
    // The shots of the room's description.
    void RoomShots()
    {
        TiXmlDocument description;
        ParseXml(description, ReadFile(std::string(RUVO_SOURCE_DIR) + "/data/gamedata/chapter1/room.rvd"), "room");
        TiXmlElement* shots = description.RootElement()->FirstChildElement("scene")->FirstChildElement("shots");
        ASSERT_TRUE(shots);
        for (TiXmlElement* shot = shots->FirstChildElement("shot"); shot; shot = shot->NextSiblingElement("shot")) {
            double x = 0, y = 0, z = 0, zoom = 1, rotation = 0;
            shot->QueryDoubleAttribute("x", &x);
            shot->QueryDoubleAttribute("y", &y);
            shot->QueryDoubleAttribute("z", &z);
            shot->QueryDoubleAttribute("zoom", &zoom);
            shot->QueryDoubleAttribute("rotation", &rotation);
            const char* backdrop = shot->Attribute("backdrop");
            camera.AddShot(shot->Attribute("name"), Ogre::Vector3(float(x), float(y), float(z)), float(zoom),
                           backdrop ? backdrop : "current", float(rotation));
        }
        camera.Activate("overview");
    }
    // The sound system with the demo's catalogue and the sound files the build made.
    void StartSound()
    {
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/sound",
                                                                       "FileSystem", "GAMEDATA");
        config = std::make_unique<cl_Config>(configFolder.Path(), configFolder.Path(), configFolder.Path());
        sound = std::make_unique<cl_Sound>();
        sound->Init();
        ASSERT_TRUE(sound->HasDevice());
        TiXmlDocument catalogue;
        ParseXml(catalogue, ReadFile(std::string(RUVO_SOURCE_DIR) + "/data/gamedata/sounds.xml"), "sounds");
        ASSERT_TRUE(sound->GetSoundPool()->LoadFromXml(catalogue.RootElement()));
    }
    // A character over the demo hero's puppet with the demo hero's controls (its face knows
    // "happy") and a control for special animations.
    cl_Character* Character(const std::string& id, const Ogre::Vector3& at)
    {
        cl_HeroDocument doc;
        TiXmlDocument controlsDoc;
        ParseXml(controlsDoc,
                 ReadFile(std::string(RUVO_SOURCE_DIR) + "/data/gamedata/common/characters/hero.character.xml"),
                 "hero controls");
        TiXmlElement controls(*controlsDoc.RootElement()->FirstChildElement("controls"));
        TiXmlElement special("specialctrl");
        special.SetAttribute("name", "special");
        controls.InsertEndChild(special);
        TiXmlElement definition("character");
        definition.SetAttribute("assetref", id);
        definition.InsertEndChild(*doc.Element());
        definition.InsertEndChild(controls);
        characters->LoadFromXml(&definition, "chapter", false);
        cl_Character* character = characters->LoadCharacter(id);
        EXPECT_NE(character, nullptr) << id;
        if (!character)
            return nullptr;
        character->SetNavmesh(&navmesh);
        character->SetLocation(static_cast<const Ogre::SceneNode*>(Node(id + "_start", at)));
        character->SetActive(true);
        return character;
    }

    cl_SequenceAsset* Opening()
    {
        cl_SequenceAsset* sequence = pools.pools.GetSequencePool()->GetSequenceAsset(kOpening);
        EXPECT_TRUE(sequence);
        if (sequence)
            trace.Attach(sequence);
        return sequence;
    }
    // One frame: the hero's controls report the end of what the hero is doing (walks, turns and
    // animations are over at once), then everything runs its time.
    void Frame(float seconds)
    {
        switch (hero->GetState()) {
        case cl_Character::STATE_WALK_START_TURN:
        case cl_Character::STATE_FINAL_TURN:
        case cl_Character::STATE_LOOK_TURN:
        case cl_Character::STATE_TURNING:
        case cl_Character::STATE_EXAMINE_START_TURN:
            hero->GetTurnControl()->NotifySuccess();
            break;
        case cl_Character::STATE_EXAMINE_WALK:
        case cl_Character::STATE_WALKING:
            hero->GetMovementControl()->NotifySuccess();
            break;
        case cl_Character::STATE_ANIMATION:
            hero->GetSpecialAnimationControl()->NotifyStarted();
            hero->GetSpecialAnimationControl()->NotifySuccess();
            break;
        default:
            break;
        }
        for (cl_Character* character : {hero, keeper}) {
            // The puppet grants its controls' requests to act, as its update would.
            character->GetControlledPuppet()->UpdateActivationRequests();
            character->Update(seconds);
        }
        sequenceRunning->Update(seconds);
        curtain.Update(seconds);
        movies.Update(seconds);
        sound->Update(seconds);
        usleep(10000);
    }
    // Frames of 50 ms until the sequence is done or until `until` holds; false when neither
    // happened within a minute of the sequence's time.
    bool Play(cl_SequenceAsset* sequence, const std::function<bool()>& until = nullptr)
    {
        sequenceRunning = sequence;
        for (int frame = 0; frame < 1200; ++frame) {
            if (sequence->IsDone() || (until && until()))
                return true;
            Frame(0.05f);
        }
        return sequence->IsDone();
    }
    bool Active(const std::string& id)
    {
        cl_SeqAction* action = sequenceRunning->GetActionById(id);
        return action && action->IsActivated() && !action->IsDone();
    }
    // The errors and warnings logged, one a line. Nothing animates the puppets here, so the
    // hero's head never comes round to what it looks at (the character gives up the look after
    // two seconds) and the special-animation control is asked to play before the puppet's update
    // would have switched it on; the lines those two give are the test world's, not the opening's.
    std::string Problems() const
    {
        static const char* const kTestWorld[] = {
            "Focus failed!", "FocusAction 'look' completes although its engine action failed",
            "The inactive control 'special' tried to change the animation tree!"};
        std::string problems;
        for (const auto& line : pools.log.lines)
            if ((line.second & (LOGTYPE_ERROR | LOGTYPE_WARNING)) &&
                std::none_of(std::begin(kTestWorld), std::end(kTestWorld),
                             [&](const char* known) { return line.first.find(known) != std::string::npos; }))
                problems += std::string(line.second & LOGTYPE_ERROR ? "error: " : "warning: ") + line.first + "\n";
        return problems;
    }
    // The final state of the room after the opening, however it got there.
    void ExpectFinalState()
    {
        EXPECT_EQ(camera.GetShotName(), "table");
        EXPECT_TRUE(curtain.IsUp());
        EXPECT_FALSE(curtain.IsFading());
        cl_SoundMixer* mixer = sound->GetSoundMixer();
        EXPECT_FALSE(mixer->HasPlaybackAlias("opening_murmur") &&
                     mixer->HasPlayback(mixer->ResolvePlaybackAlias("opening_murmur")))
            << "the murmur has died away";
        EXPECT_EQ(mixer->GetActiveSpeechLines(), 0);
        const std::string hudCalls = hud.Take();
        EXPECT_NE(hudCalls.find("remove:characters_innkeeper"), std::string::npos) << hudCalls;
        EXPECT_EQ(hudCalls.substr(hudCalls.rfind(';') + 1).substr(0, 7), "remove:") << "no line stays on screen: "
                                                                                     << hudCalls;
        EXPECT_TRUE(keeper->IsActive());
        EXPECT_FALSE(hero->IsTalking());
        EXPECT_FALSE(keeper->IsTalking());
    }

    HeroOgre ogre;
    PoolsWorld pools;
    std::unique_ptr<cl_GameComponents> components;
    TempFolder configFolder;
    std::unique_ptr<cl_Config> config;
    std::unique_ptr<cl_Sound> sound;
    Ogre::SceneManager* ogreScene = nullptr;
    Ogre::SceneNode* game = nullptr;
    cl_Navmesh navmesh;
    cl_SceneManager scenes;
    cl_Scene room;
    std::unique_ptr<SizedTextureManager> textures;
    cl_Patch* glow = nullptr;
    cl_Camera camera;
    cl_Curtain curtain;
    cl_SeamGuard<cl_Curtain> curtainSeam{&curtain};
    std::unique_ptr<cl_CharacterManager> characters;
    cl_Character* hero = nullptr;
    cl_Character* keeper = nullptr;
    RecordingHud hud;
    TimedMoviePlayer movies;
    CharacterHost host;
    TraceListener trace;
    cl_SequenceAsset* sequenceRunning = nullptr;
};

} // namespace

TEST_F(OpeningTest, TheOpeningUsesEveryPresentationAndCharacterActionKind)
{
    cl_SequenceAsset* opening = Opening();
    ASSERT_TRUE(opening);
    std::set<std::string> kinds;
    for (cl_SeqAction* action : opening->GetActions())
        kinds.insert(action->GetType());
    for (const char* kind :
         {"PlaceAction", "VisualStateAction", "PlayMovieAction", "OnScreenTextAction", "PlaySoundAction",
          "StopSoundAction", "CameraControlAction", "MoveToPositionAction", "MoveToCharacterAction", "FocusAction",
          "UnFocusAction", "TurnToAction", "EmotionAction", "PlayAnimationAction", "SpeachPositionAction",
          "SpeachAction", "EyeSweepAction", "FadeObjectAction", "FadePatchAction", "FadeToBlackAction",
          "FadeFromBlackAction"})
        EXPECT_EQ(kinds.count(kind), 1u) << kind;
    EXPECT_EQ(Problems(), "") << "the chapter loads with the opening";
}

TEST_F(OpeningTest, TheOpeningRunsToItsEndWithoutAnError)
{
    cl_SequenceAsset* opening = Opening();
    ASSERT_TRUE(opening);
    opening->Start();
    ASSERT_TRUE(Play(opening)) << trace.All();
    EXPECT_EQ(Problems(), "");
    EXPECT_EQ(host.Calls(), std::string("done:") + kOpening + ";");
    EXPECT_EQ(trace.Filter(":abort1"), "") << "nothing was skipped";
    for (cl_SeqAction* action : opening->GetActions())
        EXPECT_TRUE(action->IsDone()) << action->GetId() << " ran";
    EXPECT_EQ(movies.played, "intro.ogv;");
    EXPECT_FLOAT_EQ(glow->GetAlpha(), 1.0f);
    ExpectFinalState();
}

TEST_F(OpeningTest, SkippingHalfWayLeavesCameraCurtainAndSoundsInTheirFinalStates)
{
    cl_SequenceAsset* opening = Opening();
    ASSERT_TRUE(opening);
    opening->Start();
    // Half-way: the camera still blends while the hero walks in, the murmur plays.
    ASSERT_TRUE(Play(opening, [&] { return Active("to_table") && Active("murmur"); }));
    ASSERT_FALSE(opening->IsDone());
    opening->SkipAll();
    ASSERT_TRUE(Play(opening)) << trace.All();
    EXPECT_EQ(Problems(), "");
    EXPECT_NE(trace.Filter(":abort1"), "") << "the skip reached the running actions";
    ExpectFinalState();
}
