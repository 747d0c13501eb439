/*
 * Sets a flat picture in the scene so that it fits a given camera's view, and owns the patches
 * laid over it. Init makes the scene nodes, SetBackgroundCam then derives the plane's place and
 * scale from the camera, and Activate attaches the patches and lets Update() touch the camera.
 * Panning and zooming leave the eye where it is: the look-at point and zoom are stored, and
 * Update() turns them into a sheared and scaled projection. The pixel methods convert between
 * picture pixels and world points through the plane node, and patches come either from the Add
 * methods or from a parsed element.
 */
#include "graphics/scene/cl_Backdrop.h"
#include <cmath>
#include <OgreCamera.h>
#include <OgreMath.h>
#include <OgrePlane.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/ScriptSystem.h"
#include "graphics/scene/PatchElement.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_LightPatch.h"
#include "graphics/scene/cl_MultitextureAnimatedPatch.h"
#include "graphics/scene/cl_Patch.h"

cl_Backdrop::cl_Backdrop(const Ogre::Vector2& pictureSize, const std::string& name)
    : m_Name(name), m_PictureSize(pictureSize), m_Fov(Ogre::Degree(45.0f).valueRadians())
{
}

cl_Backdrop::~cl_Backdrop()
{
    DeInit();
}

bool cl_Backdrop::Init(Ogre::SceneManager* sceneManager, Ogre::SceneNode* parent, const std::string& cameraName,
                       bool horizontalFov)
{
    // A repeated Init first drops the patches, nodes and clock listener of the earlier one.
    DeInit();
    // The camera is forgotten here, so SetBackgroundCam has to come after Init.
    m_Camera = nullptr;
    m_SceneManager = sceneManager;
    m_CameraName = cameraName;
    m_HorizontalFov = horizontalFov;
    if (!sceneManager)
        return false;
    if (!parent) {
        LOG_ERROR("Backdrop '%s' needs a parent scene node.", m_Name.c_str());
        return false;
    }
    m_Parent = parent;
    m_PatchRoot = parent->createChildSceneNode();
    m_PlaneNode = parent->createChildSceneNode();
    parent->removeChild(m_PatchRoot);  // attached only while active
    RegisterClockListenerIfAny(this, "default", 0);
    m_Initialised = true;
    return true;
}

bool cl_Backdrop::DeInit()
{
    if (!m_Initialised)
        return false;
    // Patches go while both nodes still exist, since each was built with a pointer to this
    // backdrop and may reach them as it is destroyed.
    m_Patches.clear();
    if (m_Active && m_PatchRoot->getParent())
        m_Parent->removeChild(m_PatchRoot);
    // Cleared directly, so OnDeactivate doesn't run here as it does in Deactivate.
    m_Active = false;
    // While inactive the patch root hangs from no parent, so it has to be destroyed by name
    // through the scene manager.
    m_SceneManager->destroySceneNode(m_PatchRoot);
    // The plane node goes too, so that reloaded scenes leave no nodes behind.
    m_SceneManager->destroySceneNode(m_PlaneNode);
    m_PatchRoot = nullptr;
    m_PlaneNode = nullptr;
    UnregisterClockListenerIfAny(this);
    m_Initialised = false;
    return true;
}

// World units per picture pixel at which the picture's width fills the view at this distance; the
// field of view is in radians. At 90 degrees, distance 10 and 800 pixels the view is 20 units
// wide, which gives 0.025. A width of 0 isn't caught here but by the caller's check of the result.
float cl_Backdrop::PictureScale(float fov, bool horizontalFov, float distance, float pictureWidth)
{
    if (horizontalFov)
        return 2.0f * std::tan(fov / 2.0f) * distance / pictureWidth;
    // A vertical field of view of a 4:3 picture.
    const float wide = static_cast<float>(2.0 * std::atan(std::tan(fov / 2.0f) / 0.75));
    const float scale = 2.0f * std::tan(wide / 2.0f) * distance / pictureWidth;
    // An enlargement that grows with the vertical field of view: none at 0, about 1.049 times at
    // 45 degrees.
    return static_cast<float>(scale * ((1.0 / std::cos(fov / 2.0f) - 1.0) * 0.6 + 1.0));
}

