/*
 * Keeps one background picture together with the export camera's data, the current view values and
 * the patches laid over it. Init ties it to a scene manager and a parent node, and
 * SetBackgroundCam supplies the camera and its pose. The view is then held as a look-at point,
 * zoom and rotation, which the parameterless Update() turns into the camera's view and projection,
 * provided the backdrop is initialised and active. The other Update takes game time and moves the
 * patches on. Patches belong to the backdrop and point back to it as their owner, so they must not
 * outlive it.
 */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <OgreMatrix4.h>
#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <OgreVector.h>
#include "common/Interfaces/IGameTimeListener.h"

namespace Ogre {
class Camera;
class SceneManager;
class SceneNode;
}
class TiXmlElement;
class cl_Patch;
class cl_AnimatedPatch;
class cl_MultitextureAnimatedPatch;
class cl_LightPatch;
struct st_PatchElement;

// One pre-rendered background picture made for one export camera. The game camera stays where
// the export camera stood; looking around, zooming and rolling change its projection (a lens
// shift, a scale and a roll), so the 3D objects in front keep the picture's perspective. The
// picture lies in the scene as a plane far behind everything, carrying the backdrop's patches.
class cl_Backdrop : public IGameTimeListener {
public:
    cl_Backdrop(const Ogre::Vector2& pictureSize, const std::string& name);
    // Has to be defined where cl_Patch is a complete type: m_Patches deletes its patches through
    // unique_ptr, and this header only forward-declares the class. An inline destructor would not
    // compile in files that don't include cl_Patch.h.
    ~cl_Backdrop();
    // Not copyable: the patches are held by unique_ptr, and each keeps a raw pointer to the
    // backdrop that owns it.
    cl_Backdrop(const cl_Backdrop&) = delete;
    cl_Backdrop& operator=(const cl_Backdrop&) = delete;

    bool Init(Ogre::SceneManager* sceneManager, Ogre::SceneNode* parent, const std::string& cameraName,
              bool horizontalFov);
    bool DeInit();
    void SetBackgroundCam(Ogre::Camera* camera, const Ogre::Vector3& position, const Ogre::Vector3& target,
                          const Ogre::Quaternion& rotation, const Ogre::Quaternion& tilt, float fov);
    void Activate();
    void Deactivate();

    // Recomputes the camera's view and projection (only while initialised and active).
    void Update();
    // Game clock: advances the patches.
    void Update(float dt) override;

    void LookAt(const Ogre::Vector3& point);
    const Ogre::Vector3& GetLookAt() const { return m_LookAt; }
    void Pan(const Ogre::Radian& yaw, const Ogre::Radian& pitch);
    void Pan(const Ogre::Vector3& axis, const Ogre::Radian& angle);
    void SetZoom(float zoom);
    float GetZoom() const { return m_Zoom; }
    // Takes effect with the next Update.
    void SetRotation(const Ogre::Radian& rotation) { m_Rotation = rotation.valueRadians(); }
    // In radians; SetRotation unwraps the Ogre::Radian into a plain float.
    float GetRotation() const { return m_Rotation; }
    void SetNearClipDistance(float distance);
    void SetFarClipDistance(float distance);
    void SetDimensions(const Ogre::Vector2& size);
    void SetDimensions(int width, int height) { SetDimensions(Ogre::Vector2(float(width), float(height))); }
    // Shift and zoom, applied after the camera's standard projection.
    Ogre::Matrix4 GetProjectionMatrixTransform() const;
    // Takes everything as arguments, so a matrix can be worked out without a backdrop object or a
    // scene.
    static Ogre::Matrix4 ProjectionTransform(float shiftX, float shiftY, float zoom);
    // World units per picture pixel for a field of view, as SetBackgroundCam computes it.
    static float PictureScale(float fov, bool horizontalFov, float distance, float pictureWidth);

    Ogre::Vector3 GetBackdropIntersection(const Ogre::Ray& ray) const;
    Ogre::Vector2 GetPixelCoords(const Ogre::Vector3& point) const;
    // The argument type picks the overload: a Vector2 is a picture pixel, a Vector3 a point in
    // space.
    Ogre::Vector3 GetPositionOnBackdrop(const Ogre::Vector2& pixel) const;
    Ogre::Vector3 GetPositionOnBackdrop(const Ogre::Vector3& point) const;

