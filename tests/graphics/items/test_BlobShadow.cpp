// Blob shadows on the demo hero with an OGRE root and no render system: the size and
// strength of a quad by its bone's height, the pane's strength and material, elements
// that are added, hidden, shown and removed, and bones the skeleton lacks.
#include <cmath>
#include <limits>
#include <OgreBone.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSkeletonInstance.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include "common/XmlParse.h"
#include "graphics/characters/cl_BlobShadow.h"
#include "graphics/characters/cl_ShadowPane.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/items/ItemsTestSupport.h"

namespace {

TEST(BlobShadowLook, SizeAndStrengthByHeight)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float height, defaultDistance, doubleDistance, scale;
        float alpha, size;
    };
    const Case cases[] = {
        {0, 0, 10, 1, 1.0f, 1.0f},        // on the floor: base size, full strength
        {10, 0, 10, 1, 0.5f, 2.0f},       // at the double distance: twice the size, half the strength
        {5, 0, 10, 1, 1 / 1.5f, 1.5f},
        {4, 4, 12, 1, 1.0f, 1.0f},        // the default distance is the floor of the look
        {0, 0, 10, 2, 2.0f, 0.5f},        // scaled: f halves (the node scales by the owner again)
        {10, 0, 10, 2, 1.0f, 1.0f},
        {1000, 0, 10, 1, 1 / 101.0f, 8.0f},  // size clamped above
        {-20, 0, 10, 1, -1.0f, 0.5f},        // below the floor: clamped below
        {7, 5, 5, 1, 1.0f, 1.0f},            // equal distances: no growth, no division by zero
        {0, 0, 10, 0, 0.0f, 8.0f},           // a zero scale
        {nan, 0, 10, 1, nan, 0.5f},          // not a number: the smallest size
        {inf, 0, 10, 1, 0.0f, 8.0f},
    };
    for (const Case& c : cases) {
        const st_BlobShadowLook look = ComputeBlobShadowLook(c.height, c.defaultDistance, c.doubleDistance, c.scale);
        if (std::isnan(c.alpha))
            EXPECT_TRUE(std::isnan(look.alpha)) << c.height;
        else
            EXPECT_NEAR(c.alpha, look.alpha, 1e-5f) << c.height << " " << c.scale;
        EXPECT_NEAR(c.size, look.size, 1e-5f) << c.height << " " << c.scale;
    }
}

class BlobShadowTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        m_Hero = std::make_unique<cl_Puppet>(m_Scene);
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXmlFile(doc, std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/puppets/hero.puppet.xml"));
        ASSERT_TRUE(m_Hero->FromXml(doc.RootElement()));
        m_Game->addChild(m_Hero->GetSceneNode());
    }
    void TearDown() override
    {
        m_Hero.reset();
        ItemTest::TearDown();
    }
    // The pane's blend factor between white and the texture.
    static float Blend(cl_ShadowPane* pane)
    {
        return static_cast<float>(
            pane->getMaterial()->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getColourBlendMode().factor);
    }
    size_t ShadowNodes() { return m_Game->numChildren() - 3; }  // shelf, table, hero

    std::unique_ptr<cl_Puppet> m_Hero;
};

TEST_F(BlobShadowTest, PaneStrengthAndMaterial)
{
    cl_ShadowPane pane(20, 10);
    EXPECT_EQ(1.0f, pane.GetAlpha());
    EXPECT_EQ(20.0f, pane.GetWidth());
    EXPECT_EQ(0.0f, pane.getBoundingRadius());
    pane.SetTexture("blob01.tga");
    Ogre::MaterialPtr material = pane.getMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(0u, material->getName().find("blobshadowmat_"));
    EXPECT_EQ(0.0f, Blend(&pane));
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    EXPECT_FALSE(pass->getLightingEnabled());
    EXPECT_FALSE(pass->getDepthWriteEnabled());
    EXPECT_EQ(Ogre::SBF_DEST_COLOUR, pass->getSourceBlendFactor());
    EXPECT_EQ(Ogre::SBF_ZERO, pass->getDestBlendFactor());
    EXPECT_EQ(40, pane.getRenderQueueGroup());

    // A second texture keeps the material.
    pane.SetTexture("blob02.tga");
    EXPECT_EQ(material, pane.getMaterial());
    EXPECT_EQ("blob02.tga", pass->getTextureUnitState(0)->getTextureName());

    struct Case {
        float alpha, stored;
    };
    for (const Case& c : {Case{1, 1}, Case{0.5f, 0.25f}, Case{2, 1}, Case{-0.5f, 0.25f}, Case{0, 0}, Case{-3, 1}}) {
        pane.SetAlpha(c.alpha);
        EXPECT_FLOAT_EQ(c.stored, pane.GetAlpha()) << c.alpha;
        EXPECT_FLOAT_EQ(c.stored, Blend(&pane)) << c.alpha;
    }
    Ogre::MaterialManager::getSingleton().remove(material);
}

