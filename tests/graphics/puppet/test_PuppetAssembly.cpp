// Puppets assembled from their element on an OGRE root without a render system.
#include <set>
#include <vector>
#include <OgreSkeletonInstance.h>
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "graphics/puppet/cl_PuppetSlaveAnimation.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(new cl_PuppetOgreEnvironment);

// Returns a fresh list, so a test can compare it in one expression with a literal. The comparison
// of two lists is sensitive to order as well as content, so the expected names have to stand in
// the order in which the puppet reports them.
std::list<std::string> Names(const cl_Puppet* p, bool slaves)
{
    std::list<std::string> names;
    if (slaves)
        p->GetSlaveObjectNameList(names);
    else
        p->GetSubMeshNameList(names);
    return names;
}

// Goes through one fully loaded puppet from the outside in: scene node, submeshes, shared
// skeleton, slave, animation states, copied tracks, poses and finally the weight tree. The later
// tests build on the same hero and take this state for granted. Null checks use ASSERT where the
// next lines dereference the result.
TEST_F(PuppetTest, HeroAssemblesFromItsElement)
{
    cl_Puppet* hero = MakeHero();
    const std::string node = hero->GetSceneNode()->getName();
    // A find result of 0 means the name begins with "puppet". The rest of the name is left open,
    // and the entity and node names below are built from whatever it turns out to be.
    EXPECT_EQ(0u, node.find("puppet"));
    EXPECT_EQ((std::list<std::string>{"head", "torso"}), Names(hero, false));
    const st_SubMesh head = hero->GetSubMesh("head");
    const st_SubMesh torso = hero->GetSubMesh("torso");
    ASSERT_TRUE(head.entity && torso.entity);
    EXPECT_EQ(node + "_entity0", head.entity->getName());
    EXPECT_EQ(node + "_entity1", torso.entity->getName());
    EXPECT_EQ(node + "_mesh0", head.node->getName());
    EXPECT_EQ(hero->GetSceneNode(), head.node->getParent());
    EXPECT_EQ("parent", head.assetRef);
    // Both low bits are set for a plain submesh. The slave further down has 2, so the flags tell
    // the two kinds of entity apart; a refracting submesh adds the bit 4 and ends at 7.
    EXPECT_EQ(3u, head.entity->getVisibilityFlags());
    EXPECT_EQ(0x7FFFFFFFu, hero->GetLightMask());
    // A submesh is also found by its entity's name.
    EXPECT_EQ(torso.entity, hero->GetSubMesh(torso.entity->getName()).entity);

    // One skeleton instance drives both submeshes; the second root bone carries root motion.
    ASSERT_NE(nullptr, hero->GetSkeleton());
    // Pointer equality is meant here: an entity with an equal but separate skeleton would have to
    // be animated on its own and could drift away from the other submesh.
    EXPECT_EQ(hero->GetSkeleton(), head.entity->getSkeleton());
    EXPECT_EQ(hero->GetSkeleton(), torso.entity->getSkeleton());
    EXPECT_EQ(hero->GetSkeleton()->getBone("motion")->getHandle(), hero->GetRootMotionBone());

    // The slave waits without parent; its entity has visibility flags 2.
    EXPECT_EQ((std::list<std::string>{"hat"}), Names(hero, true));
    // The result is a small struct of entity and node. Both pointers are checked before use,
    // because an unknown id gives no entity.
    const st_SlaveObject hat = hero->GetSlaveObject("hat");
    ASSERT_TRUE(hat.entity && hat.node);
    EXPECT_EQ(nullptr, hat.node->getParent());
    EXPECT_EQ(2u, hat.entity->getVisibilityFlags());
    // The offset is on the node although it has no parent yet, so loading applies it and a later
    // attachment finds it in place.
    EXPECT_EQ(Ogre::Vector3(0, 188, 0), hat.node->getPosition());
    EXPECT_EQ("parent", hat.position);

    // The extra skeleton's animations, the copied vertex animation and the pose animation.
    EXPECT_NE(nullptr, hero->GetAnimationState("bow"));
    EXPECT_NE(nullptr, hero->GetAnimationState("walk"));
    EXPECT_NE(nullptr, hero->GetAnimationState("blink"));
    EXPECT_NE(nullptr, hero->GetAnimationState(cl_Puppet::POSE_ANIMATION));
    EXPECT_NE(nullptr, hero->GetAnimationState("hat", "hat_tip"));
    // "walk" exists on the puppet itself, as shown above, but a query that names a slave looks in
    // that slave alone and does not fall back to the puppet. An unknown slave gives null in the
    // same way.
    EXPECT_EQ(nullptr, hero->GetAnimationState("hat", "walk"));
    EXPECT_EQ(nullptr, hero->GetAnimationState("nothere", "hat_tip"));

    // The copied vertex animation: one pose track with the source's key frames and references.
    Ogre::MeshPtr headMesh = hero->GetPuppetMesh("hero_head.mesh");
    // The mesh is asked for by its file name, but the answer is the puppet's own copy. The shared
    // mesh of that name has no "blink", which PuppetsOfTheSameFilesStayIndependent checks.
    ASSERT_TRUE(headMesh && headMesh->hasAnimation("blink"));
    Ogre::Animation* blink = headMesh->getAnimation("blink");
    ASSERT_EQ(1u, blink->getNumVertexTracks());
    // The track list is a map keyed by track handle. With exactly one track, asserted just before,
    // its first entry is the track wanted and the handle need not be known.
    const Ogre::VertexAnimationTrack* track = blink->_getVertexTrackList().begin()->second;
    ASSERT_EQ(3u, track->getNumKeyFrames());
    // Key frames count from 0, so index 1 is the middle one of the three, at 0.15 seconds. Both of
    // its pose references must have been copied, and the second one carries full influence.
    const Ogre::VertexPoseKeyFrame* closed = track->getVertexPoseKeyFrame(1);
    EXPECT_FLOAT_EQ(0.15f, closed->getTime());
    ASSERT_EQ(2u, closed->getPoseReferences().size());
    EXPECT_FLOAT_EQ(1.0f, closed->getPoseReferences()[1].influence);

    // Poses; "blink" was extended by a second element.
    ASSERT_NE(nullptr, hero->GetPose("blink"));
    // One named pose can drive several mesh poses. The second element added its mesh pose to the
    // existing "blink" instead of replacing it, which makes two, while "smile" has one.
    EXPECT_EQ(2u, hero->GetPose("blink")->GetMeshPoses().size());
    EXPECT_EQ(1u, hero->GetPose("smile")->GetMeshPoses().size());
    EXPECT_EQ(nullptr, hero->GetPose("frown"));

    // The tree: every main animation found its state.
    for (const char* path : {"skeletal/walk/loop/straight_fast", "skeletal/turn/360", "skeletal/special/bow", "vertex/blink"}) {
        // A path names the nodes from a root downwards, separated by slashes. A node without an
        // animation of its own is possible too, so the node, its main animation and the
        // animation's state are checked one after the other.
        cl_PuppetAnimWeight* w = hero->ResolveAnimPath(path);
        ASSERT_NE(nullptr, w) << path;
        ASSERT_NE(nullptr, w->GetMainAnimation()) << path;
        EXPECT_NE(nullptr, w->GetMainAnimation()->GetAnimationState()) << path;
    }
    EXPECT_EQ(0, m_Log.Errors());
    // The mask ~0 has all bits set and so matches a message of any log type. The line therefore
    // holds even if the message were logged as something milder than an error.
    EXPECT_EQ(0, m_Log.Count("Could not retrieve main animation '%s'!", ~0));
    for (const char* stage : {"Loading character submeshes ...", "Loading character slaves ...",
                              "Loading character animations ...", "Loading character poses ..."})
        EXPECT_EQ(1, m_Log.Count(stage, 68)) << stage;
    // The stage messages above appear once per load, this one once per created entity: two
    // submeshes, two messages.
    EXPECT_EQ(2, m_Log.Count("Created character submesh-entity ...", 68));
}

