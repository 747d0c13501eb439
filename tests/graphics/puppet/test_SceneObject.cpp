// Scene objects over the demo hero with an OGRE root and no render system: placement and
// its undo, the focus node, masks, material changes and fades, the saved state.
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include "common/ScriptSystem.h"
#include "graphics/scene/cl_EventTrigger.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

// Exercises scene objects through a thin subclass whose animation and reset overrides do nothing,
// which leaves the base class and the puppet beneath it as the thing tested. MakeObject loads the
// hero document into a new object's puppet and hangs its node under m_Game. A test then changes
// state through the object or straight on the puppet, and reads the effect back from OGRE nodes,
// entities and materials or from XML elements. Messages are checked by counting lines in m_Log.
// Objects go before the scene checks that follow their end, so teardown is tested as well as use.
class cl_TestSceneObject : public cl_SceneObject {
public:
    using cl_SceneObject::cl_SceneObject;
    bool PlayAnimation(const std::string&, IActionInitiator*) override { return false; }
    bool PlayAnimation(const std::string&, const std::string&, Ogre::Vector3, Ogre::Quaternion,
                       IActionInitiator*) override
    {
        return false;
    }
    void StopAnimation() override {}
    void Reset() override {}
};

// Keeps the scripts it is asked to run.
class cl_RecordingScripts : public cl_ScriptSystem {
public:
    // The arguments are dropped and the call goes on to the overload below, so a script is
    // recorded once whichever overload is called.
    bool ExecuteString(const std::string& script, cl_ArgList&) override { return ExecuteString(script); }
    bool ExecuteString(const std::string& script) override
    {
        scripts.push_back(script);
        return true;
    }
    int GetDifficulty() override { return 0; }
    // Globals do not exist here: reads and writes both report failure, and a read leaves the
    // caller's argument as it was.
    bool GetGlobal(const std::string&, cl_Argument&) override { return false; }
    bool SetGlobal(const std::string&, const cl_Argument&) override { return false; }
    void GlobalsToXml(TiXmlElement*) override {}
    void GlobalsFromXml(TiXmlElement*) override {}
    std::vector<std::string> scripts;
};

class SceneObjectTest : public PuppetTest {
protected:
    // The caller owns the object. The load is checked with EXPECT because gtest's ASSERT macros
    // return without a value and so cannot be used in a function that returns one.
    std::unique_ptr<cl_TestSceneObject> MakeObject(const std::string& id)
    {
        auto object = std::make_unique<cl_TestSceneObject>(m_Scene, id);
        cl_HeroDocument doc;
        EXPECT_TRUE(object->GetControlledPuppet()->FromXml(doc.Element()));
        m_Game->addChild(object->GetSceneNode());
        return object;
    }
    // A half turn is used where a rotation matters: it stays exact through the node's
    // normalisation, and equality of locations is exact.
    st_SceneObjectLocation At(Ogre::SceneNode* parent, float x, bool halfTurn = false)
    {
        st_SceneObjectLocation l;
        l.parent = parent;
        l.offset = Ogre::Vector3(x, 0, 0);
        // The quaternion is given as w, x, y, z, so this is a half turn about y. Its squared
        // length is exactly 1, whereas a quarter turn would hold rounded square roots that
        // normalising could shift.
        l.rotation = halfTurn ? Ogre::Quaternion(0, 0, 1, 0) : Ogre::Quaternion::IDENTITY;
        return l;
    }
};

