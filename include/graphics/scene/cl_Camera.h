/*
 * Stores named shots and shot generators and applies one of them to the current backdrop's view.
 * They are added first and then chosen by name; while a generator is followed, its shot is taken
 * anew every frame, whereas a fixed shot stays as set. Script-side control comes in through
 * ExecuteCmd and a static table of handlers. For saved games, ReadCameraElement only remembers a
 * name that the next Init picks up, so it has to run before that Init.
 */
#pragma once
#include <map>
#include <string>
#include <vector>
#include <OgreVector.h>
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"
#include "common/cl_CommandTable.h"
#include "graphics/shots/cl_ShotGenerator.h"

namespace Ogre {
class Camera;
}
class TiXmlElement;
class cl_Backdrop;

// Decides what part of the current scene's backdrop is seen: fixed named shots, or shot
// generators followed every frame; on wide screens "_w" variants are preferred.
class cl_Camera : public ISingleton<cl_Camera>, public IGameTimeListener, public ICommandReceiver {
public:
    cl_Camera();
    virtual ~cl_Camera();

    void Init(Ogre::Camera* camera);
    void DeInit();
    void AddShot(const std::string& name, const Ogre::Vector3& lookAt, float zoom, const std::string& backdrop,
                 float rotation);
    // Owns the generator.
    void AddShotGenerator(const std::string& id, cl_ShotGenerator* generator);
    bool HasShotGenerator(const std::string& name) const;
    bool HasShot(const std::string& name) const;
    cl_ShotGenerator* GetShotGenerator(const std::string& name) const;
    // Returns a copy, so changing the result leaves the stored shot as it was.
    st_Shot GetShot(const std::string& name) const;
    void SetShot(const st_Shot& shot);
    void SetShot(const std::string& name) { SetShot(GetShot(name)); }
    void Activate(const std::string& name);
    void ActivateDefaultShot(const std::string& backdropName);
    // A new backdrop simply gets its default shot.
    void NotifyBackdropChanged(const std::string& backdropName) { ActivateDefaultShot(backdropName); }
    // Only stores the name and activates nothing here; a second call overwrites the first.
    void ActivateAfterLoad(const std::string& name) { m_ShotAfterLoad = name; }
    static st_Shot GetMixedShot(const st_Shot& a, const st_Shot& b, float lookAtFactor, float zoomFactor,
                                float rotationFactor);
    // Uses the same factor for look-at, zoom and rotation, so 0.25 is passed on as 0.25 three
    // times; the longer overload lets them differ.
    static st_Shot GetMixedShot(const st_Shot& a, const st_Shot& b, float factor)
    {
        return GetMixedShot(a, b, factor, factor, factor);
    }
    float GetAngleBetweenShots(const st_Shot& a, const st_Shot& b) const;
    Ogre::Vector2 GetPixel(const Ogre::Vector3& point) const;
    Ogre::Vector3 GetPositionOnBackdrop(const Ogre::Vector3& point, const std::string& backdropName) const;
    void AddThings(TiXmlElement* element) const;

    // The saved camera element: "ShotActivator" while following a generator, else "shot".
    void WriteCameraElement(TiXmlElement* camera) const;
    // Reads a saved camera element and remembers its name for the next Init.
    void ReadCameraElement(const TiXmlElement* camera);

    const std::string& GetShotName() const { return m_ShotName; }
    const std::string& GetGeneratorName() const { return m_GeneratorName; }
    bool IsFollowing() const { return m_Following; }
    // Changes just the flag and keeps the generator's name. It also decides what is saved: with
    // false, WriteCameraElement writes a "shot" element.
    void SetFollowing(bool following) { m_Following = following; }
    const st_Shot& GetCurrentShot() const { return m_CurrentShot; }
    bool IsWidescreen() const { return m_Widescreen; }
    // The OGRE camera the scene is seen through; null before Init.
    Ogre::Camera* GetOgreCamera() const { return m_Camera; }
    const std::string& GetShotAfterLoad() const { return m_ShotAfterLoad; }

    void Update(float dt) override;
    bool ExecuteCmd(cl_Command* command) override;

private:
    static cl_Backdrop* CurrentBackdrop();
    // Handlers are static and get the camera as an argument, which lets the table refer to them as
    // ordinary functions; as members they can still reach private fields.
    static bool Suspend(cl_Camera& camera, cl_CommandArgs& args);
    static bool Resume(cl_Camera& camera, cl_CommandArgs& args);
    static bool ActivateShot(cl_Camera& camera, cl_CommandArgs& args);
    static bool AttachTo(cl_Camera& camera, cl_CommandArgs& args);
    // The size is fixed at one row per handler above; a further command needs a larger number here
    // as well as its row.
    static const st_CommandRow<cl_Camera> s_Rows[4];
    static const cl_CommandTable<cl_Camera> s_Commands;

    std::string m_ShotName;
    std::string m_GeneratorName;
    bool m_Following = false;
    st_Shot m_CurrentShot;
    Ogre::Camera* m_Camera = nullptr;
    std::map<std::string, st_Shot> m_Shots;
    // The camera owns these raw pointers, but the map won't delete them by itself: whatever drops
    // an entry must also delete its generator.
    std::map<std::string, cl_ShotGenerator*> m_Generators;
    // On a wide screen, with both "hall" and "hall_w" present, "hall_w" is preferred.
    bool m_Widescreen = false;
    std::string m_ShotAfterLoad;
    bool m_Registered = false;
    // Generators whose shot is being computed, innermost last.
    mutable std::vector<const cl_ShotGenerator*> m_Resolving;
};
