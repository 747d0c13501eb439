// The demo's opening sequence, read from the chapter's own data and played in the demo's room as
// the game loads it: the room through the real scene loader on a GL scene (Xvfb), the hero and
// the innkeeper loaded by the character manager from the demo's characters, the game components
// (so the factory makes every action kind, and their sequence player plays the opening), the
// room's camera shots, the curtain and the sound system on OpenAL's null device with the demo's
// catalogue and voices. The game clock drives every frame, the sequence player's with the rest,
// so the puppets walk, turn and animate on the room's navmesh as they do in the game. HUD texts
// and the movie player are recording stand-ins.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include "EngineSceneNeighbours.h"
#include "PresentationTestSupport.h"
#include "assets/SeqActionKinds.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/scene/DemoRoomWorld.h"
#include "support/SeqActionKindsGuard.h"

namespace {

using demo_room::DemoRoomWorld;

const char* const kOpening = "sequences_opening";
const float kFrame = 0.05f;

// Writes what the sequence player tells of its sequences: "started:<id>@<channel>;",
// "locked:<id>;", "aborted:<id>;", "done:<id>;".
class PlayerRecorder : public ISequencePlayerListener {
public:
    void OnSequenceStarted(cl_SequenceAsset* sequence, int channel) override
    {
        calls += "started:" + sequence->GetId() + "@" + std::to_string(channel) + ";";
    }
    void OnSequenceLocked(cl_SequenceAsset* sequence) override { calls += "locked:" + sequence->GetId() + ";"; }
    void OnSequenceAborted(cl_SequenceAsset* sequence) override { calls += "aborted:" + sequence->GetId() + ";"; }
    void OnSeqeuenceDone(cl_SequenceAsset* sequence) override { calls += "done:" + sequence->GetId() + ";"; }
    std::string calls;
};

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
    bool isPlaying() const override { return left > 0.0f; }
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

Ogre::Vector3 WorldPosition(const Ogre::SceneNode* node)
{
    return node ? node->_getDerivedPosition() : Ogre::Vector3(Ogre::Math::POS_INFINITY);
}

// The room's spots the opening leads to, as the demo's data gives them.
const Ogre::Vector3 kArchway(-330, 0, 60);     // the room's helper "sp_hall"
const Ogre::Vector3 kLeanSpot(-40, 0, 45);     // origin of the hero's "lean"
const Ogre::Vector3 kTap(300, 30, -230);       // origin of the innkeeper's "pour"

class OpeningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GLTestWorld::HasDisplay())
            GTEST_SKIP() << "no X display";
        world = std::make_unique<DemoRoomWorld>(160, 120, true);
        ASSERT_TRUE(world->Ready()) << world->Log().All();
        components = std::make_unique<cl_GameComponents>();
        cl_Seam<IMoviePlayer>::Install(&movies);  // over the game components' own player
        StartSound();
        curtain = std::make_unique<cl_Curtain>();
        curtainSeam = std::make_unique<cl_SeamGuard<cl_Curtain>>(curtain.get());
        world->Load(true);
        ASSERT_EQ(world->Scenes().GetCurrentScene(), &world->Scene());
        hero = world->Hero();
        keeper = world->Characters().GetCharacter("characters_innkeeper");
        ASSERT_NE(keeper, nullptr);
        components->SetAvatar(hero);
        components->GetSequencePlayer()->RegisterListener(&played);
        glow = world->Scene().GetPatchByName("room_door_glow");
        ASSERT_NE(glow, nullptr);
        loadProblems = Problems();
        world->Log().lines.clear();
        // The chapter's task plays the opening on the clock's first tick; the tests that play it
        // themselves take that away.
        cl_PoolManager& pools = world->Pools().pools;
        if (!playedByTheTask) {
            const cl_PoolManager::DelayedSendList pending = pools.GetDelayedSends();
            for (const st_DelayedSendToAsset& send : pending)
                pools.RemoveDelayedSendToAsset(send.receiver, send.event);
        }
    }
    void TearDown() override
    {
        sequenceRunning = nullptr;
        if (components) {
            components->GetSequencePlayer()->UnregisterListener(&played);
            components->SetAvatar(nullptr);
        }
        curtainSeam.reset();
        curtain.reset();
        sound.reset();
        config.reset();
        components.reset();
        world.reset();
    }

    // The sound system with the demo's catalogue and the sound files the build made; voices and
    // the murmur play on the game clock, so they end after their length of the game's time.
    void StartSound()
    {
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/sound",
                                                                       "FileSystem", "GAMEDATA");
        config = std::make_unique<cl_Config>(configFolder.Path(), configFolder.Path(), configFolder.Path());
        sound = std::make_unique<cl_Sound>();
        sound->Init(cl_Sound::SOUNDCLOCK_GAME);
        ASSERT_TRUE(sound->IsOnGameClock());
        TiXmlDocument catalogue;
        ParseXml(catalogue, ReadFile(std::string(RUVO_BUNDLE_DIR) + "/gamedata/sounds.xml"), "sounds");
        ASSERT_TRUE(sound->GetSoundPool()->LoadFromXml(catalogue.RootElement()));
    }

    // The opening, set up as the chapter's task plays it through the "game" command: a
    // script-started sequence has no interaction target.
    cl_SequenceAsset* Opening()
    {
        cl_PoolManager& pools = world->Pools().pools;
        cl_SequenceAsset* sequence = pools.GetSequencePool()->GetSequenceAsset(kOpening);
        EXPECT_TRUE(sequence);
        if (!sequence)
            return nullptr;
        sequence->SetInteractionTarget(nullptr);
        sequence->SetHandItem(nullptr);
        sequence->SetInteractionEvent("none");
        trace.Attach(sequence);
        return sequence;
    }
    // Played in the foreground, as a script plays it.
    void PlayInForeground(cl_SequenceAsset* sequence)
    {
        components->GetSequencePlayer()->EnqueueSequence(sequence, cl_SequencePlayer::FOREGROUND_CHANNEL, false);
    }
    // One frame of the game: the clock runs everything that lives in it (puppets, characters,
    // camera, curtain, sound, scene, the sequence player); every fourth frame is drawn.
    void Frame()
    {
        world->Pools().clock.TriggerUpdates(kFrame);
        movies.Update(kFrame);
        if (++frames % 4 == 0)
            world->Frame();
        const Ogre::Vector3 at = WorldPosition(hero->GetSceneNode());
        if (!heroPath.empty())
            longestStep = std::max(longestStep, at.distance(heroPath.back()));
        heroPath.push_back(at);
        if (Active("murmur_dies"))
            ++murmurDyingFrames;
    }
    // Frames until the sequence is done or until `until` holds; false when neither happened
    // within three minutes of the game's time.
    bool Play(cl_SequenceAsset* sequence, const std::function<bool()>& until = nullptr)
    {
        sequenceRunning = sequence;
        for (int frame = 0; frame < 3600; ++frame) {
            if (sequence->IsDone() || (until && until()))
                return true;
            Frame();
        }
        return sequence->IsDone();
    }
    bool Active(const std::string& id)
    {
        cl_SeqAction* action = sequenceRunning->GetActionById(id);
        return action && action->IsActivated() && !action->IsDone();
    }
    // Where the hero stands and what he does, for messages.
    std::string Where() const
    {
        std::ostringstream out;
        out << "the hero at " << WorldPosition(hero->GetSceneNode()) << " in state " << hero->GetState();
        return out.str();
    }
    // Where the hero came closest to a point on his way.
    float ClosestApproach(const Ogre::Vector3& point) const
    {
        float closest = Ogre::Math::POS_INFINITY;
        for (const Ogre::Vector3& at : heroPath)
            closest = std::min(closest, Ogre::Vector2(at.x - point.x, at.z - point.z).length());
        return closest;
    }
    // The errors and warnings logged, one a line.
    std::string Problems() const
    {
        std::string problems;
        for (const auto& line : world->Log().lines)
            if (line.second & (LOGTYPE_ERROR | LOGTYPE_WARNING))
                problems += std::string(line.second & LOGTYPE_ERROR ? "error: " : "warning: ") + line.first + "\n";
        return problems;
    }
    // The walks really went through the room, frame by frame, and ended where they lead.
    void ExpectTheWalks()
    {
        ASSERT_GT(heroPath.size(), 2u);
        // Placed at the archway before the first frame, then on foot: a step of a frame stays
        // short (a walk's end may settle him onto its spot), and the way is long.
        EXPECT_LT(heroPath.front().distance(kArchway), 1.0f) << heroPath.front();
        EXPECT_LT(longestStep, 30.0f);
        float walked = 0.0f;
        for (size_t i = 1; i < heroPath.size(); ++i)
            walked += heroPath[i].distance(heroPath[i - 1]);
        EXPECT_GT(walked, 800.0f);
        EXPECT_LT(ClosestApproach(WorldPosition(world->Scene().GetSceneNode("positions_characters_hero"))), 60.0f);
        EXPECT_LT(ClosestApproach(kLeanSpot), 10.0f) << "he leaned over the table where the lean begins";
        // He ends where he can examine the door, on the room's floor.
        const Ogre::Vector3 end = heroPath.back();
        EXPECT_LT(end.distance(WorldPosition(world->Scene().GetSceneNode("positions_items_door"))), 200.0f) << end;
        EXPECT_NEAR(end.y, 0.0f, 1.0f);
        EXPECT_EQ(hero->GetState(), cl_Character::STATE_IDLE);
        // The innkeeper stands at the tap, where his pouring begins.
        EXPECT_LT(WorldPosition(keeper->GetSceneNode()).distance(kTap), 1.0f) << WorldPosition(keeper->GetSceneNode());
    }
    // The final state of the room after the opening, however it got there.
    void ExpectFinalState()
    {
        EXPECT_EQ(cl_Camera::GetSingleton()->GetShotName(), "table");
        EXPECT_TRUE(curtain->IsUp());
        EXPECT_FALSE(curtain->IsFading());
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
        EXPECT_EQ(world->FrameError(), "");
    }

    // Registered before the chapter's sequences are read; the game components take over.
    SeqActionKindsGuard kinds;
    // What the application gives the scenes: the items and characters they spawn, the navmesh.
    cl_EngineSceneNeighbours neighbours;
    cl_SeamGuard<ISceneNeighbours> neighboursSeam{&neighbours};
    RecordingHud hud;
    TimedMoviePlayer movies;
    std::unique_ptr<DemoRoomWorld> world;
    std::unique_ptr<cl_GameComponents> components;
    TempFolder configFolder;
    std::unique_ptr<cl_Config> config;
    std::unique_ptr<cl_Sound> sound;
    std::unique_ptr<cl_Curtain> curtain;
    std::unique_ptr<cl_SeamGuard<cl_Curtain>> curtainSeam;
    cl_Character* hero = nullptr;
    cl_Character* keeper = nullptr;
    cl_Patch* glow = nullptr;
    TraceListener trace;
    PlayerRecorder played;
    cl_SequenceAsset* sequenceRunning = nullptr;
    bool playedByTheTask = false;
    std::string loadProblems;
    int frames = 0;
    int murmurDyingFrames = 0;
    std::vector<Ogre::Vector3> heroPath;
    float longestStep = 0.0f;
};