// The object remembers a single earlier place. A successful revert uses it up, so a second revert
// in a row fails and moves nothing.
TEST_F(SceneObjectTest, LocationsAndOneStepUndo)
{
    auto object = MakeObject("hero");
    Ogre::SceneNode* other = m_Game->createChildSceneNode("other");
    const st_SceneObjectLocation start = object->GetLocation();
    EXPECT_EQ(m_Game, start.parent);

    // Equality is exact, parent included; a NaN is never equal.
    st_SceneObjectLocation a = At(m_Game, 1.0f);
    st_SceneObjectLocation b = a;
    EXPECT_TRUE(a == b);
    // The difference is far below any usual tolerance, so a comparison that allowed for rounding
    // would wrongly pass here.
    b.rotation.z = 1e-7f;
    EXPECT_FALSE(a == b);
    b = a;
    b.parent = other;
    EXPECT_FALSE(a == b);
    b = a;
    b.offset.y = std::numeric_limits<float>::quiet_NaN();
    // The location is compared with itself, so an equality operator that returned early on
    // identical addresses would break this.
    EXPECT_FALSE(b == b);

    struct st_Step {
        const char* what;
        st_SceneObjectLocation to;  // for "set"
        bool result;
        float x;  // the offset's x afterwards
        Ogre::SceneNode* parent;
    };
    // The steps build on each other, so their order matters. After the places 1 and 2 the undo
    // holds 1; setting 2 again must not overwrite it with 2, or the first revert would stay at 2
    // instead of going back to 1 under m_Game.
    const st_Step steps[] = {
        {"set", At(m_Game, 1.0f), true, 1.0f, m_Game},
        {"set", At(other, 2.0f, true), true, 2.0f, other},
        {"set", At(other, 2.0f, true), true, 2.0f, other},  // same place: the undo stays
        {"revert", {}, true, 1.0f, m_Game},
        {"revert", {}, false, 1.0f, m_Game},
        {"set", At(nullptr, 3.0f), true, 3.0f, nullptr},  // hangs nowhere
        {"revert", {}, true, 1.0f, m_Game},
    };
    for (const st_Step& s : steps) {
        const bool result = std::string(s.what) == "set" ? object->SetLocation(s.to) : object->RevertToLastLocation();
        EXPECT_EQ(s.result, result) << s.what << " " << s.x;
        EXPECT_FLOAT_EQ(s.x, object->GetLocation().offset.x) << s.what << " " << s.x;
        // The parent is read from the OGRE node itself, which shows that the node was really moved
        // in the graph and not only recorded in the location.
        EXPECT_EQ(s.parent, object->GetSceneNode()->getParentSceneNode()) << s.what << " " << s.x;
    }
}

