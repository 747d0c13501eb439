/*
 * Works out how a lock's barriers react to a lockpick whose shaft pivots at the middle of the left
 * edge (x 0, y 0.5), in lock coordinates where y grows downward. LockpickDragPin takes the wanted
 * tip position, has LockpickRefuses test the outer limits and then asks the barriers in turn,
 * through Move, what lift they need. Offsets are applied and patches shifted only when no barrier
 * blocks, so a drag takes effect as a whole or not at all.
 */
#include "minigames/cl_MGLockpickBarrier.h"

#include <algorithm>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Patch.h"

namespace {

bool ReadNumber(TiXmlElement* element, const char* name, float& out)
{
    double value = 0.0;
    // A failed read leaves out untouched, so the caller keeps its earlier value.
    if (element->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS) {
        LOG_ERROR("The lockpick's <%s> (row %i) lacks the number \"%s\".", element->Value(), element->Row(), name);
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

}  // namespace

bool cl_MGLockpickHole::FromXml(TiXmlElement* element)
{
    const bool ok = ReadNumber(element, "position", position);
    // The read stands before "&& ok" so that a missing size is logged even after position has
    // failed.
    return ReadNumber(element, "size", size) && ok;
}

float cl_MGLockpickHole::Centre() const
{
    return 1.0f - m_Barrier->bottom - position;
}

bool cl_MGLockpickHole::IsWithinBounds(float crossing, float pinWidth) const
{
    const float m = Centre();
    // Half a pin is kept free at both edges: centre 0.5, size 0.2 and pin width 0.04 admit
    // crossings from 0.42 to 0.58.
    return m - size / 2 + pinWidth / 2 <= crossing && crossing <= m + size / 2 - pinWidth / 2;
}

cl_MGLockpickBarrier::cl_MGLockpickBarrier(const Ogre::Vector2& lockPosition, const Ogre::Vector2& lockSize)
    : m_LockPosition(lockPosition), m_LockSize(lockSize)
{
}

cl_MGLockpickBarrier::~cl_MGLockpickBarrier() = default;

bool cl_MGLockpickBarrier::FromXml(TiXmlElement* element)
{
    bool ok = ReadNumber(element, "textureIndex", textureIndex);
    ok = ReadNumber(element, "position", position) && ok;
    ok = ReadNumber(element, "size", size) && ok;
    ok = ReadNumber(element, "bottom", bottom) && ok;
    ok = ReadNumber(element, "top", top) && ok;
    for (TiXmlElement* hole = element->FirstChildElement("hole"); hole; hole = hole->NextSiblingElement("hole")) {
        auto entry = std::make_unique<cl_MGLockpickHole>(this);
        if (entry->FromXml(hole))
            m_Holes.push_back(std::move(entry));
    }
    if (m_Holes.empty())
        LOG_WARNING("A lockpick barrier (row %i) has no usable hole; no pin passes it.", element->Row());
    return ok;
}

void cl_MGLockpickBarrier::Init(cl_Backdrop* backdrop, const std::string& texture, float textureOffset, float width,
                                float height)
{
    offset = targetOffset = 0.0f;
    m_CurrentHole = nullptr;
    m_Patch = nullptr;
    if (!backdrop)
        return;
    const Ogre::Vector2 where(m_LockPosition.x + m_LockSize.x * position - width / 2,
                              m_LockPosition.y + m_LockSize.y - m_LockSize.y * (size + bottom));
    m_Patch = backdrop->AddPatch(texture, where, Ogre::Vector2(textureOffset * textureIndex, 0.0f),
                                 Ogre::Vector2(width, size * height), -1.0f, 70, 1);
}

bool cl_MGLockpickBarrier::Move(float px, float py, float pinWidth)
{
    if (px < position) {
        targetOffset = 0.0f;
        m_CurrentHole = nullptr;
        return true;
    }
    // Height of the shaft where it meets the barrier, by similar triangles from the pivot: tip
    // (0.8, 0.6) and position 0.4 give 0.55.
    const float crossing = (py - 0.5f) * (position / px) + 0.5f;
    // Once entered, a hole is kept until the tip is drawn back left of the barrier; until then the
    // lift follows this hole alone.
    if (!m_CurrentHole) {
        for (const auto& hole : m_Holes)
            if (hole->IsWithinBounds(crossing, pinWidth)) {
                m_CurrentHole = hole.get();
                break;
            }
        if (!m_CurrentHole)
            return false;
    }
    const cl_MGLockpickHole& hole = *m_CurrentHole;
    // Lift that brings the hole's upper limit to the pin. With the limit at 0.42, a crossing of
    // 0.35 needs 0.07. A crossing of 0.6 gives -0.18, beyond the 0.16 of play, and blocks, since a
    // barrier does not sink below its rest.
    const float t = (hole.Centre() - hole.size / 2 + pinWidth / 2) - crossing;
    if (t < -(hole.size - pinWidth)) {
        targetOffset = 0.0f;
        return false;
    }
    // The lift ends at the top margin: bottom 0.1, top 0.1 and size 0.6 leave 0.2.
    if (t + bottom + top + size > 1.0f) {
        targetOffset = 1.0f - bottom - top - size;
        return false;
    }
    targetOffset = std::max(t, 0.0f);
    return true;
}

void cl_MGLockpickBarrier::updatePatchPosition()
{
    if (!m_Patch)
        return;
    const float y = m_LockPosition.y + m_LockSize.y - m_LockSize.y * (size + bottom) - m_LockSize.y * offset;
    m_Patch->SetPosition(Ogre::Vector2(m_Patch->GetPosition().x, y));
}

bool LockpickRefuses(const Ogre::Vector2& tip, float minY, float maxY, float maxX)
{
    if (tip.x < 0.04f || tip.y < minY || tip.y > maxY)
        return true;
    const bool inSlot = tip.y > 0.48f && tip.y < 0.52f;
    if (tip.x > maxX && !inSlot)
        return true;
    // x is at least 0.04 here, so the division never meets zero. At x 0.4 the tip may stray 0.3
    // from the middle.
    const float slope = (tip.y - 0.5f) / tip.x;
    return slope > 0.75f || slope < -0.75f;
}

st_LockpickDrag LockpickDragPin(Ogre::Vector2& tip, const Ogre::Vector2& delta, const st_MGLockpickData& layout,
                                float pinWidth)
{
    st_LockpickDrag result;
    const Ogre::Vector2 next = tip + delta;
    if (LockpickRefuses(next, layout.minY, layout.maxY, layout.maxX)) {
        result.refused = true;
        return result;
    }
    // Move sets targetOffset but not offset, so barriers already asked stay put when a later one
    // blocks.
    for (cl_MGLockpickBarrier* barrier : layout.barriers)
        if (!barrier->Move(next.x, next.y, pinWidth)) {
            result.blocked = true;
            break;
        }
    if (!result.blocked) {
        for (cl_MGLockpickBarrier* barrier : layout.barriers) {
            barrier->offset = barrier->targetOffset;
            barrier->updatePatchPosition();
        }
        tip = next;
        if (next.x >= 0.99f && next.y > 0.48f && next.y < 0.52f) {
            result.win = true;
            return result;
        }
    }
    for (cl_MGLockpickBarrier* barrier : layout.barriers) {
        if (barrier->previousOffset == 0.0f && barrier->offset > 0.0f)
            ++result.hits;
        // A fall from 0.02 to 0 counts as a reset, one from 0.01 does not, which keeps tiny lifts
        // silent.
        if (barrier->previousOffset > 0.015f && barrier->offset == 0.0f)
            ++result.resets;
        barrier->previousOffset = barrier->offset;
    }
    return result;
}