void cl_Backdrop::SetBackgroundCam(Ogre::Camera* camera, const Ogre::Vector3& position, const Ogre::Vector3& target,
                                   const Ogre::Quaternion& rotation, const Ogre::Quaternion& tilt, float fov)
{
    m_Camera = camera;
    if (m_Camera) {
        // Without a viewport (tests, early set-up) the camera's own aspect ratio stays.
        if (Ogre::Viewport* viewport = m_Camera->getViewport())
            if (viewport->getActualHeight() > 0)
                m_Camera->setAspectRatio(float(viewport->getActualWidth()) / float(viewport->getActualHeight()));
        m_Camera->setNearClipDistance(m_NearClip);
        m_Camera->setFarClipDistance(m_FarClip);
    }
    m_ExportPosition = position;
    // The plane stands ten times as far away as the target, in the same direction. As the scale
    // grows in step with the distance, the picture looks the same size as it would at the target.
    m_PictureCentre = position + 10.0f * (target - position);
    const float distance = (m_PictureCentre - position).length();
    if (m_HorizontalFov)
        m_Fov = fov;
    else
        m_Fov = static_cast<float>(2.0 * std::atan(std::tan(fov / 2.0f) / 0.75));
    // Takes the field of view as it was passed in, not m_Fov, because PictureScale does its own
    // conversion from vertical to horizontal.
    m_PictureScale = PictureScale(fov, m_HorizontalFov, distance, m_PictureSize.x);
    if (!std::isfinite(m_PictureScale) || m_PictureScale <= 0.0f) {
        // A picture without width or a camera without a field of view: the plane keeps its size.
        LOG_ERROR("Backdrop '%s': a picture %g pixels wide seen at a field of view of %g gives no picture scale; "
                  "1 is used.", m_Name.c_str(), double(m_PictureSize.x), double(fov));
        // A target equal to the position ends here too, as distance 0 gives scale 0.
        m_PictureScale = 1.0f;
    }
    if (m_PlaneNode) {
        m_PlaneNode->setPosition(m_PictureCentre);
        m_PlaneNode->setScale(m_PictureScale, m_PictureScale, m_PictureScale);
        m_PlaneNode->setOrientation(tilt);
        // Pan turns about these two axes and Update() measures the shift along them, so they must
        // follow each change of the plane's orientation.
        m_RightAxis = m_PlaneNode->getOrientation() * Ogre::Vector3::UNIT_X;
        m_UpAxis = m_PlaneNode->getOrientation() * Ogre::Vector3::UNIT_Y;
    }
    // Looking at the centre makes both shifts 0, so any earlier pan is dropped.
    m_LookAt = m_PictureCentre;
    m_Eye = position;
    m_BaseOrientation = rotation;
    Update();
}

Ogre::Matrix4 cl_Backdrop::ProjectionTransform(float shiftX, float shiftY, float zoom)
{
    Ogre::Matrix4 shift = Ogre::Matrix4::IDENTITY;
    shift[0][2] = shiftX;
    shift[1][2] = shiftY;
    Ogre::Matrix4 scale = Ogre::Matrix4::IDENTITY;
    scale[0][0] = 1.0f / zoom;
    scale[1][1] = 1.0f / zoom;
    return shift * scale;
}

Ogre::Matrix4 cl_Backdrop::GetProjectionMatrixTransform() const
{
    return ProjectionTransform(m_ShiftX, m_ShiftY, m_Zoom);
}