TEST_F(SceneObjectTest, LocationFromANode)
{
    auto object = MakeObject("hero");
    // Moves the root away from the origin so that world and root-relative places differ. The deep
    // node lies at world x 11, yet the expected offset has x 1: offsets are relative to m_Game.
    m_Game->setPosition(10, 0, 0);
    Ogre::SceneNode* direct = m_Game->createChildSceneNode("direct", Ogre::Vector3(1, 2, 3));
    Ogre::SceneNode* deep = direct->createChildSceneNode("deep", Ogre::Vector3(0, 0, 5),
                                                         Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    EXPECT_TRUE(object->SetLocation("direct"));
    EXPECT_EQ(Ogre::Vector3(1, 2, 3), object->GetLocation().offset);
    // A deeper node: directly under the root, at the node's world place.
    EXPECT_TRUE(object->SetLocation("deep"));
    EXPECT_EQ(m_Game, object->GetLocation().parent);
    // The offsets of the two levels add up: (1, 2, 3) plus (0, 0, 5) gives (1, 2, 8). The middle
    // node has no rotation or scale that would change the second part.
    EXPECT_TRUE(object->GetLocation().offset.positionEquals(Ogre::Vector3(1, 2, 8)));
    EXPECT_TRUE(object->GetLocation().rotation.equals(deep->_getDerivedOrientation(), Ogre::Degree(0.01f)));
    // Asking for the root's own place gives a zero offset, not the 10 it was moved by.
    EXPECT_TRUE(object->SetLocation(static_cast<const Ogre::SceneNode*>(m_Game)));
    EXPECT_EQ(Ogre::Vector3::ZERO, object->GetLocation().offset);

    EXPECT_FALSE(object->SetLocation(static_cast<const Ogre::SceneNode*>(nullptr)));
    EXPECT_FALSE(object->SetLocation("nowhere"));
    EXPECT_EQ(1, m_Log.Count("Location 'nowhere' could not be resolved! Nothing changed!", LOGTYPE_WARNING));
    // No name at all (a scene state without an entry) is no node either.
    EXPECT_FALSE(object->SetLocation(""));
    EXPECT_EQ(1, m_Log.Count("Location '' could not be resolved! Nothing changed!", LOGTYPE_WARNING));
}

TEST_F(SceneObjectTest, FocusNodeAndAnimationOrigin)
{
    auto object = MakeObject("hero");
    object->GetSceneNode()->setPosition(4, 0, 2);
    object->SetFocusTarget("head", "");
    Ogre::SceneNode* focus = object->GetFocusNode();
    ASSERT_NE(nullptr, focus);
    EXPECT_EQ(nullptr, focus->getParentSceneNode());  // not in the scene graph
    const Ogre::Vector3 head = object->GetPuppet()->GetBoneWorldPosition("head");
    EXPECT_GT(head.y, 1.0f);
    EXPECT_TRUE(focus->getPosition().positionEquals(head, 1e-3f));
    object->GetSceneNode()->setPosition(6, 0, 2);
    // The object moved from x 4 to x 6, so the bone moved by 2 as well. The node is brought up to
    // date inside GetFocusNode, which is why it is asked for again here.
    EXPECT_NEAR(head.x + 2.0f, object->GetFocusNode()->getPosition().x, 1e-3f);  // follows on every ask
    // No bone: the puppet node's local transform.
    object->SetFocusTarget("", "");
    EXPECT_EQ(Ogre::Vector3(6, 0, 2), object->GetFocusNode()->getPosition());
    EXPECT_EQ("", object->GetFocusTargetBoneName());
    EXPECT_NE(nullptr, object->GetAnimOrigin("skeletal/special/jump"));
}

TEST_F(SceneObjectTest, QueryFlagsAndLightMasks)
{
    auto object = MakeObject("hero");
    object->SetQueryFlags(2);
    std::list<st_SubMesh> subMeshes;
    object->GetPuppet()->GetSubMeshList(subMeshes);
    // A hard stop, because the loops over this list would pass without checking anything if it
    // were empty.
    ASSERT_EQ(2u, subMeshes.size());
    for (const st_SubMesh& s : subMeshes)
        EXPECT_EQ(2u, s.entity->getQueryFlags());
    const Ogre::uint32 slaveFlags = object->GetPuppet()->GetSlaveObject("hat").entity->getQueryFlags();
    EXPECT_NE(2u, slaveFlags);  // slaves are not touched

    object->SetLightMask(0x0f);
    object->AddLightMask(0x80000000u);
    object->RemoveLightMask(0x03);
    // The three calls combine on the entity: 0x0f with the top bit added is 0x8000000f, and taking
    // away 0x03 leaves 0x8000000c. The list holds entity pointers, so it shows the current masks
    // without being fetched again.
    for (const st_SubMesh& s : subMeshes)
        EXPECT_EQ(0x8000000cu, s.entity->getLightMask());
}

// Fading works on a private copy of the material, made at the first valid change and owned by the
// object. Without the copy, fading one object would fade everything that uses the same material.
TEST_F(SceneObjectTest, MaterialAlphaFadesOnlyItsOwnEntity)
{
    Ogre::MaterialPtr shared =
        Ogre::MaterialManager::getSingleton().create("Test/Shared", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // A newly created material has a technique and a pass but no texture unit, and the fade is
    // written into the alpha blend of one.
    shared->getTechnique(0)->getPass(0)->createTextureUnitState();
    auto first = MakeObject("first");
    auto second = MakeObject("second");
    first->ChangeMaterial("head", 0, "Test/Shared");
    second->ChangeMaterial("head", 0, "Test/Shared");
    Ogre::SubEntity* mine = first->GetPuppet()->GetSubMesh("head").entity->getSubEntity(0);
    Ogre::SubEntity* theirs = second->GetPuppet()->GetSubMesh("head").entity->getSubEntity(0);
    ASSERT_EQ(shared, theirs->getMaterial());

    // Out-of-range indices change nothing.
    first->SetMaterialAlpha("head", 0, 1, 0, 0.5f);
    first->SetMaterialAlpha("head", 0, 0, 1, 0.5f);
    first->SetMaterialAlpha("head", 9, 0, 0, 0.5f);
    first->SetMaterialAlpha("nohead", 0, 0, 0, 0.5f);
    // Still the shared material: a refused call must not leave a copy behind, even one that looks
    // the same.
    EXPECT_EQ(shared, mine->getMaterial());

    first->SetMaterialAlpha("head", 0, 0, 0, 0.5f);
    first->SetMaterialAlpha("head", 0, 0, 0, 0.25f);  // the same copy again
    ASSERT_NE(shared, mine->getMaterial());
    const Ogre::LayerBlendModeEx& faded =
        mine->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getAlphaBlendMode();
    EXPECT_EQ(Ogre::LBX_MODULATE, faded.operation);
    EXPECT_EQ(Ogre::LBS_MANUAL, faded.source1);
    // The second alpha replaces the first; multiplying them would have given 0.125.
    EXPECT_FLOAT_EQ(0.25f, faded.alphaArg1);
    // The pass must also blend with what lies behind it, or the lowered alpha would not show.
    EXPECT_TRUE(mine->getMaterial()->getTechnique(0)->getPass(0)->isTransparent());
    // The other entity, and the shared material, are untouched.
    EXPECT_EQ(shared, theirs->getMaterial());
    EXPECT_FALSE(shared->getTechnique(0)->getPass(0)->isTransparent());
    EXPECT_NE(Ogre::LBS_MANUAL, shared->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getAlphaBlendMode().source1);
    // The name is copied out now because the sub-entity is gone once the object is reset.
    const std::string copy = mine->getMaterial()->getName();
    first.reset();  // the copy goes with its object
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(copy, shared->getGroup()));
    // This only takes the material out of the manager; the local pointer still keeps it alive.
    Ogre::MaterialManager::getSingleton().remove(shared);
}

TEST_F(SceneObjectTest, SaveAndLoadRoundTrip)
{
    auto object = MakeObject("hero");
    cl_Puppet* puppet = object->GetPuppet();
    puppet->SetSlaveObjectVisible("hat", false);
    puppet->GetSubMesh("torso").entity->setLightMask(0x80000001u);
    puppet->SetSubMeshAssetRef("head", "helmet");
    puppet->SetSubMeshVisible("head", false);

    TiXmlElement state("hero");
    object->SaveState(&state);
    object->SaveState(&state);  // reuses its children
    TiXmlElement* subMeshes = state.FirstChildElement("submeshes");
    ASSERT_NE(nullptr, subMeshes);
    // A second element of this name would mean that the repeated save appended its data instead of
    // overwriting it.
    EXPECT_EQ(nullptr, subMeshes->NextSiblingElement("submeshes"));
    TiXmlElement* torso = subMeshes->FirstChildElement("torso");
    ASSERT_NE(nullptr, torso);
    // The mask is written as a signed int: 0x80000001 becomes -2147483648 + 1. Loading must turn
    // the negative text back into the same 32 bits, which is checked further down.
    EXPECT_STREQ("-2147483647", torso->Attribute("lightmask"));
    EXPECT_STREQ("parent", torso->Attribute("assetref"));
    TiXmlElement* head = subMeshes->FirstChildElement("head");
    // Hiding a sub-mesh takes its node out of the graph, so it is saved as not attached; after
    // loading, the node must have no parent again.
    EXPECT_STREQ("false", head->Attribute("attached"));
    EXPECT_STREQ("helmet", head->Attribute("assetref"));
    EXPECT_STREQ("false", state.FirstChildElement("slaves")->FirstChildElement("hat")->Attribute("visible"));

    // Change everything, then load the saved state back.
    puppet->SetSlaveObjectVisible("hat", true);
    puppet->GetSubMesh("torso").entity->setLightMask(1);
    puppet->SetSubMeshAssetRef("head", "parent");
    puppet->SetSubMeshVisible("head", true);
    EXPECT_TRUE(object->LoadState(&state));
    EXPECT_EQ(0x80000001u, puppet->GetSubMesh("torso").entity->getLightMask());
    EXPECT_EQ("helmet", puppet->GetSubMesh("head").assetRef);
    EXPECT_EQ(nullptr, puppet->GetSubMesh("head").node->getParentSceneNode());
    EXPECT_FALSE(puppet->GetSlaveObject("hat").entity->getVisible());
    EXPECT_FALSE(object->LoadState(nullptr));

    // A slave visible again leaves no trace.
    puppet->SetSlaveObjectVisible("hat", true);
    object->SaveState(&state);
    // The state still held the hat's entry from the earlier saves, so saving has to remove
    // outdated entries. The enclosing element itself stays, empty.
    EXPECT_EQ(nullptr, state.FirstChildElement("slaves")->FirstChildElement());

    // Over a shared puppet nothing is written, but a given state still applies.
    cl_TestSceneObject sharing(m_Scene, object->GetControlledPuppet(), "twin");
    TiXmlElement none("twin");
    sharing.SaveState(&none);
    EXPECT_EQ(nullptr, none.FirstChildElement());
    sharing.LoadState(&state);
    EXPECT_EQ(0x80000001u, puppet->GetSubMesh("torso").entity->getLightMask());
}

TEST_F(SceneObjectTest, DumpAndLifetime)
{
    // Counted before the object exists, to be compared once it has been destroyed.
    const size_t nodesBefore = m_Scene->getRootSceneNode()->numChildren();
    auto object = MakeObject("hero");
    object->GetControlledPuppet()->AddControl("idlectrl", std::make_unique<cl_IdleAnimationControl>());
    object->SetFocusTarget("head", "");
    TiXmlElement dump("object");
    object->CurrentStateToXml(&dump);
    EXPECT_STREQ("hero", dump.Attribute("assetref"));
    EXPECT_STREQ("_game", dump.FirstChildElement("location")->Attribute("parent"));
    EXPECT_STREQ("head", dump.FirstChildElement("focus")->Attribute("bone"));
    TiXmlElement* control = dump.FirstChildElement("puppet")->FirstChildElement("control");
    ASSERT_NE(nullptr, control);
    EXPECT_STREQ("idlectrl", control->Attribute("name"));
    // The control was added, but the puppet was never activated, so it is dumped as inactive.
    EXPECT_STREQ("false", control->Attribute("active"));
    // Visual states reach the controls through the object.
    EXPECT_TRUE(object->SetVisualStateControlEnabled("idlectrl", false));
    EXPECT_FALSE(object->GetControlledPuppet()->GetControl("idlectrl")->IsEnabled());
    EXPECT_FALSE(object->SetVisualStateControlEnabled("nothing", false));
    EXPECT_EQ("hero", object->GetVisualStateObjectId());

    // The unnamed focus and origin nodes go with the object.
    Ogre::SceneNode* focus = object->GetFocusNode();
    focus->setPosition(0, 0, 0);
    // Unhooked from its parent first, so the object is destroyed while its node hangs nowhere.
    object->GetSceneNode()->getParentSceneNode()->removeChild(object->GetSceneNode());
    object.reset();
    EXPECT_EQ(nodesBefore, m_Scene->getRootSceneNode()->numChildren());
    EXPECT_EQ(0, m_Log.Errors());
}

TEST_F(SceneObjectTest, PuppetEventsRunTheirScripts)
{
    // Nothing is handed this recorder; constructing it is enough for triggered scripts to arrive
    // here. It is declared before the object and therefore outlives it.
    cl_RecordingScripts scripts;
    auto object = MakeObject("hero");
    TiXmlDocument doc;
    ParseXml(doc,
             "<trigger><script event='done'>bell()</script><script event='idle'>never()</script>"
             "<puppetevent>done</puppetevent><puppetevent>footstep</puppetevent></trigger>",
             "trigger");
    // A script runs only if its event is also listed as a puppet event. Here that holds for "done"
    // alone; the other two events each have just one half.
    object->GetPuppetEventTrigger()->FromXml(doc.RootElement());
    cl_Puppet* puppet = object->GetPuppet();
    puppet->NotifyEventListeners("done");
    puppet->NotifyEventListeners("footstep");  // listened to, but without a script
    puppet->NotifyEventListeners("idle");      // a script, but not listened to
    EXPECT_EQ(std::vector<std::string>{"bell()"}, scripts.scripts);

    // An object over a shared puppet takes its trigger's subscriptions with it.
    {
        cl_TestSceneObject sharing(m_Scene, object->GetControlledPuppet(), "twin");
        sharing.GetPuppetEventTrigger()->FromXml(doc.RootElement());
        puppet->NotifyEventListeners("done");
        // Both triggers listen to the same puppet, so one event adds two scripts to the one
        // already recorded.
        EXPECT_EQ(3u, scripts.scripts.size());
    }
    puppet->NotifyEventListeners("done");
    // With the second object gone, only the first trigger answers: 3 + 1. A subscription left
    // behind would call into a destroyed trigger.
    EXPECT_EQ(4u, scripts.scripts.size());
}

}  // namespace