// A puppet without any content has no skeleton and no submesh, yet every query here has to answer
// with a neutral value: null, the zero vector, false or a default struct. Callers can thus ask
// without checking first what was loaded.
TEST_F(PuppetTest, EmptyPuppet)
{
    cl_Puppet* p = MakeFromText("<puppet/>");
    EXPECT_EQ(nullptr, p->GetSkeleton());
    EXPECT_EQ(0x7FFFFFFFu, p->GetLightMask());
    EXPECT_EQ(Ogre::Vector3::ZERO, p->GetBoneWorldPosition("head"));
    EXPECT_EQ(nullptr, p->GetAnimationState("walk"));
    EXPECT_FALSE(p->IsAnimated());
    EXPECT_EQ(nullptr, p->GetSubMesh("x").entity);
    // An unknown name yields a default struct, and its asset reference is "parent" even though the
    // entity is null. Whether a submesh exists must be read from the entity, not from this string.
    EXPECT_EQ("parent", p->GetSubMesh("x").assetRef);
    p->Update(0.1f);  // nothing to do, nothing to break

    // An element of the wrong name and a null pointer are refused in the same way: FromXml returns
    // false and logs the same error, hence the count of 2 below.
    cl_Puppet other(m_Scene);
    TiXmlElement wrong("character");
    EXPECT_FALSE(other.FromXml(&wrong));
    EXPECT_FALSE(other.FromXml(nullptr));
    EXPECT_EQ(2, m_Log.Count("Couldn't load puppet from xml - puppet node expected.", LOGTYPE_ERROR));
}