// The opening as the game plays it: the chapter's task starts it once the clock runs.
class OpeningByTheTaskTest : public OpeningTest {
protected:
    OpeningByTheTaskTest() { playedByTheTask = true; }
};

}  // namespace

// The kinds the game components register are the walk, place, animation, emotion, focus, turn,
// speech, text, sound, camera, fade, movie, eye-sweep and visual-state actions, each under its
// keyword (three keywords for the animations); the opening writes every one of them but the walk
// to the interaction target, which the innkeeper's talk interaction has.
TEST_F(OpeningTest, TheOpeningUsesEveryPresentationAndCharacterActionKind)
{
    cl_SequenceAsset* opening = Opening();
    ASSERT_TRUE(opening);
    cl_SequenceAsset* talk = world->Pools().pools.GetSequencePool()->GetSequenceAsset("sequences_innkeeper_talk");
    ASSERT_TRUE(talk);
    std::set<std::string> written;
    for (const char* file : {"sequences/opening.xml", "sequences/innkeeper.xml"}) {
        TiXmlDocument xml;
        ASSERT_TRUE(ParseXmlFile(xml, DemoChapterFolder() + file)) << file;
        for (TiXmlElement* s = xml.FirstChildElement("asset"); s; s = s->NextSiblingElement("asset")) {
            const std::string id = s->Attribute("id") ? s->Attribute("id") : "";
            if (id != opening->GetId() && id != talk->GetId())
                continue;
            for (TiXmlElement* a = s->FirstChildElement("action"); a; a = a->NextSiblingElement("action"))
                written.insert(a->Attribute("type") ? a->Attribute("type") : "");
        }
    }
    const std::vector<std::string> registered = RegisteredSeqActionKinds();
    EXPECT_GE(registered.size(), 27u);
    for (const std::string& kind : registered)
        EXPECT_TRUE(written.count(kind)) << kind << " is not in the opening";
    // Each was made as what it says, not as a stand-in.
    std::set<std::string> made;
    for (cl_SequenceAsset* sequence : {opening, talk})
        for (cl_SeqAction* action : sequence->GetActions())
            made.insert(action->GetType());
    for (const std::string& kind : registered) {
        if (kind != "PlayItemAnimationAction" && kind != "PlayCharacterAnimationAction") {
            EXPECT_TRUE(made.count(kind)) << kind;
        }
    }
    EXPECT_EQ(loadProblems, "") << "the chapter and the room load with the opening";
}

