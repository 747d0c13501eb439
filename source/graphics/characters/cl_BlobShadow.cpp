/*
 * Keeps soft shadow panes on the floor beneath chosen bones of a puppet, growing and fading as a
 * bone rises. An element owns its pane for its whole life, while its scene node exists just as
 * long as the shadow is shown; a null node means hidden. Update reads the pose of the owner and
 * the bone, asks the navmesh for the floor and writes the result to pane and node.
 */
#include "graphics/characters/cl_BlobShadow.h"
#include <algorithm>
#include <cmath>
#include <OgreBone.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/characters/cl_ShadowPane.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {
const char* const GAME_ROOT = "_game";
}

st_BlobShadowLook ComputeBlobShadowLook(float height, float defaultDistance, float doubleDistance, float scale)
{
    const float span = doubleDistance - defaultDistance;
    // With distances 10 and 30 and scale 1, height 10 gives f = 1 and height 30 gives f = 2, so
    // the size doubles and alpha halves. Equal distances would divide by zero and count as no
    // growth.
    const float growth = span != 0.0f ? (height - defaultDistance) / span : 0.0f;
    const float f = (growth + 1.0f) / scale;
    st_BlobShadowLook look;
    look.alpha = 1.0f / f;
    // A NaN compares false, so std::min would return 8 for it; it is picked out first and gets the
    // smallest size.
    look.size = std::isnan(f) ? 0.5f : std::max(0.5f, std::min(8.0f, f));
    return look;
}

cl_BlobShadow::cl_BlobShadow(Ogre::SceneManager* sceneManager, cl_Puppet* puppet)
    : m_SceneManager(sceneManager), m_Puppet(puppet)
{
}

cl_BlobShadow::~cl_BlobShadow()
{
    // The panes still exist here, because members are destroyed after this body; nodes must let go
    // of them first.
    for (auto& element : m_Elements)
        DestroyNode(*element);
}

Ogre::SceneNode* cl_BlobShadow::CreateNode(cl_ShadowPane* pane)
{
    if (!m_SceneManager || !m_SceneManager->hasSceneNode(GAME_ROOT))
        return nullptr;
    Ogre::SceneNode* node = m_SceneManager->createSceneNode();
    m_SceneManager->getSceneNode(GAME_ROOT)->addChild(node);
    node->attachObject(pane);
    return node;
}

void cl_BlobShadow::DestroyNode(st_ShadowElement& element)
{
    if (!element.node)
        return;
    // The pane belongs to the element and outlives the node, so that Show can attach it to a new
    // one.
    element.node->detachAllObjects();
    // Unnamed nodes go by pointer.
    m_SceneManager->destroySceneNode(element.node);
    element.node = nullptr;
}

int cl_BlobShadow::AddShadowElement(int width, int height, const std::string& bone)
{
    auto element = std::make_unique<st_ShadowElement>();
    element->pane = std::make_unique<cl_ShadowPane>(static_cast<float>(width), static_cast<float>(height));
    element->pane->SetTexture("blob01.tga");
    element->node = CreateNode(element->pane.get());
    Ogre::SkeletonInstance* skeleton = m_Puppet ? m_Puppet->GetSkeleton() : nullptr;
    // getBone throws on an unknown name. An element without a bone is still added, and Update
    // keeps it invisible.
    if (skeleton && skeleton->hasBone(bone))
        element->bone = skeleton->getBone(bone);
    else
        LOG_ERROR("Blob shadow: the skeleton has no bone '%s'; its shadow is not shown.", bone.c_str());
    // The default is the geometric mean of the sides: a 40 by 90 pane doubles at 60.
    element->doubleDistance = std::sqrt(static_cast<float>(width) * static_cast<float>(height));
    m_Elements.push_back(std::move(element));
    return GetShadowElementCount() - 1;
}

void cl_BlobShadow::RemoveShadowElement(int index)
{
    if (index < 0 || index >= GetShadowElementCount())
        return;
    DestroyNode(*m_Elements[index]);
    // Later elements move down by one, so their indexes change; pointers to them stay valid.
    m_Elements.erase(m_Elements.begin() + index);
}

st_ShadowElement* cl_BlobShadow::GetShadowElementPtr(int index)
{
    return index < 0 || index >= GetShadowElementCount() ? nullptr : m_Elements[index].get();
}

void cl_BlobShadow::Show()
{
    for (auto& element : m_Elements)
        if (!element->node)
            element->node = CreateNode(element->pane.get());
}

void cl_BlobShadow::Hide()
{
    for (auto& element : m_Elements)
        DestroyNode(*element);
}

void cl_BlobShadow::Update(float)
{
    Ogre::SceneNode* owner = m_Puppet ? m_Puppet->GetSceneNode() : nullptr;
    if (!owner)
        return;
    const Ogre::Quaternion ownerTurn = owner->_getDerivedOrientation();
    const Ogre::Vector3 ownerPlace = owner->_getDerivedPosition();
    for (auto& element : m_Elements) {
        st_ShadowElement& e = *element;
        if (!e.bone) {
            if (e.node)
                e.node->setVisible(false);
            continue;
        }
        if (e.doubleDistance == e.defaultDistance && !e.reportedDistances) {
            LOG_ERROR("Blob shadow of bone '%s': equal default and double distances; its size stays fixed.",
                      e.bone->getName().c_str());
            e.reportedDistances = true;
        }
        // Bone transforms are relative to the skeleton, so the owner's turn and place are applied
        // on top.
        const Ogre::Quaternion q = ownerTurn * e.bone->_getDerivedOrientation();
        const Ogre::Vector3 p = ownerPlace + e.scale * (ownerTurn * e.bone->_getDerivedPosition());
        float floor = 0.0f;
        if (m_Navmesh) {
            const st_NavmeshForcedHit hit = m_Navmesh->ForceDrop(p, Ogre::Vector3::NEGATIVE_UNIT_Y);
            if (hit.triangle >= 0)
                floor = hit.point.y;
        }
        // Both points share x and z, so this is the vertical gap without its sign.
        const float height = p.distance(Ogre::Vector3(p.x, floor, p.z));
        const st_BlobShadowLook look = ComputeBlobShadowLook(height, e.defaultDistance, e.doubleDistance, e.scale);
        e.pane->SetAlpha(look.alpha);
        if (!e.node)
            continue;
        e.node->setPosition(Ogre::Vector3(p.x, floor, p.z) + e.scale * (q * e.offset));
        e.node->setScale(Ogre::Vector3(look.size * e.scale));
        e.node->setOrientation(q);
        // The local -Z axis is pointed straight up whatever the bone's tilt; the rotation after it
        // is about world Y and so keeps that axis upright. Swapping the steps would let
        // setDirection disturb the angle.
        e.node->setDirection(Ogre::Vector3::UNIT_Y, Ogre::Node::TS_WORLD, Ogre::Vector3::NEGATIVE_UNIT_Z);
        e.node->rotate(Ogre::Vector3::UNIT_Y, Ogre::Degree(e.rotation), Ogre::Node::TS_WORLD);
    }
}