void cl_Backdrop::Update()
{
    // Setters may be called at any time: while inactive they only store their values, and Activate
    // applies them.
    if (!m_Initialised || !m_Active || !m_Camera || !m_PlaneNode)
        return;
    // Must come before getProjectionMatrix below, which would otherwise return the last custom
    // matrix, and each call would add its shift and zoom to the previous ones.
    m_Camera->setCustomProjectionMatrix(false);
    // The camera is placed through its own scene node, made for it when it has none.
    Ogre::SceneNode* cameraNode = m_Camera->getParentSceneNode();
    if (!cameraNode) {
        cameraNode = m_Camera->getSceneManager()->getRootSceneNode()->createChildSceneNode();
        cameraNode->attachObject(m_Camera);
    }
    cameraNode->setPosition(m_Eye);
    const Ogre::Vector3 x = m_BaseOrientation * Ogre::Vector3::UNIT_X;
    const Ogre::Vector3 y = m_BaseOrientation * Ogre::Vector3::UNIT_Y;
    const Ogre::Vector3 z = m_BaseOrientation * Ogre::Vector3::UNIT_Z;
    // An OGRE camera looks along its local -Z with +Y up, so the view runs along the base
    // rotation's -Y and its -Z is up.
    cameraNode->setOrientation(Ogre::Quaternion(x, -z, y));

    // Where the view direction meets the picture plane, relative to the picture centre.
    const Ogre::Vector3 normal = m_PlaneNode->getOrientation() * Ogre::Vector3::UNIT_Z;
    const Ogre::Vector3 direction = m_LookAt - m_Eye;
    const float facing = normal.dotProduct(direction);
    Ogre::Vector3 hit = m_LookAt;
    // A view direction parallel to the plane never meets it; the look-at point itself is used
    // then, and nothing is divided by zero.
    if (std::fabs(facing) > 1e-12f)
        hit = m_Eye + direction * (normal.dotProduct(m_PictureCentre - m_Eye) / facing);
    const float distance = (m_PictureCentre - m_Eye).length();
    const Ogre::Vector3 d = hit - m_PictureCentre;
    if (distance > 0.0f) {
        // The signs differ because the plane's X axis runs towards the picture's left, as in
        // GetPixelCoords, while its Y axis runs up. A hit 10 units along the right axis at
        // distance 100 gives a shiftX of -0.1.
        m_ShiftX = d.dotProduct(m_RightAxis) / -distance;
        m_ShiftY = d.dotProduct(m_UpAxis) / distance;
    }
    const Ogre::Matrix4 standard = m_Camera->getProjectionMatrix();
    m_Camera->setCustomProjectionMatrix(true, standard * GetProjectionMatrixTransform());
    // Rolls the picture about the view axis. It doesn't add up over calls, since setOrientation
    // above starts afresh each time.
    cameraNode->rotate(Ogre::Vector3::UNIT_Z, Ogre::Radian(m_Rotation), Ogre::Node::TS_LOCAL);
    // Patches are told only once the camera is fully set, and the script comes last. A script that
    // moves this backdrop's view enters Update() again.
    NotifyPatches();
    ExecuteScript("OnUpdate");
}

// Only the patches' own time passes here, whether or not the backdrop is active; the camera is
// left to Update(). A patch must not add or remove patches from its Update, as that would upset
// this loop over m_Patches.
void cl_Backdrop::Update(float dt)
{
    for (const std::unique_ptr<cl_Patch>& patch : m_Patches)
        patch->Update(dt);
}

void cl_Backdrop::LookAt(const Ogre::Vector3& point)
{
    // The point needn't lie on the picture, as Update() follows the line from the eye through it
    // to the plane.
    m_LookAt = point;
    Update();
}

void cl_Backdrop::Pan(const Ogre::Radian& yaw, const Ogre::Radian& pitch)
{
    Ogre::Vector3 v = m_LookAt - m_Eye;
    // Yaw comes first, then pitch about the plane's fixed right axis, not one turned by the yaw.
    // The look-at point swings round the eye at an unchanged distance, and successive pans add up.
    v = Ogre::Quaternion(yaw, m_UpAxis) * v;
    v = Ogre::Quaternion(pitch, m_RightAxis) * v;
    m_LookAt = m_Eye + v;
    Update();
}

void cl_Backdrop::Pan(const Ogre::Vector3& axis, const Ogre::Radian& angle)
{
    // The axis has to be of unit length, or the quaternion is no pure rotation and the distance
    // changes too.
    m_LookAt = m_Eye + Ogre::Quaternion(angle, axis) * (m_LookAt - m_Eye);
    Update();
}

void cl_Backdrop::SetZoom(float zoom)
{
    // The projection divides by the zoom.
    if (!(std::isfinite(zoom) && zoom > 0.0f)) {
        LOG_ERROR("Backdrop '%s': zoom %f is no finite number above 0; the zoom stays %f.", m_Name.c_str(),
                  double(zoom), double(m_Zoom));
        return;
    }
    m_Zoom = zoom;
    Update();
}

void cl_Backdrop::SetNearClipDistance(float distance)
{
    // Kept even without a camera; SetBackgroundCam and Activate hand it over later.
    m_NearClip = distance;
    if (m_Camera)
        m_Camera->setNearClipDistance(distance);
}

void cl_Backdrop::SetFarClipDistance(float distance)
{
    m_FarClip = distance;
    if (m_Camera)
        m_Camera->setFarClipDistance(distance);
}