TEST_F(OpeningTest, TheOpeningRunsToItsEndWithoutAnError)
{
    cl_SequenceAsset* opening = Opening();
    ASSERT_TRUE(opening);
    PlayInForeground(opening);
    ASSERT_TRUE(Play(opening)) << trace.All() << "\n" << Problems() << Where();
    EXPECT_EQ(Problems(), "");
    EXPECT_EQ(played.calls, std::string("started:") + kOpening + "@-1;done:" + kOpening + ";");
    EXPECT_FALSE(components->GetSequencePlayer()->IsSequenceActive()) << "the player let it go";
    EXPECT_EQ(trace.Filter(":abort1"), "") << "nothing was skipped";
    for (cl_SeqAction* action : opening->GetActions())
        EXPECT_TRUE(action->IsDone()) << action->GetId() << " ran";
    EXPECT_EQ(movies.played, "intro.ogv;");
    // The glow's own light curve takes over from the fade once it is done.
    EXPECT_GT(glow->GetAlpha(), 0.0f);
    ExpectTheWalks();
    ExpectFinalState();
}

// The hero looks at the innkeeper from "look" until "look_away"; his face works meanwhile: the
// smile shows while he waves, his lips move with his line.
TEST_F(OpeningTest, TheHerosFaceWorksWhileHeLooksAtTheInnkeeper)
{
    cl_SequenceAsset* opening = Opening();
    ASSERT_TRUE(opening);
    cl_FocusTargetControl* look = hero->GetFocusTargetControl();
    cl_FaceControl* face = hero->GetFaceControl();
    ASSERT_TRUE(look && face);
    cl_Puppet* puppet = hero->GetPuppet();
    const cl_PuppetPose* smile = puppet->GetPose("smile");
    const std::vector<std::string> lipNames = {"mouth_o", "mouth_m", "mouth_a"};
    std::vector<const cl_PuppetPose*> lips;
    for (const std::string& name : lipNames) {
        lips.push_back(puppet->GetPose(name));
        ASSERT_TRUE(lips.back()) << name;
    }
    ASSERT_TRUE(smile);
    PlayInForeground(opening);
    int wavingFrames = 0, smilingFrames = 0, talkingFrames = 0;
    std::vector<float> lowest(3, 1.0f), highest(3, 0.0f);
    ASSERT_TRUE(Play(opening, [&] {
        if (!look->IsActive() || !look->IsFocusTargetSet())
            return false;
        if (Active("wave")) {
            ++wavingFrames;
            smilingFrames += smile->GetWeight() > 0.1f;
        }
        if (Active("hello") && hero->IsTalking()) {
            ++talkingFrames;
            for (size_t i = 0; i < lips.size(); ++i) {
                lowest[i] = std::min(lowest[i], lips[i]->GetBaseWeight());
                highest[i] = std::max(highest[i], lips[i]->GetBaseWeight());
            }
        }
        return false;
    })) << trace.All() << "\n" << Problems() << Where();
    EXPECT_GT(wavingFrames, 5) << "he looks at the innkeeper while he waves";
    EXPECT_GT(smilingFrames, wavingFrames / 2) << "and smiles";
    EXPECT_GT(talkingFrames, 10) << "he looks at the innkeeper while he says his line";
    for (size_t i = 0; i < lips.size(); ++i)
        EXPECT_GT(highest[i] - lowest[i], 0.05f) << "the lips move: " << lipNames[i];
    EXPECT_TRUE(face->IsActive());
    EXPECT_EQ(Problems(), "");
}

