#pragma once
// The demo hero with the movement and turn controls of its character file, on the demo
// start room's navmesh, stepped frame by frame.
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_TurnControl.h"
#include "graphics/puppet/PuppetTestSupport.h"

// A game clock whose wall-clock step the test sets; the game's own step is what the puppet
// is given.
class cl_SettableGameTime : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return sinceLastUpdate; }
    int GetTimeNow() override { return 0; }
    float sinceLastUpdate = 0.0f;  // milliseconds
};

// Results of each control as "control:result", in arrival order. When the turn succeeds and
// a walk is set up, the walk follows the way a character starts it after its walk turn.
class cl_HeroResults : public IPuppetControlListener {
public:
    void OnPuppetControlResult(cl_PuppetControl* control, en_PuppetControlResult result) override
    {
        std::ostringstream s;
        s << (control == static_cast<cl_PuppetControl*>(turn) ? "turn" : control == move ? "move" : "?") << ":" << static_cast<int>(result);
        text += (text.empty() ? "" : " ") + s.str();
        if (control == turn && result == PUPPETCONTROL_SUCCEEDED && !walkAfterTurn.empty()) {
            move->SetStartingFeetPosition(turn->GetFinalFeetPosition());
            move->SetResultPending(true);
            move->WalkPath(walkAfterTurn);
            walkAfterTurn.clear();
        }
    }
    std::string Take()
    {
        std::string t;
        t.swap(text);
        return t;
    }
    cl_TurnControl* turn = nullptr;
    cl_MovementControl* move = nullptr;
    std::list<PathNode> walkAfterTurn;
    std::string text;
};

class HeroControlsTest : public PuppetTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        PuppetTest::SetUp();
        m_Hero = MakeControlledHero();
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXmlFile(doc, HeroCharacterPath()));
        TiXmlElement* controls = doc.RootElement()->FirstChildElement("controls");
        ASSERT_NE(nullptr, controls);
        for (TiXmlElement* e = controls->FirstChildElement(); e; e = e->NextSiblingElement()) {
            std::unique_ptr<cl_PuppetControl> control;
            if (std::string(e->Value()) == "movectrl")
                control = std::make_unique<cl_MovementControl>();
            else if (std::string(e->Value()) == "turnctrl")
                control = std::make_unique<cl_TurnControl>();
            else
                continue;
            ASSERT_TRUE(control->FromXml(e));
            ASSERT_NE(nullptr, e->Attribute("name"));
            control->SetResultListener(&m_Results);
            ASSERT_TRUE(m_Hero->AddControl(e->Attribute("name"), std::move(control)));
        }
        m_Move = dynamic_cast<cl_MovementControl*>(m_Hero->GetControl("move"));
        m_Turn = dynamic_cast<cl_TurnControl*>(m_Hero->GetControl("turn"));
        ASSERT_NE(nullptr, m_Move);
        ASSERT_NE(nullptr, m_Turn);
        m_Results.move = m_Move;
        m_Results.turn = m_Turn;
        ASSERT_TRUE(m_Nav.BuildFromMesh("startroom_navmesh.mesh", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                        Ogre::Vector3::UNIT_SCALE, 0));
        m_Hero->SetActive(true);
        m_Results.Take();
    }

    Ogre::SceneNode* Node() const { return m_Hero->GetSceneNode(); }
    void Place(const Ogre::Vector3& position, Ogre::Degree yaw)
    {
        Node()->setPosition(position);
        Node()->setOrientation(Ogre::Quaternion(yaw, Ogre::Vector3::UNIT_Y));
    }
    // Heading in degrees: 0 along +z, growing towards +x (the hero's left).
    float Yaw() const { return Ogre::Degree(Node()->getOrientation().getYaw()).valueDegrees(); }
    cl_PuppetAnimWeight* Weight(const std::string& path) { return m_Hero->ResolveAnimPath(path); }
    cl_PuppetMainAnimation* Anim(const std::string& path) { return Weight(path)->GetMainAnimation(); }
    // Wraps an angle difference into (-180, 180].
    static float Wrap(float degrees)
    {
        while (degrees > 180.0f)
            degrees -= 360.0f;
        while (degrees <= -180.0f)
            degrees += 360.0f;
        return degrees;
    }
    // A hand-made path on the flat floor.
    static std::list<PathNode> Flat(const std::vector<Ogre::Vector3>& points)
    {
        std::list<PathNode> path;
        for (const Ogre::Vector3& p : points)
            path.emplace_back(p, Ogre::Vector3::UNIT_Y);
        return path;
    }
    void Frame(float dt = kFrame) { m_Hero->Update(dt); }

    cl_SettableGameTime m_Clock;
    cl_HeroResults m_Results;
    cl_Navmesh m_Nav;
    cl_ControlledPuppet* m_Hero = nullptr;
    cl_MovementControl* m_Move = nullptr;
    cl_TurnControl* m_Turn = nullptr;
};