void cl_Backdrop::SetDimensions(const Ogre::Vector2& size)
{
    // Pixel conversions use the new size at once, but the plane's scale stays as it is until the
    // next SetBackgroundCam.
    m_PictureSize = size;
    Update();
}

Ogre::Vector3 cl_Backdrop::GetBackdropIntersection(const Ogre::Ray& ray) const
{
    if (!m_PlaneNode)
        return Ogre::Vector3::ZERO;
    const Ogre::Vector3 origin = m_PlaneNode->_getDerivedPosition();
    const Ogre::Plane plane(m_PlaneNode->_getDerivedOrientation() * Ogre::Vector3::UNIT_Z, origin);
    const std::pair<bool, Ogre::Real> hit = ray.intersects(plane);
    // A ray that runs parallel to the plane or away from it yields the picture's centre, which a
    // caller can't tell from a real hit there.
    return hit.first ? ray.getPoint(hit.second) : origin;
}

// Undoes the plane node's translation, rotation and scale in turn. Pixels count from the top left,
// against both local axes: on an 800 x 600 picture local (100, 50) is pixel (300, 250). Any
// distance from the plane is dropped, and the result may lie outside the picture.
Ogre::Vector2 cl_Backdrop::GetPixelCoords(const Ogre::Vector3& point) const
{
    if (!m_PlaneNode)
        return Ogre::Vector2::ZERO;
    const Ogre::Vector3 local = (m_PlaneNode->_getDerivedOrientation().Inverse() *
                                 (point - m_PlaneNode->_getDerivedPosition())) / m_PlaneNode->_getDerivedScale();
    return Ogre::Vector2(m_PictureSize.x / 2.0f - local.x, m_PictureSize.y / 2.0f - local.y);
}

Ogre::Vector3 cl_Backdrop::GetPositionOnBackdrop(const Ogre::Vector2& pixel) const
{
    if (!m_PlaneNode)
        return Ogre::Vector3::ZERO;
    const Ogre::Vector3 local(m_PictureSize.x / 2.0f - pixel.x, m_PictureSize.y / 2.0f - pixel.y, 0.0f);
    // The scale is applied after the rotation, so this reverses GetPixelCoords only as long as the
    // node's scale is equal on all three axes, as SetBackgroundCam sets it.
    return m_PlaneNode->_getDerivedPosition() +
           m_PlaneNode->_getDerivedScale() * (m_PlaneNode->_getDerivedOrientation() * local);
}

Ogre::Vector3 cl_Backdrop::GetPositionOnBackdrop(const Ogre::Vector3& point) const
{
    // Going through pixels drops the part along the plane's normal, so the result is the point of
    // the plane nearest to the given one.
    return GetPositionOnBackdrop(GetPixelCoords(point));
}

void cl_Backdrop::Activate()
{
    if (m_Active || !m_Initialised)
        return;
    // Set before the script and Update() run, because Update() does nothing while this is false.
    m_Active = true;
    m_Parent->addChild(m_PatchRoot);
    if (m_Camera) {
        m_Camera->setNearClipDistance(m_NearClip);
        m_Camera->setFarClipDistance(m_FarClip);
    }
    // Runs ahead of the Update() below, so OnActivate can choose the view that it then applies.
    ExecuteScript("OnActivate");
    Update();
}

void cl_Backdrop::Deactivate()
{
    if (!m_Active)
        return;
    if (m_PatchRoot->getParent())
        m_Parent->removeChild(m_PatchRoot);
    m_Active = false;
    // The backdrop already counts as inactive, so view changes made by this script are stored and
    // not applied. Patches stay in memory for the next Activate.
    ExecuteScript("OnDeactivate");
}

void cl_Backdrop::NotifyPatches()
{
    for (const std::unique_ptr<cl_Patch>& patch : m_Patches)
        patch->NotifyBackdropChange();
}

void cl_Backdrop::ExecuteScript(const std::string& event)
{
    const auto it = m_Scripts.find(event);
    // An event without a script, or with an empty one, is no error.
    if (it == m_Scripts.end() || it->second.empty())
        return;
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(it->second);
}

void cl_Backdrop::AddPatch(std::unique_ptr<cl_Patch> patch)
{
    // Takes ownership; a null patch is ignored, so the other loops needn't test for one.
    if (patch)
        m_Patches.push_back(std::move(patch));
}