TEST_F(OpeningTest, SkippingHalfWayLeavesCameraCurtainAndSoundsInTheirFinalStates)
{
    cl_SequenceAsset* opening = Opening();
    ASSERT_TRUE(opening);
    PlayInForeground(opening);
    // Half-way: the camera still blends while the hero walks in, the murmur plays.
    ASSERT_TRUE(Play(opening, [&] { return Active("to_table") && Active("murmur"); }));
    ASSERT_FALSE(opening->IsDone());
    components->GetSequencePlayer()->SkipAll();
    ASSERT_TRUE(Play(opening)) << trace.All() << "\n" << Problems() << Where();
    EXPECT_EQ(Problems(), "");
    EXPECT_NE(trace.Filter(":abort1"), "") << "the skip reached the running actions";
    // The murmur dies away in the game's time, however fast the frames go: its outro (1.5 s)
    // beside the loop parts still queued (two of 2 s at most), silent after the fade of 1 s.
    EXPECT_GT(murmurDyingFrames, 0);
    EXPECT_LE(murmurDyingFrames * kFrame, 4.0f + kFrame);
    ExpectTheWalks();
    ExpectFinalState();
}

// The task starts the opening on the first tick of the game's clock, as its caller, and queues
// the intro once the opening is done.
TEST_F(OpeningByTheTaskTest, TheChaptersTaskPlaysTheOpeningAndTheIntroAfterIt)
{
    cl_SequencePlayer* player = components->GetSequencePlayer();
    EXPECT_FALSE(player->IsSequenceActive()) << "nothing plays before the clock runs";
    cl_SequenceAsset* opening = Opening();
    ASSERT_TRUE(opening);
    sequenceRunning = opening;
    Frame();
    ASSERT_TRUE(player->IsSequenceActive());
    ASSERT_EQ(player->GetQueue(cl_SequencePlayer::FOREGROUND_CHANNEL)->front(), opening);
    ASSERT_NE(player->GetSequenceCaller(cl_SequencePlayer::FOREGROUND_CHANNEL), nullptr);
    EXPECT_EQ(player->GetSequenceCaller(cl_SequencePlayer::FOREGROUND_CHANNEL)->GetId(), "tasks_sequence_demo");
    EXPECT_FALSE(player->MayInteract()) << "the opening holds the player";
    ASSERT_TRUE(Play(opening)) << trace.All() << "\n" << Problems() << Where();
    EXPECT_EQ(played.calls, std::string("started:") + kOpening + "@-1;done:" + kOpening + ";started:sequences_intro@-1;");
    EXPECT_EQ(Problems(), "");
    ExpectTheWalks();
}