// Five submesh elements cover the optional attributes and the ways to fail. The first three give
// entities; the one without a mesh file and the one with a missing file are logged and skipped,
// and loading goes on.
TEST_F(PuppetTest, SubmeshAttributes)
{
    cl_Puppet* p = MakeFromText(
        "<puppet><submeshes>"
        "<submesh meshfile='hero_body.mesh' refraction='true' renderqueue='200' visible='false' assetref='coat'>"
        "  <subnode><position x='1' y='2'/><scale x='2' y='2' z='2'/></subnode>"
        "  <bounds type='fixed' min='-1 -1 -1' max='1 1 1'/></submesh>"
        "<submesh meshfile='hero_head.mesh' renderqueue='-5'><bounds type='dynamic'/></submesh>"
        "<submesh meshfile='hero_hat.mesh'><bounds/></submesh>"
        "<submesh name='nomesh'/>"
        "<submesh meshfile='missing.mesh'/>"
        "</submeshes></puppet>");
    // Elements without a name are called "subMesh" plus a number that starts at 0. The two
    // elements that failed leave no entry behind.
    EXPECT_EQ((std::list<std::string>{"subMesh0", "subMesh1", "subMesh2"}), Names(p, false));
    const st_SubMesh a = p->GetSubMesh("subMesh0"), b = p->GetSubMesh("subMesh1");
    // Refraction adds the bit 4 to the usual 3, which gives 7. The second submesh does not ask for
    // it and stays at 3.
    EXPECT_EQ(7u, a.entity->getVisibilityFlags());
    EXPECT_EQ(3u, b.entity->getVisibilityFlags());
    // The render queue is clamped to OGRE's range instead of being refused: 200 becomes 105, the
    // highest group, and -5 becomes 0. Without this the value would not fit a valid group.
    EXPECT_EQ(105, a.entity->getRenderQueueGroup());
    EXPECT_EQ(0, b.entity->getRenderQueueGroup());
    EXPECT_FALSE(a.node->getAttachedObject(0)->getVisible() && a.entity->isVisible());
    EXPECT_EQ("coat", a.assetRef);
    // The position element gives x and y but no z, so z keeps its default of 0.
    EXPECT_EQ(Ogre::Vector3(1, 2, 0), a.node->getPosition());
    EXPECT_EQ(Ogre::Vector3(2, 2, 2), a.node->getScale());
    // The flag is recorded although a warning says that dynamic bounds are not supported, so
    // reading the flag does not tell whether the bounds really follow the animation.
    EXPECT_TRUE(b.dynamicBounds);
    // The fixed bounds went into this puppet's copy of the mesh, not into the shared one.
    EXPECT_TRUE(a.entity->getMesh()->getBounds().getMaximum().positionEquals(Ogre::Vector3(1, 1, 1), 1.0f));
    // The file's own mesh is well over 100 high, so the box of 1 set above can be told from it
    // easily. Had the bounds been written to the shared mesh, every other user of the file would
    // be culled by them.
    EXPECT_GT(Ogre::MeshManager::getSingleton().getByName("hero_body.mesh", Ogre::RGN_AUTODETECT)->getBounds().getMaximum().y, 100);
    EXPECT_EQ(1, m_Log.Count("DynamicBounds are not supported...", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Could not set Submesh bounds because of missing or unknown type information!", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Submesh definition lacks required attribute 'meshfile'!", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Couldn't create entity!", LOGTYPE_ERROR));
    // The hat has its own skeleton: it cannot share the master's and says so.
    EXPECT_EQ(1, m_Log.Count("Submesh 'subMesh2' cannot share the puppet's skeleton: ", LOGTYPE_ERROR));
    // After the refusal the submesh stays in the puppet with its own skeleton instance. Animations
    // played on the puppet's skeleton therefore do not move it.
    EXPECT_NE(p->GetSubMesh("subMesh2").entity->getSkeleton(), p->GetSkeleton());
}

// Each case breaks one rule of a slave element and expects its own message. The puppet starts with
// a valid slave "hat", which the case of the duplicate id needs.
TEST_F(PuppetTest, SlaveObjectErrors)
{
    struct st_Case {
        const char* slave;
        const char* message;
    };
    const st_Case cases[] = {
        {"<slave id='a' position='parent'/>", "SlaveObject definition lacks required attribute 'meshfile'!"},
        {"<slave meshfile='hero_hat.mesh' position='parent'/>", "SlaveObject definition lacks required attribute 'id'!"},
        {"<slave meshfile='hero_hat.mesh' id='new'/>", "SlaveObject definition lacks required attribute 'position'!"},
        {"<slave meshfile='hero_hat.mesh' id='hat' position='x'/>", "A SlaveObject named 'hat' allready exists!"},
        {"<slave meshfile='missing.mesh' id='gone' position='x'/>", "Couldn't create entity!"},
        {"<other/>", "Invalid XML Node supplied!"},
    };
    // The position attribute is present here but empty, which is accepted. The third case above
    // leaves it out altogether, and that is an error.
    cl_Puppet* p = MakeFromText("<puppet><slaveobjects><slave meshfile='hero_hat.mesh' id='hat' position=''/>"
                                "</slaveobjects></puppet>");
    for (const st_Case& c : cases) {
        TiXmlDocument doc;
        ParseXml(doc, c.slave, "test slave");
        // The log is emptied before each call, so the count of 1 belongs to this case and not to
        // loading the puppet or to an earlier case.
        m_Log.lines.clear();
        EXPECT_FALSE(p->SlaveObjectFromXml(doc.RootElement())) << c.slave;
        EXPECT_EQ(1, m_Log.Count(c.message, LOGTYPE_ERROR)) << c.slave;
    }
    // None of the failed calls left a half-built slave in the list, and the refused duplicate did
    // not remove the first "hat".
    EXPECT_EQ((std::list<std::string>{"hat"}), Names(p, true));
}

// Checks how the position stored with a slave and the one passed by the caller are combined, and
// which scene node a name stands for.
TEST_F(PuppetTest, SlavePlacementNames)
{
    cl_Puppet* p = MakeFromText("<puppet><slaveobjects>"
                                "<slave meshfile='hero_hat.mesh' id='free' position=''/>"
                                "<slave meshfile='hero_hat.mesh' id='pinned' position='lamp'/>"
                                "<slave meshfile='hero_hat.mesh' id='rooted' position='SceneRoot'/>"
                                "</slaveobjects></puppet>");
    // The node is created after the puppet was loaded with a slave at "lamp". The name must
    // therefore be looked up when the position is resolved; a lookup while loading would have
    // found nothing.
    Ogre::SceneNode* lamp = m_Game->createChildSceneNode("lamp");
    struct st_Case {
        const char* slave;
        const char* position;
        Ogre::SceneNode* expected;
    };
    // A position stored in the puppet's data wins over the argument: "pinned" asked for "avatar"
    // still gives the lamp. With an empty one the argument counts, and if that is empty too, the
    // puppet's own node. The special names ignore case, as "Parent" and "sceneroot" show. An
    // unknown node or slave gives null.
    const st_Case cases[] = {
        {"free", "", p->GetSceneNode()},      {"free", "avatar", p->GetSceneNode()},
        {"free", "Parent", p->GetSceneNode()}, {"free", "sceneroot", m_Game},
        {"free", "lamp", lamp},                {"free", "nowhere", nullptr},
        {"pinned", "avatar", lamp},            {"rooted", "", m_Game},
        {"absent", "avatar", nullptr},
    };
    for (const st_Case& c : cases)
        EXPECT_EQ(c.expected, p->ResolveSlaveObjectPosition(c.slave, c.position)) << c.slave << " " << c.position;
    EXPECT_TRUE(p->SetSlaveObjectVisible("free", false));
    EXPECT_FALSE(p->SetSlaveObjectVisible("absent", false));
}

TEST_F(PuppetTest, TagPointsAndBones)
{
    cl_Puppet* hero = MakeHero();
    hero->SetName("hero");
    hero->GetSceneNode()->setPosition(100, 0, 50);
    hero->GetSceneNode()->yaw(Ogre::Degree(90));
    // In the binding pose the head bone sits 160 up; the eyes turn with the puppet.
    EXPECT_TRUE(hero->GetBoneWorldPosition("head").positionEquals(Ogre::Vector3(100, 160, 50), 1e-3f));
    // The turn of 90 degrees about y sends (x, y, z) to (z, y, -x). The eye rests at (6, 172, 10)
    // in the puppet's space, becomes (10, 172, -6), and with the node at (100, 0, 50) ends at
    // (110, 172, 44).
    EXPECT_TRUE(hero->GetBoneWorldPosition("eye_l").positionEquals(Ogre::Vector3(110, 172, 44), 1e-3f));
    Ogre::SceneNode* focus = m_Scene->createSceneNode();
    // The focus node has no parent, so its own position and orientation are also its world ones
    // and can be compared directly with the bone's.
    hero->ApplyTagPointToSceneNode("eye_l", focus);
    EXPECT_TRUE(focus->getPosition().positionEquals(Ogre::Vector3(110, 172, 44), 1e-3f));
    // The eye bone looks along its x axis, which the puppet's turn carries along.
    EXPECT_TRUE((focus->getOrientation() * Ogre::Vector3::UNIT_X)
                    .positionEquals(hero->GetSceneNode()->getOrientation() * Ogre::Vector3::UNIT_Z, 1e-4f));
    // A bone's derived orientation is relative to the skeleton, not to the world. The scene node's
    // orientation has to be multiplied from the left to get the world orientation; the other order
    // would turn about the wrong axes.
    EXPECT_TRUE(focus->getOrientation().equals(
        hero->GetSceneNode()->getOrientation() * hero->GetSkeleton()->getBone("eye_l")->_getDerivedOrientation(),
        Ogre::Degree(0.1f)));

    // A missing bone gives the zero vector without a null pointer or exception. Since zero is also
    // a possible place, the result alone does not tell a missing bone from one at the origin.
    EXPECT_EQ(Ogre::Vector3::ZERO, hero->GetBoneWorldPosition("tail"));
    hero->ApplyTagPointToSceneNode("tail", focus);
    EXPECT_EQ(1, m_Log.Count("Applying Tag point failed. Puppet 'hero' doesn't have the bone 'tail'!", LOGTYPE_ERROR));
    // The overload with three arguments takes the bone first and the slave's id second. Both
    // happen to be "hat" here, and the call must succeed without a message.
    hero->ApplyTagPointToSceneNode("hat", "hat", focus);
    EXPECT_EQ(0, m_Log.Count("SlaveObject's Tag point couldn't be resolved!", ~0));
    hero->ApplyTagPointToSceneNode("brim", "hat", focus);
    hero->ApplyTagPointToSceneNode("hat", "cape", focus);
    // A bone missing in an existing slave and a slave that does not exist end in the same error,
    // so the two calls above add up to 2.
    EXPECT_EQ(2, m_Log.Count("SlaveObject's Tag point couldn't be resolved!", LOGTYPE_ERROR));

    cl_Puppet* empty = MakeFromText("<puppet/>");
    empty->SetName("ghost");
    empty->ApplyTagPointToSceneNode("head", focus);
    empty->ApplyAnimOriginToSceneNode("skeletal/walk", focus);
    // Both functions check for the skeleton before they look at the bone or the animation path, so
    // each contributes one of the two messages.
    EXPECT_EQ(2, m_Log.Count("Puppet ghost doesn't have Skeleton!", LOGTYPE_ERROR));
    // The node was made by the test and is not part of a puppet, so the test has to destroy it.
    m_Scene->destroySceneNode(focus);
}

TEST_F(PuppetTest, AnimationOriginResetsTheNode)
{
    cl_Puppet* hero = MakeHero();
    Ogre::SceneNode* origin = m_Scene->createSceneNode();
    origin->setPosition(5, 5, 5);
    // Records (5, 5, 5) as the node's initial state. The move to (50, 50, 50) that follows shows
    // that the call returns to this recorded state and does not just leave or shift the current
    // position.
    origin->setInitialState();
    origin->setPosition(50, 50, 50);
    hero->ApplyAnimOriginToSceneNode("skeletal/walk/loop/straight_fast", origin);
    // The walk starts where the root bone rests.
    EXPECT_EQ(Ogre::Vector3(5, 5, 5), origin->getPosition());
    origin->setPosition(50, 50, 50);
    hero->ApplyAnimOriginToSceneNode("skeletal/idle/look", origin);  // no root track: untouched
    EXPECT_EQ(Ogre::Vector3(50, 50, 50), origin->getPosition());
    m_Scene->destroySceneNode(origin);
}

TEST_F(PuppetTest, ActivationJoinsTheClock)
{
    // The clock is local to this test. The puppet registers on activation and has to be taken off
    // again before the clock goes out of scope, which the deactivation below does.
    cl_TestGameTime clock;
    cl_Puppet* hero = MakeHero();
    hero->SetLightMask(5);
    EXPECT_EQ(5u, hero->GetLightMask());
    // The light mask set on the puppet is not passed on to its slaves; the hat keeps the default.
    EXPECT_EQ(0x7FFFFFFFu, hero->GetSlaveObject("hat").entity->getLightMask());
    hero->SetActive(true);
    EXPECT_TRUE(clock.IsRegistered(hero));
    hero->SetActive(false);
    EXPECT_FALSE(clock.IsRegistered(hero));
    // Deactivating also puts the light mask back to its default, so a caller that wants its own
    // mask must set it again after the puppet was switched off.
    EXPECT_EQ(0x7FFFFFFFu, hero->GetLightMask());
    hero->SetLightMask(5);
    hero->SetActive(false);  // already inactive: nothing changes
    EXPECT_EQ(5u, hero->GetLightMask());
}

// A listener name with a path before '#' is bound to that one animation; a name without a path is
// bound to the whole puppet and hears the event from any animation that sends it.
TEST_F(PuppetTest, EventListenerRegistration)
{
    cl_Puppet* hero = MakeHero();
    cl_EventRecorder anim, puppetLevel;
    hero->AddEventListener(&anim, "skeletal/special/nod#done");
    hero->AddEventListener(&puppetLevel, "done");
    hero->AddEventListener(&puppetLevel, "done");  // once only
    hero->AddEventListener(&puppetLevel, "#odd");   // '#' first: a plain name
    cl_PuppetMainAnimation* nod = hero->ResolveAnimPath("skeletal/special/nod")->GetMainAnimation();
    // One event goes both ways: to the listeners of this animation and to those of the puppet.
    // Although puppetLevel was added twice, it records "done" once.
    nod->NotifyEvent("done");
    EXPECT_EQ((std::vector<std::string>{"done"}), anim.events);
    EXPECT_EQ((std::vector<std::string>{"done"}), puppetLevel.events);
    hero->NotifyEventListeners("#odd");
    EXPECT_EQ((std::vector<std::string>{"done", "#odd"}), puppetLevel.events);
    // The wave's "done" reaches the puppet-level listener, not the nod's one.
    hero->ResolveAnimPath("skeletal/special/wave")->GetMainAnimation()->NotifyEvent("done");
    EXPECT_EQ(1u, anim.events.size());
    // The three entries are "done" from the nod, "#odd" sent directly, and "done" from the wave.
    EXPECT_EQ(3u, puppetLevel.events.size());
    hero->RemoveEventListener(&anim, "skeletal/special/nod#done");
    // A single removal is enough after the double registration above, because the second one was
    // not stored. The counts below stay at 1 and 3 when the nod sends its event again.
    hero->RemoveEventListener(&puppetLevel, "done");
    nod->NotifyEvent("done");
    EXPECT_EQ(1u, anim.events.size());
    EXPECT_EQ(3u, puppetLevel.events.size());
}

TEST_F(PuppetTest, ExtraAnimationsMergeOnce)
{
    cl_Puppet* hero = MakeHero();
    Ogre::Skeleton* skeleton = hero->GetSkeleton();
    // The number after loading already includes the extra skeleton's animations. It must not
    // change when that file is loaded again, when the puppet's own skeleton file is given or when
    // the file is missing.
    const unsigned short count = skeleton->getNumAnimations();
    hero->LoadAdditionalAnimations("hero_extra.skeleton");
    EXPECT_EQ(count, skeleton->getNumAnimations());
    hero->LoadAdditionalAnimations("hero.skeleton");  // its first animation is there already
    EXPECT_EQ(count, skeleton->getNumAnimations());
    hero->LoadAdditionalAnimations("missing.skeleton");
    EXPECT_EQ(count, skeleton->getNumAnimations());
    // The jump moves the puppet up and down by root motion; after the unload it has no
    // animation to read any more and moves nothing.
    cl_PuppetAnimWeight* jump = hero->ResolveAnimPath("skeletal/special/jump");
    // The jump and its group "special" both get full weight with 0 as second argument, so that the
    // very next update already shows the motion.
    jump->SetWeight(1.0f, 0.0f);
    hero->ResolveAnimPath("skeletal/special")->SetWeight(1.0f, 0.0f);
    hero->Update(0.25f);
    // The height is read from the scene node, not from a bone: root motion is taken out of the
    // animation and moves the whole puppet.
    EXPECT_GT(hero->GetSceneNode()->getPosition().y, 10.0f);
    hero->UnloadAllAdditionalAnimations();
    EXPECT_FALSE(skeleton->hasAnimation("bow"));
    EXPECT_FALSE(skeleton->hasAnimation("jump"));
    // "walk" belongs to the puppet's own skeleton and stays, while the merged animations are
    // removed.
    EXPECT_TRUE(skeleton->hasAnimation("walk"));
    // The weights of the jump are still 1 here, so the next update does visit it. It must notice
    // that its animation is gone rather than read the removed tracks, and the position has to stay
    // exactly the same.
    const Ogre::Vector3 before = hero->GetSceneNode()->getPosition();
    hero->Update(0.25f);
    EXPECT_EQ(before, hero->GetSceneNode()->getPosition());
}

// OGRE shares loaded meshes and skeletons; every puppet changes only its own copies.
TEST_F(PuppetTest, PuppetsOfTheSameFilesStayIndependent)
{
    cl_Puppet* a = MakeHero();
    cl_Puppet* b = MakeHero();
    EXPECT_EQ(0, m_Log.Errors());
    EXPECT_NE(a->GetSkeleton(), b->GetSkeleton());
    // Both wear a hat; the second hat's entity name carries its puppet's name.
    ASSERT_NE(nullptr, b->GetSlaveObject("hat").entity);
    // Entity names must be unique within an OGRE scene manager. The first hat gets the short name;
    // for the second puppet that name is taken, so its scene node's name is put in front.
    EXPECT_EQ("hat_slave0", a->GetSlaveObject("hat").entity->getName());
    EXPECT_EQ(b->GetSceneNode()->getName() + "_hat_slave0", b->GetSlaveObject("hat").entity->getName());

    a->GetPose("smile")->SetWeight(1.0f, 0.0f);
    a->Update(0.1f);
    const cl_PuppetPose::st_MeshPose& pa = a->GetPose("smile")->GetMeshPoses()[0];
    const cl_PuppetPose::st_MeshPose& pb = b->GetPose("smile")->GetMeshPoses()[0];
    EXPECT_NE(pa.keyFrame, pb.keyFrame);
    // The update of b comes after the one of a on purpose. If both used the same key frame, b's
    // weight of 0 would now overwrite a's 1 and the next check would fail.
    b->Update(0.1f);
    EXPECT_FLOAT_EQ(1.0f, pa.keyFrame->getPoseReferences()[pa.poseIndex].influence);
    // The pose index selects this pose's reference within the key frame, since one key frame can
    // hold the references of several poses.
    EXPECT_FLOAT_EQ(0.0f, pb.keyFrame->getPoseReferences()[pb.poseIndex].influence);

    // The shared files never see the merged, copied or generated animations.
    Ogre::MeshPtr shared = Ogre::MeshManager::getSingleton().getByName("hero_head.mesh", Ogre::RGN_AUTODETECT);
    ASSERT_TRUE(shared);
    EXPECT_FALSE(shared->hasAnimation("blink"));
    EXPECT_FALSE(shared->hasAnimation(cl_Puppet::POSE_ANIMATION));
    EXPECT_FALSE(shared->getSkeleton()->hasAnimation("bow"));

    // Unloading one puppet leaves the other's animations intact and playing.
    a->Unload();
    // The first puppet is gone, but its unload removed merged animations and copies. Had these
    // been shared, b would now hold states of animations that no longer exist.
    ASSERT_NE(nullptr, b->GetSkeleton());
    EXPECT_TRUE(b->GetSkeleton()->hasAnimation("bow"));
    EXPECT_NE(nullptr, b->GetAnimationState("blink"));
    cl_PuppetAnimWeight* bow = b->ResolveAnimPath("skeletal/special/bow");
    bow->SetWeight(1.0f, 0.0f);
    b->ResolveAnimPath("skeletal/special")->SetWeight(1.0f, 0.0f);
    b->Update(0.5f);
    EXPECT_TRUE(bow->GetMainAnimation()->IsActive());
    // One update of 0.5 seconds from the start brings the bow to 0.5.
    EXPECT_FLOAT_EQ(0.5f, bow->GetMainAnimation()->GetTime());
    // Nothing is rendered here, so OGRE would not get round to applying the animation states to
    // the bones. The call does that step by hand; the spine can be compared with its unturned
    // orientation only afterwards.
    b->GetMasterEntity()->_updateAnimation();
    EXPECT_FALSE(b->GetSkeleton()->getBone("spine")->getOrientation().equals(Ogre::Quaternion::IDENTITY, Ogre::Degree(1)));
}

// Unloading takes away everything read from the data but keeps the puppet itself, its scene node
// and its puppet-level listeners, so the same object can be filled again.
TEST_F(PuppetTest, UnloadAndReadAgain)
{
    cl_Puppet* hero = MakeHero();
    Ogre::SceneNode* node = hero->GetSceneNode();
    cl_EventRecorder listener;
    hero->AddEventListener(&listener, "footstep");
    EXPECT_TRUE(hero->Unload());
    EXPECT_EQ(nullptr, hero->GetSkeleton());
    EXPECT_TRUE(Names(hero, false).empty());
    EXPECT_TRUE(Names(hero, true).empty());
    EXPECT_EQ(nullptr, hero->GetPose("blink"));
    EXPECT_EQ(nullptr, hero->GetRoot("skeletal"));
    // Other code may hold this node, so it is the same object as before and not a new one. Its
    // children, the nodes of the submeshes, are gone.
    EXPECT_EQ(node, hero->GetSceneNode());
    EXPECT_EQ(0u, node->numChildren());

    cl_HeroDocument doc;
    EXPECT_TRUE(hero->FromXml(doc.Element()));
    EXPECT_EQ(0, m_Log.Errors());
    // The numbering starts at 0 again. This works because the old entity was destroyed; a leftover
    // of the same name would make OGRE refuse the new one.
    EXPECT_EQ(node->getName() + "_entity0", hero->GetSubMesh("head").entity->getName());
    EXPECT_NE(nullptr, hero->GetAnimationState("bow"));
    // The puppet-level listener survived the unload.
    hero->NotifyEventListeners("footstep");
    EXPECT_EQ(1u, listener.events.size());
}

TEST_F(PuppetTest, ExistingPoseAnimationIsReused)
{
    // A mesh that already brings a "puppet_poses" animation, here without any track.
    Ogre::MeshPtr original = Ogre::MeshManager::getSingleton().load("hero_head.mesh", Ogre::RGN_AUTODETECT);
    // A clone takes the empty animation, so the shared hero_head.mesh is left as it was for the
    // other tests.
    Ogre::MeshPtr posed = original->clone("posed_head.mesh");
    posed->createAnimation(cl_Puppet::POSE_ANIMATION, 0.0f);
    cl_Puppet* p = MakeFromText("<puppet><submeshes><submesh meshfile='posed_head.mesh'/></submeshes>"
                                "<poses><pose name='smile' posename='emo_smile'/></poses></puppet>");
    EXPECT_EQ(6, m_Log.Count("Reusing the puppet_pose animation failed!", LOGTYPE_WARNING));
    EXPECT_NE(nullptr, p->GetSubMesh("subMesh0").entity);
    // The pose exists under its name but has no key frame to write to. Loading carries on all the
    // same, and the update below has to cope with the empty list.
    EXPECT_TRUE(p->GetPose("smile")->GetMeshPoses().empty());
    p->Update(0.1f);
    // The puppets go first, since their entities were built from the mesh. After that it is taken
    // out of the manager, where its name would otherwise stay registered.
    m_Puppets.clear();
    Ogre::MeshManager::getSingleton().remove(posed);
}

TEST_F(PuppetTest, SlaveStoredAtItsStartPosition)
{
    cl_Puppet* p = MakeFromText(
        "<puppet><submeshes><submesh meshfile='hero_body.mesh'/></submeshes>"
        "<slaveobjects><slave id='hat' meshfile='hero_hat.mesh' position=''/></slaveobjects>"
        "<animations><weight name='r' value='1'>"
        "<animation name='hat_tip' slave='hat' position='stored' storestartpos='true'/>"
        "</weight></animations></puppet>");
    // The puppet is moved after loading and before the first update. The hat must turn up at this
    // place, so the start position is taken when the animation is first processed, not while the
    // data is read.
    p->GetSceneNode()->setPosition(10, 0, 20);
    p->GetSceneNode()->yaw(Ogre::Degree(90));
    p->Update(0.1f);
    Ogre::SceneNode* hat = p->GetSlaveObject("hat").node;
    // The stored place is in the scene: the hat hangs under the game's node and not under the
    // puppet's, with the puppet's position and orientation copied to it.
    EXPECT_EQ(m_Game, hat->getParent());
    EXPECT_EQ(Ogre::Vector3(10, 0, 20), hat->getPosition());
    EXPECT_TRUE(hat->getOrientation().equals(p->GetSceneNode()->getOrientation(), Ogre::Degree(0.01f)));
    // It stays where it was put while the puppet walks on.
    p->GetSceneNode()->setPosition(50, 0, 20);
    p->Update(0.1f);
    EXPECT_EQ(Ogre::Vector3(10, 0, 20), hat->getPosition());
    EXPECT_EQ(m_Game, hat->getParent());
}

// A submesh replaced by name, then another added: every entity and node keeps a name of its own.
TEST_F(PuppetTest, ReplacedSubmeshesLeaveNoNameTwice)
{
    cl_Puppet* p = MakeFromText("<puppet><submeshes><submesh name='a' meshfile='hero_body.mesh'/>"
                                "<submesh name='b' meshfile='hero_head.mesh'/></submeshes></puppet>");
    // Each round replaces one submesh by name and adds a new one. Names numbered by the current
    // count would collide: with a as 0 and b as 1, dropping a leaves one submesh, and the next
    // number, 1, is already b's. The second round repeats this with the other original submesh.
    for (const char* more : {"<submesh name='a' meshfile='hero_head.mesh'/><submesh name='c' meshfile='hero_body.mesh'/>",
                             "<submesh name='b' meshfile='hero_body.mesh'/><submesh name='d' meshfile='hero_head.mesh'/>"}) {
        TiXmlDocument doc;
        ParseXml(doc, std::string("<puppet><submeshes>") + more + "</submeshes></puppet>", "more");
        // Reading into a loaded puppet adds to it: submeshes not mentioned stay, and one with a
        // known name is replaced.
        EXPECT_TRUE(p->FromXml(doc.RootElement()));
    }
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
    EXPECT_EQ((std::list<std::string>{"a", "b", "c", "d"}), Names(p, false));
    std::set<std::string> entities, nodes;
    for (const std::string& name : Names(p, false)) {
        const st_SubMesh s = p->GetSubMesh(name);
        ASSERT_TRUE(s.entity && s.node) << name;
        entities.insert(s.entity->getName());
        nodes.insert(s.node->getName());
        // The skeleton must remain shared even though the submeshes the puppet started with have
        // both been replaced by now.
        EXPECT_EQ(p->GetSkeleton(), s.entity->getSkeleton()) << name;
    }
    // A set drops duplicates, so four entries for four submeshes mean that no name occurs twice.
    EXPECT_EQ(4u, entities.size());
    EXPECT_EQ(4u, nodes.size());
}

// Tracks are merged by bone handle: a skeleton file whose bones the puppet does not have under
// the same handles is refused.
TEST_F(PuppetTest, ExtraAnimationsNeedThePuppetsBones)
{
    cl_Puppet* hero = MakeHero();
    Ogre::Skeleton* skeleton = hero->GetSkeleton();
    ASSERT_NE(nullptr, skeleton);
    // The first case has the same number of bones but another name under handle 2; the second has
    // all the puppet's bones and one more. Both must be refused, so neither the count nor the
    // known names alone are enough to check.
    const struct {
        const char* file;
        const char* renamed;  // the name of handle 2 (the spine) in the file
        bool extraBone;
    } cases[] = {{"renamed_bones.skeleton", "torso", false}, {"more_bones.skeleton", nullptr, true}};
    std::vector<Ogre::SkeletonPtr> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The last argument marks the skeleton as manual: it is filled in code below, and OGRE
        // does not look for a file of this name.
        Ogre::SkeletonPtr file = Ogre::SkeletonManager::getSingleton().create(c.file, "PuppetTest", true);
        made.push_back(file);
        // The puppet's hierarchy under the same handles, as OGRE's merge asks for.
        for (unsigned short h = 0; h < skeleton->getNumBones(); ++h)
            file->createBone(h == 2 && c.renamed ? c.renamed : skeleton->getBone(h)->getName(), h);
        // The parents are linked in a second pass, when all bones exist. In a single pass a bone
        // could come before its parent if the parent has the higher handle. Root bones have no
        // parent and are left alone.
        for (unsigned short h = 0; h < skeleton->getNumBones(); ++h)
            if (Ogre::Node* parent = skeleton->getBone(h)->getParent())
                file->getBone(static_cast<Ogre::Bone*>(parent)->getHandle())->addChild(file->getBone(h));
        Ogre::Animation* wag = file->createAnimation(std::string("wag_") + c.file, 1.0f);
        wag->createNodeTrack(2, file->getBone(2))->createNodeKeyFrame(0.0f);
        if (c.extraBone) {
            // Handles run from 0 to the number of bones less one, so that number is the first free
            // handle. The track on the new bone makes the animation depend on it.
            Ogre::Bone* tail = file->createBone("tail", skeleton->getNumBones());
            file->getBone(0)->addChild(tail);
            wag->createNodeTrack(tail->getHandle(), tail)->createNodeKeyFrame(0.0f);
        }
        // The skeleton behind the puppet's instances: OGRE's merge would add the missing bones to it.
        const Ogre::SkeletonPtr& master = hero->GetMasterEntity()->getMesh()->getSkeleton();
        // Taken before the attempt, because the check afterwards is about the skeleton shared by
        // the instances: a refusal that came after OGRE had started to merge would leave an
        // additional bone there.
        const unsigned short bones = master->getNumBones();
        hero->LoadAdditionalAnimations(c.file);
        EXPECT_FALSE(skeleton->hasAnimation(wag->getName()));
        EXPECT_EQ(bones, master->getNumBones());
        EXPECT_EQ(1, m_Log.Count(std::string("Skeleton '") + c.file + "' is not merged into puppet '" +
                                     hero->GetName() + "': the puppet lacks its bone '" +
                                     (c.renamed ? c.renamed : "tail") + "'.",
                                 LOGTYPE_ERROR));
    }
    // The puppets are released before the skeletons made here leave the manager. The list kept
    // them alive until now, so both can be removed in one go.
    m_Puppets.clear();
    for (const Ogre::SkeletonPtr& file : made)
        Ogre::SkeletonManager::getSingleton().remove(file);
}

TEST_F(PuppetTest, SubmeshVisibilityDetachesIt)
{
    cl_Puppet* hero = MakeHero();
    EXPECT_TRUE(hero->SetSubMeshVisible("torso", false));
    // Hiding takes the submesh's node out of the scene graph instead of setting a flag on the
    // entity. The submesh is still known by its name, so it can be shown again under the puppet's
    // node.
    EXPECT_EQ(nullptr, hero->GetSubMesh("torso").node->getParent());
    EXPECT_TRUE(hero->SetSubMeshVisible("torso", true));
    EXPECT_EQ(hero->GetSceneNode(), hero->GetSubMesh("torso").node->getParent());
    EXPECT_FALSE(hero->SetSubMeshVisible("cape", true));
    EXPECT_TRUE(hero->SetSubMeshAssetRef("torso", "coat"));
    EXPECT_EQ("coat", hero->GetSubMesh("torso").assetRef);
    // As with visibility, an unknown submesh is reported by the return value.
    EXPECT_FALSE(hero->SetSubMeshAssetRef("cape", "coat"));
}

}  // namespace