bool cl_Backdrop::RemovePatch(cl_Patch* patch)
{
    for (auto it = m_Patches.begin(); it != m_Patches.end(); ++it) {
        if (it->get() == patch) {
            // Destroys the patch as well, so the caller's pointer is dead after a true result.
            m_Patches.erase(it);
            return true;
        }
    }
    return false;
}

// The returned pointer stays good until RemovePatch or DeInit: the list holds pointers, so its
// growth doesn't move the patches themselves.
cl_Patch* cl_Backdrop::AddPatch(const std::string& texture, const Ogre::Vector2& position,
                                const Ogre::Vector2& uvOffset, const Ogre::Vector2& size, float sceneDepth,
                                int renderQueue, int priority)
{
    if (!m_Initialised)
        return nullptr;
    auto patch = std::make_unique<cl_Patch>(this, size.x, size.y);
    patch->SetTexture(texture);
    patch->SetPosition(position);
    patch->SetAlphaBlending(true);
    // A depth above -1 puts the patch into the scene, checked against the depth buffer, with queue
    // 0 replaced by the scene's queue. At -1 or below it is drawn without a depth check.
    if (sceneDepth > -1.0f) {
        patch->SetRenderSettings(Ogre::uint8(renderQueue == 0 ? cl_Patch::RQ_SCENE : renderQueue),
                                 Ogre::uint16(priority), false, true);
        patch->SetSceneDepth(sceneDepth, cl_Patch::DEPTH_FROM_CAMERA);
    } else {
        patch->SetRenderSettings(Ogre::uint8(renderQueue), Ogre::uint16(priority), false, false);
    }
    patch->SetUV(uvOffset, size);
    m_Patches.push_back(std::move(patch));
    return m_Patches.back().get();
}

cl_AnimatedPatch* cl_Backdrop::AddAnimatedPatch(const std::string& texture, const Ogre::Vector2& position,
                                                const Ogre::Vector2& uvOffset, const Ogre::Vector2& size,
                                                int renderQueue, int priority)
{
    if (!m_Initialised)
        return nullptr;
    // Duration and frame layout are not set here; the caller does that through the returned
    // pointer.
    auto patch = std::make_unique<cl_AnimatedPatch>(this, size.x, size.y);
    patch->SetTexture(texture);
    patch->SetPosition(position);
    patch->SetUV(uvOffset, size);
    patch->SetRenderSettings(Ogre::uint8(renderQueue), Ogre::uint16(priority), false, false);
    patch->SetAlphaBlending(true);
    // Taken before the move, which empties the unique_ptr; the list itself would only give back
    // the base type.
    cl_AnimatedPatch* result = patch.get();
    m_Patches.push_back(std::move(patch));
    return result;
}

cl_MultitextureAnimatedPatch* cl_Backdrop::AddMultitextureAnimatedPatch(
    const std::string& textureName, const std::string& extension, int textureCount, int framesPerTexture,
    const Ogre::Vector2& position, const Ogre::Vector2& uvOffset, const Ogre::Vector2& size, int renderQueue,
    int priority)
{
    if (!m_Initialised)
        return nullptr;
    auto patch = std::make_unique<cl_MultitextureAnimatedPatch>(this, size.x, size.y);
    // The name is joined with a dot, so "fire" and "png" are passed on as "fire.png".
    patch->SetMultiTexture(textureName + "." + extension, textureCount);
    patch->SetFramesPerTexture(framesPerTexture);
    patch->SetPosition(position);
    patch->SetUV(uvOffset, size);
    patch->SetRenderSettings(Ogre::uint8(renderQueue), Ogre::uint16(priority), false, false);
    patch->SetAlphaBlending(true);
    cl_MultitextureAnimatedPatch* result = patch.get();
    m_Patches.push_back(std::move(patch));
    return result;
}

cl_LightPatch* cl_Backdrop::AddLightPatch(const std::string& texture, const Ogre::Vector2& position,
                                          const Ogre::Vector2& uvOffset, const Ogre::Vector2& size, int renderQueue,
                                          int priority, bool depthCheck)
{
    if (!m_Initialised)
        return nullptr;
    auto patch = std::make_unique<cl_LightPatch>(this, size.x, size.y);
    patch->SetTexture(texture);
    patch->SetPosition(position);
    patch->SetUV(uvOffset, size);
    patch->SetRenderSettings(Ogre::uint8(renderQueue), Ogre::uint16(priority), false, depthCheck);
    cl_LightPatch* result = patch.get();
    m_Patches.push_back(std::move(patch));
    return result;
}

