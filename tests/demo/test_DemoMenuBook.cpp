// The main menu's book as the build makes it: five page meshes on the menu's two nodes,
// turned by their sheets' animations, mapped so that every face reads upright.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <Ogre.h>
#include "graphics/scene/MeshPicking.h"
#include "support/HeadlessOgre.h"

namespace {

const std::string kInterface = std::string(RUVO_BUNDLE_DIR) + "/gamedata/interface";

struct st_Face {
    Ogre::Vector3 centre;  // world
    Ogre::Vector3 normal;  // world, of the first triangle
    float uLeft;           // u at the face's leftmost vertex (smallest x)
    float uRight;          // u at its rightmost vertex
    float vFar;            // v at its farthest vertex (smallest z)
    float vNear;
};

class DemoMenuBook : public ::testing::Test {
protected:
    // A root of the suite's own: other suites of this program make and free theirs, and OGRE
    // allows one at a time.
    static void SetUpTestSuite() { s_Ogre = new cl_HeadlessOgre(); }
    static void TearDownTestSuite()
    {
        Ogre::MeshManager::getSingleton().removeAll();
        delete s_Ogre;
        s_Ogre = nullptr;
    }
    void SetUp() override
    {
        if (!std::filesystem::exists(kInterface + "/seite3.mesh"))
            GTEST_SKIP() << "the bundle's book was not made";
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists("menubook_test")) {
            groups.createResourceGroup("menubook_test");
            groups.addResourceLocation(kInterface, "FileSystem", "menubook_test");
            groups.initialiseResourceGroup("menubook_test");
        }
        m_Scene = Ogre::Root::getSingleton().createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME);
        Ogre::SceneNode* menu = m_Scene->getRootSceneNode()->createChildSceneNode();
        Ogre::SceneNode* pages = menu->createChildSceneNode(Ogre::Vector3(11.77f, 76.1f, -8.87f));
        Ogre::SceneNode* pages2 = menu->createChildSceneNode(Ogre::Vector3(11.77f, 97.373f, -8.87f));
        const char* meshes[] = {"Seite1-front.mesh", "Seite1-back.mesh", "seite2-front.mesh", "seite2-back.mesh",
                                "seite3.mesh"};
        for (int i = 0; i < 5; ++i) {
            Ogre::Entity* e = m_Scene->createEntity("_page" + std::to_string(i + 1), meshes[i], "menubook_test");
            (i < 4 ? pages : pages2)->attachObject(e);
            m_Entities.push_back(e);
        }
        m_Scene->getRootSceneNode()->_update(true, false);
    }
    void TearDown() override
    {
        if (m_Scene)
            Ogre::Root::getSingleton().destroySceneManager(m_Scene);
    }

    // Puts both sheets' turns at the given times (seconds) on the entities that have them.
    // Entities cache their skinned pose per frame, and no frame passes here: each pose is
    // read from entities of its own.
    void Turn(float first, float second)
    {
        for (Ogre::Entity*& e : m_Entities) {
            Ogre::SceneNode* node = e->getParentSceneNode();
            const std::string mesh = e->getMesh()->getName();
            node->detachObject(e);
            m_Scene->destroyEntity(e);
            e = m_Scene->createEntity(mesh + std::to_string(++m_Made), mesh, "menubook_test");
            node->attachObject(e);
            // As the menu plays them: one turn at a time, the second sheet's once it has begun
            // (the cover holds its opened pose in it).
            const bool second_turns = second > 0.0f && e->hasAnimationState("blaettern_seite2");
            const char* name = second_turns ? "blaettern_seite2" : "blaettern_seite1";
            if (e->hasAnimationState(name)) {
                Ogre::AnimationState* state = e->getAnimationState(name);
                state->setEnabled(true);
                state->setLoop(false);
                state->setTimePosition(std::min(second_turns ? second : first, state->getLength()));
            }
        }
    }

    st_Face Face(int index)
    {
        Ogre::Entity* e = m_Entities[index];
        // The skinned pose has positions only; the coordinates are the mesh's.
        st_MeshTriangles t, mesh;
        EXPECT_TRUE(ReadMeshTriangles(e, false, true, t));
        EXPECT_TRUE(ReadMeshTriangles(e, true, false, mesh));
        t.coords = mesh.coords;
        const Ogre::Matrix4 world = e->getParentSceneNode()->_getFullTransform();
        st_Face f{Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, 0, 0, 0, 0};
        size_t left = 0, right = 0, far = 0, near = 0;
        for (size_t i = 0; i < t.positions.size(); ++i) {
            const Ogre::Vector3 p = world * t.positions[i];
            f.centre += p / float(t.positions.size());
            if (p.x < (world * t.positions[left]).x)
                left = i;
            if (p.x > (world * t.positions[right]).x)
                right = i;
            if (p.z < (world * t.positions[far]).z)
                far = i;
            if (p.z > (world * t.positions[near]).z)
                near = i;
        }
        const Ogre::Vector3 a = world * t.positions[t.indices[0]], b = world * t.positions[t.indices[1]],
                            c = world * t.positions[t.indices[2]];
        f.normal = (b - a).crossProduct(c - a).normalisedCopy();
        f.uLeft = t.coords[left].x;
        f.uRight = t.coords[right].x;
        f.vFar = t.coords[far].y;
        f.vNear = t.coords[near].y;
        return f;
    }

    Ogre::SceneManager* m_Scene = nullptr;
    std::vector<Ogre::Entity*> m_Entities;
    static cl_HeadlessOgre* s_Ogre;
    int m_Made = 0;
};

