// One game frame of a scene's characters: ten demo heroes idling and two walking on the demo
// floor, each with its movement, turn, look-at, face and automatic-action controls, through the
// game clock: the characters' own updates, the controls and the blend trees.
// Goal: under 100 µs. With 200 items validated and updated beside ten characters: the same goal.
#include <memory>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/XmlParse.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_AutoActionControl.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_TurnControl.h"
#include "support/DemoFloor.h"
#include "support/ItemWorld.h"
#include "support/cl_BenchOgre.h"

namespace {

const float kFrame = 1.0f / 60.0f;

class cl_BenchClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return kFrame * 1000.0f; }
    int GetTimeNow() override { return 0; }
};

// A demo hero as the character loader will make it: the puppet and the controls of its
// character file, each reporting to the character.
std::unique_ptr<cl_Character> MakeHero(Ogre::SceneManager* scene, const std::string& id, TiXmlElement* puppetElement,
                                       TiXmlElement* controls)
{
    auto hero = std::make_unique<cl_Character>(scene, id);
    cl_ControlledPuppet* puppet = hero->GetControlledPuppet();
    if (!puppet->FromXml(puppetElement) || !puppet->GetSkeleton())
        return nullptr;
    scene->getSceneNode("_game")->addChild(hero->GetSceneNode());
    for (TiXmlElement* e = controls ? controls->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        const std::string type = e->Value();
        const std::string name = e->Attribute("name") ? e->Attribute("name") : type;
        std::unique_ptr<cl_PuppetControl> control;
        if (type == "movectrl") {
            auto c = std::make_unique<cl_MovementControl>();
            hero->SetMovementControl(c.get());
            control = std::move(c);
        } else if (type == "turnctrl") {
            auto c = std::make_unique<cl_TurnControl>();
            hero->SetTurnControl(c.get());
            control = std::move(c);
        } else if (type == "focusctrl") {
            auto c = std::make_unique<cl_FocusTargetControl>();
            hero->SetFocusTargetControl(c.get());
            control = std::move(c);
        } else if (type == "facectrl") {
            auto c = std::make_unique<cl_FaceControl>();
            hero->SetFaceControl(c.get());
            control = std::move(c);
        } else if (type == "autoactionctrl") {
            auto c = std::make_unique<cl_AutoActionControl>();
            hero->SetAutoActionControl(c.get());
            control = std::move(c);
        } else {
            continue;
        }
        cl_PuppetControl* added = control.get();
        if (!puppet->AddControl(name, std::move(control)))
            return nullptr;
        added->SetResultListener(hero.get());
        added->SetVisualStateHolder(hero.get());
        if (!added->FromXml(e))
            return nullptr;
    }
    if (!hero->GetMovementControl() || !hero->GetTurnControl() || !hero->GetFocusTargetControl())
        return nullptr;
    hero->SetState(cl_Character::STATE_INACTIVE);
    hero->SetActive(true);
    return hero;
}

}  // namespace

// Runs frames of `count` heroes, the last two walking; with `items`, the item manager's update
// (validation included) joins every frame.
static void RunCharactersFrame(benchmark::State& state, int count, bool items)
{
    cl_BenchOgre ogre("bench_characters_ogre.log", "CharacterBench", true);
    std::unique_ptr<cl_ItemWorld> itemWorld;
    if (items)
        itemWorld = std::make_unique<cl_ItemWorld>(ogre.Scene());
    cl_BenchClock clock;
    TiXmlDocument puppetDoc, characterDoc;
    const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
    if (!ParseXmlFile(puppetDoc, common + "puppets/hero.puppet.xml") ||
        !ParseXmlFile(characterDoc, common + "characters/hero.character.xml")) {
        state.SkipWithError("the demo hero is missing from the bundle");
        return;
    }
    cl_Navmesh navmesh;
    if (!BuildDemoFloor(navmesh)) {
        state.SkipWithError("the demo navmesh is missing from the bundle");
        return;
    }
    std::vector<std::unique_ptr<cl_Character>> heroes;
    for (int i = 0; i < count; ++i) {
        heroes.push_back(MakeHero(ogre.Scene(), "hero" + std::to_string(i), puppetDoc.RootElement(),
                                  characterDoc.RootElement()->FirstChildElement("controls")));
        if (!heroes.back()) {
            state.SkipWithError("the demo hero's puppet or controls did not load");
            return;
        }
        heroes.back()->SetNavmesh(&navmesh);
        heroes.back()->GetSceneNode()->setPosition(-300.0f + 60.0f * i, 0.0f, -100.0f);
    }
    // Two of them look at each other while they stand.
    heroes[2]->Focus(heroes[3].get(), false, Ogre::Degree(40), Ogre::Degree(5), nullptr);
    heroes[3]->Focus(heroes[2].get(), false, Ogre::Degree(40), Ogre::Degree(5), nullptr);

    // The last two walk back and forth around the pit; a new walk starts outside the timing.
    const int firstWalker = count - 2;
    const Ogre::Vector3* ends = kDemoWalkEnds;
    int legs[2] = {0, 1};
    long frames = 0, walks = 0;
    auto walk = [&](int w) {
        cl_Character& walker = *heroes[firstWalker + w];
        walker.MoveCloseToPosition(ends[legs[w]], nullptr);
        legs[w] = 1 - legs[w];
        ++walks;
    };
    heroes[firstWalker]->GetSceneNode()->setPosition(ends[1]);
    heroes[firstWalker + 1]->GetSceneNode()->setPosition(ends[0]);
    walk(0);
    walk(1);
    clock.TriggerUpdates(kFrame);
    for (auto _ : state) {
        clock.TriggerUpdates(kFrame);
        if (itemWorld)
            itemWorld->Manager().Update(kFrame);
        ++frames;
        for (int w = 0; w < 2; ++w)
            if (heroes[firstWalker + w]->GetState() == cl_Character::STATE_IDLE) {
                state.PauseTiming();
                walk(w);
                state.ResumeTiming();
            }
    }
    state.counters["frames_per_walk"] = walks > 0 ? static_cast<double>(frames) / walks : 0.0;
    for (auto& hero : heroes)
        hero->SetActive(false);
    heroes.clear();
}

static void BM_CharactersFrame(benchmark::State& state)
{
    RunCharactersFrame(state, 12, false);
}
BENCHMARK(BM_CharactersFrame)->Unit(benchmark::kMicrosecond);

// Ten characters (eight idling, two walking) and 200 items: a full scene's objects.
static void BM_CharactersAndItemsFrame(benchmark::State& state)
{
    RunCharactersFrame(state, 10, true);
}
BENCHMARK(BM_CharactersAndItemsFrame)->Unit(benchmark::kMicrosecond);