cl_Patch* cl_Backdrop::AddPatch(TiXmlElement* element)
{
    st_PatchElement description;
    if (!st_PatchElement::Read(element, description))
        return nullptr;
    if (!m_Initialised) {
        LOG_ERROR("Backdrop '%s' is not initialised; its patch is not made.", m_Name.c_str());
        return nullptr;
    }
    return BuildPatch(description);
}

// Builds a patch of the described kind and applies the settings in an order that later steps rely
// on. The typed pointers only mark which extra settings apply, while ownership stays with the
// unique_ptr until the list takes over. A multitexture patch sets both animated and multi and so
// gets both groups of settings.
cl_Patch* cl_Backdrop::BuildPatch(const st_PatchElement& e)
{
    std::unique_ptr<cl_Patch> patch;
    cl_AnimatedPatch* animated = nullptr;
    cl_MultitextureAnimatedPatch* multi = nullptr;
    cl_LightPatch* light = nullptr;
    switch (e.kind) {
    case st_PatchElement::KIND_ANIMATED:
        patch.reset(animated = new cl_AnimatedPatch(this, e.width, e.height));
        break;
    case st_PatchElement::KIND_MULTITEXTURE:
        patch.reset(animated = multi = new cl_MultitextureAnimatedPatch(this, e.width, e.height));
        break;
    case st_PatchElement::KIND_LIGHT:
        patch.reset(light = new cl_LightPatch(this, e.width, e.height));
        break;
    default:
        patch.reset(new cl_Patch(this, e.width, e.height));
        break;
    }
    if (multi) {
        multi->SetMultiTexture(e.texture, e.textureCount);
        multi->SetFramesPerTexture(e.framesPerTexture);
    } else if (!e.texture.empty()) {
        patch->SetTexture(e.texture);
    }
    patch->SetPosition(e.position);
    // Texture pixels per patch pixel: 256 over 128 gives 2. A side of 0 takes 1 and avoids the
    // division.
    const Ogre::Vector2 ratio(e.width != 0.0f ? e.texSize.x / e.width : 1.0f,
                              e.height != 0.0f ? e.texSize.y / e.height : 1.0f);
    // Stays ahead of SetUV, because an animated patch trims its border there by its texture scale.
    patch->SetTexSize(e.texSize, ratio);
    patch->SetUV(e.uvOffset, e.texSize);
    patch->SetRenderSettings(Ogre::uint8(e.renderQueue), Ogre::uint16(e.priority), e.depthWrite, e.depthCheck);
    patch->SetAlphaBlending(e.alphaBlending);
    if (e.hasManualAlpha)
        patch->SetAlpha(e.manualAlpha);
    if (e.hasCamDist)
        patch->SetSceneDepth(e.camDist, cl_Patch::DEPTH_FROM_CAMERA);
    if (!e.visible)
        patch->Hide();
    patch->SetFxFlags(e.fxFlags);
    if (animated) {
        // Duration and layout come before the loop mode, because SetLoop runs an update at once.
        // If either is refused, the patch stays still whatever SetEnabled is given.
        animated->SetDuration(e.duration);
        animated->SetFrameLayout(e.framesPerLine, e.frameCount);
        animated->SetEnabled(e.enabled);
        // A negative loop means that none was given, and the patch keeps the mode it has.
        if (e.loop >= 0)
            animated->SetLoop(static_cast<cl_AnimatedPatch::en_LoopType>(e.loop));
        // Set after SetLoop, whose update could otherwise wrap or clamp the position and, in a
        // mode that plays once, end the play.
        animated->SetTimePosition(e.timePosition);
    }
    if (light) {
        light->SetAlpha(e.lightAlpha);
        light->SetMode(e.lightMode);
        if (e.hasLightColour)
            light->SetLightColor(e.lightColour);
    }
    // Where a source is in place, an animated patch overwrites its alpha from it at each update,
    // so the alpha set above holds only until then.
    if (!e.alphaSource.empty())
        patch->SetAlphaSource(e.alphaSource);
    m_Patches.push_back(std::move(patch));
    return m_Patches.back().get();
}