TEST_F(BlobShadowTest, ElementsFollowTheirBonesOnTheFloor)
{
    cl_BlobShadow shadow(m_Scene, m_Hero.get());
    EXPECT_EQ(0, shadow.AddShadowElement(20, 20, "foot_l"));
    EXPECT_EQ(1, shadow.AddShadowElement(30, 10, "head"));
    EXPECT_EQ(2, shadow.GetShadowElementCount());
    EXPECT_EQ(nullptr, shadow.GetShadowElementPtr(-1));
    EXPECT_EQ(nullptr, shadow.GetShadowElementPtr(2));
    st_ShadowElement* foot = shadow.GetShadowElementPtr(0);
    st_ShadowElement* head = shadow.GetShadowElementPtr(1);
    ASSERT_NE(nullptr, foot->bone);
    ASSERT_NE(nullptr, head->bone);
    EXPECT_FLOAT_EQ(20.0f, foot->doubleDistance);
    EXPECT_FLOAT_EQ(std::sqrt(300.0f), head->doubleDistance);
    EXPECT_EQ(2u, ShadowNodes());

    // Stand the hero somewhere, turned, and put the foot's shadow exactly under its bone.
    m_Hero->GetSceneNode()->setPosition(100, 0, 50);
    m_Hero->GetSceneNode()->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
    foot->defaultDistance = 0.0f;
    shadow.Update(0.0f);
    for (st_ShadowElement* e : {foot, head}) {
        const Ogre::Vector3 bone = m_Hero->GetSceneNode()->_getDerivedOrientation() * e->bone->_getDerivedPosition() +
                                   m_Hero->GetSceneNode()->_getDerivedPosition();
        const st_BlobShadowLook look = ComputeBlobShadowLook(bone.y, e->defaultDistance, e->doubleDistance, 1.0f);
        EXPECT_NEAR(bone.x, e->node->getPosition().x, 1e-3f);
        EXPECT_NEAR(0.0f, e->node->getPosition().y, 1e-3f);  // no navmesh: the floor is y = 0
        EXPECT_NEAR(bone.z, e->node->getPosition().z, 1e-3f);
        EXPECT_NEAR(look.size, e->node->getScale().x, 1e-4f);
        EXPECT_NEAR(std::min(1.0f, look.alpha * look.alpha), e->pane->GetAlpha(), 1e-4f);
        // Lying flat, facing up.
        EXPECT_TRUE((e->node->_getDerivedOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z)
                        .positionEquals(Ogre::Vector3::UNIT_Y, 1e-4f));
    }
    // The head is well above the floor: a larger, fainter shadow than the foot's.
    EXPECT_GT(head->node->getScale().x, foot->node->getScale().x);
    EXPECT_LT(head->pane->GetAlpha(), foot->pane->GetAlpha());

    // Scale and offset: the offset turns with the bone and scales with the owner.
    foot->scale = 2.0f;
    shadow.Update(0.0f);
    const Ogre::Vector3 scaledBone =
        m_Hero->GetSceneNode()->_getDerivedOrientation() * (2.0f * foot->bone->_getDerivedPosition()) +
        m_Hero->GetSceneNode()->_getDerivedPosition();
    EXPECT_NEAR(scaledBone.x, foot->node->getPosition().x, 1e-3f);
    EXPECT_NEAR(2.0f * ComputeBlobShadowLook(scaledBone.y, 0, 20, 2).size, foot->node->getScale().x, 1e-4f);
}