// Numbers of the puppet's data that are no finite number are reported and keep their defaults:
// subnode vectors per component, bounds and slave offsets as a whole, event and slave times.
TEST_F(PuppetTest, NumbersThatAreNoFiniteNumberKeepTheirDefaults)
{
    // 1e39 is a finite number as text but larger than a float can hold, about 3.4e38, and so
    // becomes infinite. The last two cases are ordinary values, one of them negative, which must
    // arrive unchanged and without a warning.
    const struct {
        const char* text;
        bool good;
    } cases[] = {{"nan", false}, {"inf", false}, {"-inf", false}, {"1e39", false}, {"-0.5", true}, {"0.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_Log.lines.clear();
        const std::string v = c.text;
        // Subnode vectors take one attribute per component, whereas bounds and offsets are three
        // numbers in one text. The single value therefore gives three warnings for the position
        // but one each for bounds and offset.
        const std::string vvv = v + " " + v + " " + v;
        cl_Puppet* p = MakeFromText(
            "<puppet><submeshes><submesh meshfile='hero_body.mesh'><subnode><position x='" + v + "' y='" + v +
            "' z='" + v + "'/><rotation w='" + v + "'/></subnode><bounds type='fixed' min='" + vvv +
            "' max='2 2 2'/></submesh></submeshes>"
            "<slaveobjects><slave id='hat' meshfile='hero_hat.mesh' position=''><offset>" + vvv +
            "</offset><rotation angle='" + v + "'>0 1 0</rotation></slave></slaveobjects>"
            "<animations><weight name='r' value='1'><animation name='hat_tip'><event time='" + v +
            "'>tip</event></animation><animation name='hat_tip' slave='hat' fixedtime='" + v + "' show='" + v +
            "' hide='" + v + "'/></weight></animations></puppet>");
        // The default is 0 for the vectors and the event time. The fixed time of a slave animation
        // is the exception with -1 and is handled on its own below.
        const float value = c.good ? std::strtof(c.text, nullptr) : 0.0f;
        const Ogre::Vector3 vector(value, value, value);
        const st_SubMesh body = p->GetSubMesh("subMesh0");
        ASSERT_NE(nullptr, body.node);
        EXPECT_EQ(vector, body.node->getPosition());
        EXPECT_FALSE(body.node->getOrientation().isNaN());
        // OGRE pads the bounds of a mesh a little, so the corner is compared with a tolerance of
        // 0.1 instead of exactly.
        EXPECT_TRUE(body.entity->getMesh()->getBounds().getMinimum().positionEquals(vector, 0.1f));  // padded
        const st_SlaveObject hat = p->GetSlaveObject("hat");
        ASSERT_NE(nullptr, hat.node);
        EXPECT_EQ(vector, hat.node->getPosition());
        EXPECT_FALSE(hat.node->getOrientation().isNaN());
        cl_PuppetAnimWeight* node = p->ResolveAnimPath("r");
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->GetMainAnimation());
        const auto& events = node->GetMainAnimation()->GetEvents();
        ASSERT_EQ(1u, events.count("tip"));
        // The event was counted first, so find does not return the end iterator here. A bad time
        // does not drop the event; it is kept at time 0.
        EXPECT_FLOAT_EQ(value, events.find("tip")->second);
        ASSERT_NE(nullptr, node->GetSlaveAnimation("hat"));
        EXPECT_FLOAT_EQ(c.good ? value : -1.0f, node->GetSlaveAnimation("hat")->GetFixedTime());
        // x, y, z, w, min, offset, angle, event, fixedtime, show, hide
        EXPECT_EQ(c.good ? 0 : 11, m_Log.Count(LOGTYPE_WARNING, "finite")) << m_Log.All();
        // Each round starts without the puppet of the previous one, so its entities and warnings
        // cannot mix with the next case.
        m_Puppets.clear();
    }
}
