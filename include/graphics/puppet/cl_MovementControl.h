#pragma once
#include <list>
#include <OgreVector.h>
#include "graphics/navmesh/NavmeshTypes.h"
#include "graphics/puppet/cl_PuppetControl.h"

namespace Ogre {
class SceneNode;
}

// Walks a character along a navmesh path: drops the part already passed, keeps the body on
// the floor, steers towards a point ahead by blending the walk loops and turning the scene
// node, and switches between walking and running by the distance still to go.
class cl_MovementControl : public cl_PuppetControl {
public:
    static const int PRIORITY = 3;
    static const int CHANNELS = 500;
    static const char* const LOOP_GROUP;
    static const char* const LOOP_STRAIGHT;
    static const char* const LOOP_LEFT;
    static const char* const LOOP_RIGHT;
    static const char* const RUN_GROUP;
    static const char* const RUN_LOOP;

    cl_MovementControl();

    bool FromXml(TiXmlElement* element) override;
    void Reset() override;
    void ResetChanges() override;
    bool OnUpdate(float dt) override;
    void OnActivated(const ActivationRequest& request) override;

    void WalkPath(const std::list<PathNode>& path);
    // Takes the new path only when its first leg runs nearly along the current one.
    bool TryUpdatePath(const std::list<PathNode>& path);
    void StopWalking();
    void ClearPath();

    float GetPathLength(const std::list<PathNode>& path) const;
    Ogre::Vector3 GetPathPosition(const std::list<PathNode>& path) const;
    Ogre::Vector3 GetAheadPosition(const std::list<PathNode>& path, float distance) const;
    float GetDistanceToNext() const;
    float GetDistanceToTarget() const;

    const std::list<PathNode>& GetPath() const { return m_Path; }
    void SetStartingFeetPosition(float time) { m_StartingFeetPosition = time; }
    float GetStartingFeetPosition() const { return m_StartingFeetPosition; }
    void SetWalkMode(int mode) { m_WalkMode = mode; }
    int GetWalkMode() const { return m_WalkMode; }
    void SetMinWalkDistance(float distance) { m_MinWalkDistance = distance; }
    float GetMinWalkDistance() const { return m_MinWalkDistance; }
    float GetRunStartDistance() const { return m_RunStartDistance; }
    float GetRunStopDistance() const { return m_RunStopDistance; }
    void SetRunAllowed(bool allowed) { m_RunAllowed = allowed; }
    bool IsRunAllowed() const { return m_RunAllowed; }
    bool IsRunning() const { return m_Running; }
    bool IsStopRequested() const { return m_StopRequested; }

protected:
    void CullPath();
    void DropToFloor();
    void SetAnimWeights(float steer);
    // dt is the step of the puppet's game-time group; running turns are capped by it.
    void Update(float dt);

private:
    Ogre::SceneNode* GetNode() const;
    float GetPlaybackRatio(const char* path) const;
    float GetDuration(const char* path) const;
    bool CanRun() const;

    float m_StartingFeetPosition = 0.0f;
    std::list<PathNode> m_Path;
    int m_WalkMode = 2;
    float m_MinWalkDistance = 25.0f;
    float m_RunStartDistance = 500.0f;
    float m_RunStopDistance = 220.0f;
    bool m_Running = false;
    bool m_RunAllowed = true;
    bool m_StopRequested = false;
};