cl_HeadlessOgre* DemoMenuBook::s_Ogre = nullptr;

TEST_F(DemoMenuBook, SheetsTurnFromRightToLeftAndReadUpright)
{
    // Which face carries which turn.
    EXPECT_TRUE(m_Entities[0]->hasAnimationState("blaettern_seite1"));
    EXPECT_TRUE(m_Entities[1]->hasAnimationState("blaettern_seite1"));
    EXPECT_TRUE(m_Entities[2]->hasAnimationState("blaettern_seite2"));
    EXPECT_TRUE(m_Entities[3]->hasAnimationState("blaettern_seite2"));
    EXPECT_FALSE(m_Entities[4]->hasAnimationState("blaettern_seite1"));
    EXPECT_TRUE(m_Entities[0]->hasAnimationState("blaettern_seite2")) << "the cover's open pose for sheet 2's turn";
    EXPECT_NEAR(m_Entities[0]->getAnimationState("blaettern_seite1")->getLength(), 1.0f, 0.25f);

    // Closed: the cover faces up on top of the right-hand stack; seite3 lies lowest.
    Turn(0, 0);
    const st_Face cover = Face(0), last = Face(4);
    EXPECT_GT(cover.normal.y, 0.99f);
    EXPECT_GT(cover.centre.y, last.centre.y);
    EXPECT_NEAR(cover.centre.x, last.centre.x, 0.01f);
    const float spine = cover.centre.x - 14.0f;

    // Opened: the cover's back is the left page, sheet 2's front the right page.
    Turn(1.0f, 0);
    st_Face left = Face(1), right = Face(2);
    EXPECT_LT(left.centre.x, spine - 10.0f);
    EXPECT_GT(right.centre.x, spine + 10.0f);
    for (const st_Face* f : {&left, &right}) {
        EXPECT_GT(f->normal.y, 0.99f);
        EXPECT_NEAR(f->uLeft, 0.0f, 0.01f);  // u runs left to right as read
        EXPECT_NEAR(f->uRight, 1.0f, 0.01f);
        EXPECT_NEAR(f->vFar, 0.0f, 0.01f);  // v from the far (top) edge to the near one
        EXPECT_NEAR(f->vNear, 1.0f, 0.01f);
    }
    EXPECT_LT(Face(0).normal.y, -0.99f);  // the cover now lies face down

    // Half-way through its turn sheet 2 stands up over the spine, bent back a little.
    Turn(1.0f, 0.5f);
    const st_Face up = Face(2);
    EXPECT_GT(up.centre.y, 76.1f + 8.0f);
    EXPECT_GT(up.centre.x, spine);
    EXPECT_LT(Face(0).normal.y, -0.99f) << "the cover stays open while sheet 2 turns";

    // Turned: sheet 2's back covers the cover's back on the left, seite3 shows on the right.
    Turn(1.0f, 1.0f);
    const st_Face left2 = Face(3), under = Face(1), right2 = Face(4);
    EXPECT_NEAR(left2.centre.x, under.centre.x, 0.01f);
    EXPECT_GT(left2.centre.y, under.centre.y + 0.01f);  // above it, without touching
    EXPECT_GT(left2.normal.y, 0.99f);
    EXPECT_NEAR(left2.uLeft, 0.0f, 0.01f);
    EXPECT_NEAR(left2.uRight, 1.0f, 0.01f);
    EXPECT_GT(right2.centre.x, spine + 10.0f);
    EXPECT_NEAR(right2.centre.y, 76.1f, 0.2f);
    EXPECT_NEAR(right2.uLeft, 0.0f, 0.01f);
    EXPECT_NEAR(right2.vNear, 1.0f, 0.01f);
}

}  // namespace