TEST_F(BlobShadowTest, HideShowRemoveAndBadElements)
{
    {
        cl_BlobShadow shadow(m_Scene, m_Hero.get());
        shadow.AddShadowElement(20, 20, "foot_l");
        shadow.AddShadowElement(20, 20, "foot_r");
        EXPECT_EQ(2u, ShadowNodes());
        shadow.Hide();
        EXPECT_EQ(0u, ShadowNodes());
        EXPECT_EQ(nullptr, shadow.GetShadowElementPtr(0)->node);
        shadow.Update(0.0f);  // hidden elements still take their strength
        shadow.Show();
        EXPECT_EQ(2u, ShadowNodes());
        ASSERT_NE(nullptr, shadow.GetShadowElementPtr(1)->node);
        EXPECT_EQ(1u, shadow.GetShadowElementPtr(1)->node->numAttachedObjects());

        // A removed element takes its quad out of the scene.
        shadow.RemoveShadowElement(0);
        shadow.RemoveShadowElement(5);
        EXPECT_EQ(1, shadow.GetShadowElementCount());
        EXPECT_EQ(1u, ShadowNodes());

        // A bone the skeleton lacks and equal distances are reported once, and nothing breaks.
        const int missing = shadow.AddShadowElement(20, 20, "tail");
        EXPECT_EQ(nullptr, shadow.GetShadowElementPtr(missing)->bone);
        EXPECT_EQ(1, m_Log.Count("no bone 'tail'"));
        st_ShadowElement* flat = shadow.GetShadowElementPtr(0);
        flat->defaultDistance = flat->doubleDistance;
        shadow.Update(0.0f);
        shadow.Update(0.0f);
        EXPECT_EQ(1, m_Log.Count("equal default and double distances"));
        // The quad of the missing bone is not shown.
        EXPECT_FALSE(shadow.GetShadowElementPtr(missing)->node->getAttachedObject(0)->getVisible());
        EXPECT_TRUE(std::isfinite(flat->node->getScale().x));
    }
    // Gone with its owner.
    EXPECT_EQ(0u, ShadowNodes());

    // A puppet without a skeleton or a scene without "_game": elements without bone or node.
    cl_Puppet empty(m_Scene);
    cl_BlobShadow loose(m_Scene, &empty);
    loose.AddShadowElement(10, 10, "foot_l");
    loose.Update(0.0f);
    EXPECT_EQ(nullptr, loose.GetShadowElementPtr(0)->bone);
}

// Every pane makes a material of its own; it goes with the pane, so that reloads leave none behind.
TEST_F(BlobShadowTest, MaterialsGoWithTheirPanes)
{
    auto blobMaterials = [] {
        int count = 0;
        auto materials = Ogre::MaterialManager::getSingleton().getResourceIterator();
        while (materials.hasMoreElements())
            count += materials.getNext()->getName().compare(0, 14, "blobshadowmat_") == 0;
        return count;
    };
    const int before = blobMaterials();
    for (int load = 0; load < 2; ++load) {
        cl_BlobShadow shadow(m_Scene, m_Hero.get());
        shadow.AddShadowElement(20, 20, "foot_l");
        shadow.AddShadowElement(20, 20, "foot_r");
        EXPECT_EQ(before + 2, blobMaterials());
        shadow.RemoveShadowElement(0);
        EXPECT_EQ(before + 1, blobMaterials());
    }
    EXPECT_EQ(before, blobMaterials());
}

TEST_F(BlobShadowTest, TheNavmeshGivesTheFloorHeight)
{
    // A raised floor from x = 0 to 200 at y = 30.
    cl_Navmesh floor;
    ASSERT_TRUE(floor.BuildFromArrays({{0, 30, 0}, {200, 30, 0}, {200, 30, 200}, {0, 30, 200}}, {0, 2, 1, 0, 3, 2},
                                      Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE, 0));
    cl_BlobShadow shadow(m_Scene, m_Hero.get());
    shadow.AddShadowElement(20, 20, "foot_l");
    st_ShadowElement* foot = shadow.GetShadowElementPtr(0);

    struct Case {
        const cl_Navmesh* navmesh;
        float x;
        float floorY;  // under the bone
    };
    // Beside the floor the drop is forced onto its nearest triangle; without a navmesh y = 0.
    for (const Case& c : {Case{&floor, 100, 30}, Case{&floor, -300, 30}, Case{nullptr, 100, 0}}) {
        shadow.SetNavmesh(c.navmesh);
        m_Hero->GetSceneNode()->setPosition(c.x, 30, 100);
        shadow.Update(0.0f);
        const Ogre::Vector3 bone = m_Hero->GetSceneNode()->_getDerivedPosition() + foot->bone->_getDerivedPosition();
        EXPECT_NEAR(c.floorY, foot->node->getPosition().y, 1e-3f) << c.x;
        EXPECT_NEAR(ComputeBlobShadowLook(bone.y - c.floorY, 0, 20, 1).size, foot->node->getScale().x, 1e-4f) << c.x;
    }
}

}  // namespace
