// The puppet's side of the blend tree: the per-frame update, poses, fallback and paths.
#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include "common/Logger.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_PuppetPose.h"

// Runs one frame in a fixed order: poses first, then slave objects are detached so that the tree
// can attach them afresh, then each root updates synced time, weights and animations. The motion
// gathered on the way goes to the scene node once all roots have run, and the fallback comes last
// because it depends on what the tree left enabled.
void cl_Puppet::Update(float dt)
{
    UpdatePoses(dt);
    DetachAllSlaveObjects();
    m_Translation = Ogre::Vector3::ZERO;
    m_Rotation = Ogre::Quaternion::IDENTITY;
    m_ScaleChange = Ogre::Vector3::UNIT_SCALE;
    for (auto& root : m_Roots) {
        if (m_FinishFades)
            FinishAnimTreeFades(root.second.get());
        // Normalisation works within one root's subtree: a new pass restarts every group sum.
        ++m_RootPass;
        root.second->UpdateSyncedTime();
        root.second->UpdateWeights(dt);
        root.second->UpdateAnimations(dt);
    }
    // Cleared after the loop, so one request finishes the fades of every root.
    m_FinishFades = false;
    if (m_SceneNode) {
        // Moving before turning applies the step along the orientation the node had before this
        // frame's rotation.
        m_SceneNode->translate(m_Translation, Ogre::Node::TS_LOCAL);
        m_SceneNode->rotate(m_Rotation, Ogre::Node::TS_LOCAL);
        m_SceneNode->scale(m_ScaleChange);
    }

    // The fallback bypasses the tree: no events, no root motion.
    cl_PuppetMainAnimation* fallback = m_FallbackNode ? m_FallbackNode->GetMainAnimation() : nullptr;
    Ogre::AnimationState* state = fallback ? fallback->GetAnimationState() : nullptr;
    if (m_FallbackEnabled && state && !IsAnimated()) {
        state->setEnabled(true);
        state->setWeight(1.0f);
        // A fallback time of -1 lets the animation run on; another value holds it at that time.
        if (m_FallbackTime != -1.0f)
            state->setTimePosition(m_FallbackTime);
        else
            state->addTime(dt);
        m_FallbackPlaying = true;
    } else if (m_FallbackPlaying) {
        // The tree may have taken the same animation over, so its state stays enabled if the tree
        // has it active.
        if (state)
            state->setEnabled(fallback->IsActive());
        m_FallbackPlaying = false;
    }
}

void cl_Puppet::UpdatePoses(float dt)
{
    if (m_Poses.empty())
        return;
    bool any = false;
    for (auto& pose : m_Poses) {
        pose.second->Update(dt);
        any = any || pose.second->GetWeight() + pose.second->GetBaseWeight() > 0.0f;
    }
    for (Ogre::AnimationState* state : m_PoseStates) {
        if (state->getEnabled() != any)
            state->setEnabled(any);
        // The influences live in the key frame; OGRE applies them only to a dirty state set.
        state->getParent()->_notifyDirty();
    }
}

// Judged by the first submesh alone. The running fallback is left out: its weight of 1 would
// otherwise count as animation, and Update would stop it in one frame and start it again in the
// next.
bool cl_Puppet::IsAnimated() const
{
    Ogre::Entity* entity = GetFirstSubMeshEntity();
    Ogre::AnimationStateSet* states = entity ? entity->getAllAnimationStates() : nullptr;
    if (!states)
        return false;
    const Ogre::AnimationState* fallback = nullptr;
    if (m_FallbackPlaying && m_FallbackNode && m_FallbackNode->GetMainAnimation())
        fallback = m_FallbackNode->GetMainAnimation()->GetAnimationState();
    for (const Ogre::AnimationState* s : states->getEnabledAnimationStates())
        if (s->getWeight() > 0.0f && s != fallback && s->getAnimationName() != POSE_ANIMATION)
            return true;
    return false;
}

void cl_Puppet::SetFallbackAnimation(cl_PuppetAnimWeight* node, float time)
{
    // The old fallback's state is handed back to the tree before the node is replaced, because
    // afterwards Update can no longer reach it.
    if (m_FallbackPlaying && m_FallbackNode && m_FallbackNode->GetMainAnimation()) {
        cl_PuppetMainAnimation* main = m_FallbackNode->GetMainAnimation();
        if (main->GetAnimationState())
            main->GetAnimationState()->setEnabled(main->IsActive());
    }
    m_FallbackNode = node;
    m_FallbackTime = time;
    m_FallbackPlaying = false;
}

void cl_Puppet::FinishAnimTreeFades(cl_PuppetAnimWeight* node)
{
    if (node)
        node->FinishFades();
}

// The longest fade-out among the roots, or 0 without roots: 0.2 and 0.5 give 0.5. cl_TurnControl
// waits for it when a turn plays no animation.
float cl_Puppet::GetAnimTreeFadeOutTime() const
{
    float t = 0.0f;
    for (const auto& root : m_Roots)
        t = std::max(t, root.second->GetFadeOutTime());
    return t;
}

cl_PuppetAnimWeight* cl_Puppet::GetRoot(const std::string& name) const
{
    const auto it = m_Roots.find(name);
    return it == m_Roots.end() ? nullptr : it->second.get();
}

// Walks the tree by names separated by slashes; the first names a root, the later ones children.
// Empty parts are skipped, so '/a//b/' resolves like 'a/b', and an empty path gives null without
// an error in the log.
cl_PuppetAnimWeight* cl_Puppet::ResolveAnimPath(const std::string& path)
{
    cl_PuppetAnimWeight* node = nullptr;
    size_t start = 0;
    bool first = true;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start) {
            const std::string name = path.substr(start, end - start);
            if (first) {
                node = GetRoot(name);
                if (!node) {
                    LOG_ERROR("AnimPath '%s' could not be resolved.", path.c_str());
                    return nullptr;
                }
                first = false;
            } else {
                node = node->GetChild(name);
            }
        }
        start = end + 1;
    }
    return node;
}

Ogre::Animation* cl_Puppet::GetSkeletonAnimation(const std::string& name) const
{
    // OGRE throws for an unknown name, so the check comes first and callers get null instead.
    if (!m_Skeleton || !m_Skeleton->hasAnimation(name))
        return nullptr;
    return m_Skeleton->getAnimation(name);
}

Ogre::NodeAnimationTrack* cl_Puppet::GetSceneNodeTrack(Ogre::Animation* animation) const
{
    // A negative index means no such bone. It has to be caught before the cast, which would turn
    // -1 into 65535.
    if (!animation || m_RootMotionBone < 0)
        return nullptr;
    const unsigned short handle = static_cast<unsigned short>(m_RootMotionBone);
    return animation->hasNodeTrack(handle) ? animation->getNodeTrack(handle) : nullptr;
}