    // A patch from a patch element; null when the element makes none.
    cl_Patch* AddPatch(TiXmlElement* element);
    // The position is in picture pixels. The returned pointer is for further settings only; the
    // backdrop keeps ownership, so callers must not delete it.
    cl_Patch* AddPatch(const std::string& texture, const Ogre::Vector2& position, const Ogre::Vector2& uvOffset,
                       const Ogre::Vector2& size, float sceneDepth, int renderQueue, int priority);
    // Frame count, frames per line and duration are not parameters. A cl_AnimatedPatch starts out
    // with one frame, one per line and 10 seconds, and its layout is changed with SetFrameLayout
    // and SetDuration.
    cl_AnimatedPatch* AddAnimatedPatch(const std::string& texture, const Ogre::Vector2& position,
                                       const Ogre::Vector2& uvOffset, const Ogre::Vector2& size, int renderQueue,
                                       int priority);
    // textureCount has to cover all frames, rounded up: 10 frames at 4 per texture need 3
    // textures, the last one only half used.
    cl_MultitextureAnimatedPatch* AddMultitextureAnimatedPatch(const std::string& textureName,
                                                               const std::string& extension, int textureCount,
                                                               int framesPerTexture, const Ogre::Vector2& position,
                                                               const Ogre::Vector2& uvOffset,
                                                               const Ogre::Vector2& size, int renderQueue,
                                                               int priority);
    // Mode and colour are not parameters; a cl_LightPatch begins as MODE_LIGHT in white, and
    // SetMode and SetLightColor change that.
    cl_LightPatch* AddLightPatch(const std::string& texture, const Ogre::Vector2& position,
                                 const Ogre::Vector2& uvOffset, const Ogre::Vector2& size, int renderQueue,
                                 int priority, bool depthCheck);
    // Takes a patch made elsewhere.
    void AddPatch(std::unique_ptr<cl_Patch> patch);
    bool RemovePatch(cl_Patch* patch);
    void NotifyPatches();
    size_t GetPatchCount() const { return m_Patches.size(); }
    // No range check: index must be below GetPatchCount(). The pointer is borrowed and dies with
    // the patch.
    cl_Patch* GetPatch(size_t index) const { return m_Patches[index].get(); }

    // One script per event: setting the same event again replaces the earlier script.
    void SetScript(const std::string& event, const std::string& script) { m_Scripts[event] = script; }
    void ExecuteScript(const std::string& event);

    const std::string& GetName() const { return m_Name; }
    const std::string& GetCameraName() const { return m_CameraName; }
    bool IsInitialised() const { return m_Initialised; }
    bool IsActive() const { return m_Active; }
    Ogre::Camera* GetCamera() const { return m_Camera; }
    Ogre::SceneNode* GetPatchRootNode() const { return m_PatchRoot; }
    Ogre::SceneNode* GetPicturePlaneNode() const { return m_PlaneNode; }
    const Ogre::Vector3& GetCameraPosition() const { return m_ExportPosition; }
    const Ogre::Vector3& GetPictureCentre() const { return m_PictureCentre; }
    const Ogre::Vector2& GetPictureSize() const { return m_PictureSize; }
    float GetFieldOfView() const { return m_Fov; }
    float GetPictureScale() const { return m_PictureScale; }
    float GetShiftX() const { return m_ShiftX; }
    float GetShiftY() const { return m_ShiftY; }
    const Ogre::Vector3& GetRightAxis() const { return m_RightAxis; }
    const Ogre::Vector3& GetUpAxis() const { return m_UpAxis; }

private:
    cl_Patch* BuildPatch(const st_PatchElement& element);

    std::map<std::string, std::string> m_Scripts;
    Ogre::SceneNode* m_PlaneNode = nullptr;
    Ogre::SceneNode* m_PatchRoot = nullptr;
    Ogre::SceneNode* m_Parent = nullptr;
    // Each patch has its own heap allocation, so pointers handed out stay valid when the vector
    // grows. Patches still in here when the destructor body ends are destroyed after the members
    // declared below, m_CameraName among them, so a patch's destructor must not rely on those.
    std::vector<std::unique_ptr<cl_Patch>> m_Patches;
    std::string m_Name;
    Ogre::Vector3 m_RightAxis = Ogre::Vector3::UNIT_X;
    Ogre::Vector3 m_UpAxis = Ogre::Vector3::UNIT_Y;
    Ogre::Vector2 m_PictureSize;
    Ogre::Vector3 m_ExportPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_PictureCentre = Ogre::Vector3::ZERO;
    float m_Fov;
    Ogre::Vector3 m_LookAt = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_Eye = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_BaseOrientation = Ogre::Quaternion::IDENTITY;
    float m_NearClip = 5.0f;
    float m_FarClip = 100000.0f;
    bool m_HorizontalFov = true;
    // Both this and m_Active start false, and Update() needs both true. A rotation set before that
    // is merely stored until an Update() that takes effect.
    bool m_Initialised = false;
    bool m_Active = false;
    float m_Zoom = 1.0f;
    float m_Rotation = 0.0f;
    std::string m_CameraName;
    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    float m_ShiftX = 0.0f;
    float m_ShiftY = 0.0f;
    // World units per picture pixel: at 2.0, a patch 100 pixels wide spans 200 units on the
    // picture plane.
    float m_PictureScale = 1.0f;
};
