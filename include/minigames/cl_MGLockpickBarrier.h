#pragma once
#include <memory>
#include <string>
#include <vector>
#include <OgreVector.h>

class TiXmlElement;
class cl_Backdrop;
class cl_Patch;
class cl_MGLockpickBarrier;

// A hole of a tumbler, measured from the tumbler's lower end in lock heights.
class cl_MGLockpickHole {
public:
    explicit cl_MGLockpickHole(cl_MGLockpickBarrier* barrier) : m_Barrier(barrier) {}
    // False (and logged) when an attribute is missing or not a number.
    bool FromXml(TiXmlElement* element);
    // Whether a pin of the width that crosses the tumbler at that height fits the hole.
    bool IsWithinBounds(float crossing, float pinWidth) const;
    // The hole's centre in lock coordinates (y down) while its tumbler is at rest.
    float Centre() const;

    float position = 0.0f;
    float size = 0.0f;

private:
    cl_MGLockpickBarrier* m_Barrier;
};

// A sliding tumbler of the lock: the pin passes it only through a hole, and pushing the pin
// up inside the hole lifts it.
class cl_MGLockpickBarrier {
public:
    cl_MGLockpickBarrier(const Ogre::Vector2& lockPosition, const Ogre::Vector2& lockSize);
    ~cl_MGLockpickBarrier();
    cl_MGLockpickBarrier(const cl_MGLockpickBarrier&) = delete;
    cl_MGLockpickBarrier& operator=(const cl_MGLockpickBarrier&) = delete;

    // False (and logged) when the tumbler is unusable: a missing number or no hole.
    bool FromXml(TiXmlElement* element);
    // Puts the tumbler's picture on the backdrop, over the lock picture.
    void Init(cl_Backdrop* backdrop, const std::string& texture, float textureOffset, float width, float height);
    // Whether the pin may reach the tip (px, py); sets the target offset.
    bool Move(float px, float py, float pinWidth);
    void updatePatchPosition();
    // Forgets the picture: the backdrop that owns it is going away.
    void DropPatch() { m_Patch = nullptr; }

    const std::vector<std::unique_ptr<cl_MGLockpickHole>>& GetHoles() const { return m_Holes; }
    const cl_MGLockpickHole* GetCurrentHole() const { return m_CurrentHole; }
    cl_Patch* GetPatch() const { return m_Patch; }

    float textureIndex = 0.0f;
    float position = 0.0f;
    float size = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float offset = 0.0f;
    float targetOffset = 0.0f;
    float previousOffset = 0.0f;

private:
    Ogre::Vector2 m_LockPosition;
    Ogre::Vector2 m_LockSize;
    cl_Patch* m_Patch = nullptr;
    std::vector<std::unique_ptr<cl_MGLockpickHole>> m_Holes;
    cl_MGLockpickHole* m_CurrentHole = nullptr;
};

// One lock layout, for one difficulty.
struct st_MGLockpickData {
    std::string background;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float minY = 0.0f, maxY = 1.0f, maxX = 1.0f;
    std::vector<cl_MGLockpickBarrier*> barriers;
};

// What one drag of the pin did.
struct st_LockpickDrag {
    bool refused = false;
    bool blocked = false;
    bool win = false;
    // Tumblers that left their rest, and lifted ones that fell back, in list order.
    int hits = 0;
    int resets = 0;
};

// The pin's limits: left of the keyhole, above minY, below maxY, beyond maxX outside the
// central slot, or steeper than 0.75 either way.
bool LockpickRefuses(const Ogre::Vector2& tip, float minY, float maxY, float maxX);
// Moves the tip by delta through the tumblers and reports what happened.
st_LockpickDrag LockpickDragPin(Ogre::Vector2& tip, const Ogre::Vector2& delta, const st_MGLockpickData& layout,
                                float pinWidth);
