// One frame of the demo hero walking on the demo floor: the movement control steering along a
// navmesh path around the pit with the turn and focus-target controls standing by, against the
// same walk blend played by the blend tree alone.
// Goal: the controls' share of the frame (with controls minus blend tree only) under 10 µs.
#include <list>
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_TurnControl.h"

namespace {

const float kFrame = 1.0f / 60.0f;

// An OGRE root without render system for the length of one benchmark, with the demo data.
class cl_WalkBenchOgre {
public:
    cl_WalkBenchOgre()
    {
        if (!Ogre::Root::getSingletonPtr()) {
            m_Logs.reset(new Ogre::LogManager());
            m_Logs->createLog("bench_walking_ogre.log", true, false, true);
            m_Root.reset(new Ogre::Root("", "", ""));
        }
        if (!Ogre::HardwareBufferManager::getSingletonPtr())
            m_Buffers.reset(new Ogre::DefaultHardwareBufferManager());
        if (m_Root)
            Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists("WalkBench")) {
            const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
            groups.addResourceLocation(common + "meshes", "FileSystem", "WalkBench");
            groups.addResourceLocation(common + "materials", "FileSystem", "WalkBench");
            groups.initialiseResourceGroup("WalkBench");
        }
        m_Scene = Ogre::Root::getSingleton().createSceneManager();
    }
    ~cl_WalkBenchOgre()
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

// The demo hero's body, as the game reads it.
std::unique_ptr<cl_ControlledPuppet> MakeHero(Ogre::SceneManager* scene)
{
    auto hero = std::make_unique<cl_ControlledPuppet>(scene);
    TiXmlDocument doc;
    if (!ParseXmlFile(doc, std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/puppets/hero.puppet.xml") ||
        !hero->FromXml(doc.RootElement()) || !hero->GetSkeleton())
        return nullptr;
    scene->getRootSceneNode()->addChild(hero->GetSceneNode());
    hero->SetName("hero");
    return hero;
}

// The hero's movement and turn controls, read from its character file.
bool AddHeroControls(cl_ControlledPuppet& hero)
{
    TiXmlDocument doc;
    if (!ParseXmlFile(doc, std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/characters/hero.character.xml"))
        return false;
    TiXmlElement* controls = doc.RootElement()->FirstChildElement("controls");
    for (TiXmlElement* e = controls ? controls->FirstChildElement() : nullptr; e; e = e->NextSiblingElement()) {
        std::unique_ptr<cl_PuppetControl> control;
        const std::string type = e->Value();
        if (type == "movectrl")
            control = std::make_unique<cl_MovementControl>();
        else if (type == "turnctrl")
            control = std::make_unique<cl_TurnControl>();
        // Registered without a target, as while walking: it still runs every frame.
        else if (type == "focusctrl")
            control = std::make_unique<cl_FocusTargetControl>();
        else
            continue;
        if (!e->Attribute("name") || !control->FromXml(e) || !hero.AddControl(e->Attribute("name"), std::move(control)))
            return false;
    }
    return hero.GetControl("move") && hero.GetControl("turn") && hero.GetControl("focus");
}

}  // namespace

// The walk loops blending as in a walk, the tree alone: what every walking frame costs anyway.
static void BM_WalkFrameBlendTreeOnly(benchmark::State& state)
{
    cl_WalkBenchOgre ogre;
    std::unique_ptr<cl_ControlledPuppet> hero = MakeHero(ogre.Scene());
    if (!hero) {
        state.SkipWithError("the demo hero is missing from the bundle");
        return;
    }
    for (const auto& w : {std::make_pair("skeletal/walk/loop", 1.0f), std::make_pair("skeletal/walk/loop/straight_fast", 0.7f),
                          std::make_pair("skeletal/walk/loop/left", 0.3f)})
        hero->ResolveAnimPath(w.first)->SetWeight(w.second, 0.0f);
    hero->cl_Puppet::Update(kFrame);
    for (auto _ : state)
        hero->cl_Puppet::Update(kFrame);
}
BENCHMARK(BM_WalkFrameBlendTreeOnly)->Unit(benchmark::kMicrosecond);

// The whole frame of the controlled hero walking back and forth around the pit (walking only,
// so every frame steers and blends the loops). Turning round at either end is set-up.
static void BM_WalkFrameWithControls(benchmark::State& state)
{
    cl_WalkBenchOgre ogre;
    std::unique_ptr<cl_ControlledPuppet> hero = MakeHero(ogre.Scene());
    if (!hero || !AddHeroControls(*hero)) {
        state.SkipWithError("the demo hero or its character file is missing from the bundle");
        return;
    }
    cl_Navmesh navmesh;
    if (!navmesh.BuildFromMesh("startroom_navmesh.mesh", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                               Ogre::Vector3::UNIT_SCALE, 0)) {
        state.SkipWithError("the demo navmesh is missing from the bundle");
        return;
    }
    const Ogre::Vector3 ends[2] = {Ogre::Vector3(-400, 0, -150), Ogre::Vector3(400, 0, 150)};
    std::list<PathNode> paths[2];
    navmesh.FindPath(ends[0], ends[1], paths[0]);
    navmesh.FindPath(ends[1], ends[0], paths[1]);
    auto* move = static_cast<cl_MovementControl*>(hero->GetControl("move"));
    move->SetRunAllowed(false);
    hero->SetActive(true);

    int leg = 0;
    long frames = 0, walks = 0;
    auto startWalk = [&]() {
        const std::list<PathNode>& path = paths[leg];
        const Ogre::Vector3 first = std::next(path.begin())->position - path.front().position;
        hero->GetSceneNode()->setPosition(path.front().position);
        hero->GetSceneNode()->setOrientation(
            Ogre::Quaternion(Ogre::Math::ATan2(first.x, first.z), Ogre::Vector3::UNIT_Y));
        move->WalkPath(path);
        hero->Update(kFrame);
        leg = 1 - leg;
        ++walks;
    };
    if (paths[0].size() < 3 || paths[1].size() < 3) {
        state.SkipWithError("the demo paths should bend around the pit");
        return;
    }
    startWalk();
    for (auto _ : state) {
        hero->Update(kFrame);
        ++frames;
        if (!move->IsActive()) {
            state.PauseTiming();
            startWalk();
            state.ResumeTiming();
        }
    }
    state.counters["frames_per_walk"] = walks > 0 ? static_cast<double>(frames) / walks : 0.0;
    hero->SetActive(false);
    hero->RemoveAllControls();
}
BENCHMARK(BM_WalkFrameWithControls)->Unit(benchmark::kMicrosecond);
