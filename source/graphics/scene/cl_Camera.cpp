/*
 * Decides which part of a backdrop is seen, and how. Fixed shots are stored by name, while
 * generators work out a shot each time they are asked; on a widescreen view a variant with the
 * suffix "_w" is preferred for both. Activate chooses by name, SetShot passes look-at point, zoom
 * and rotation to the current backdrop, and Update repeats this for the active generator while
 * m_Following is set. Shots have to be added before Init if it is to find a default one, and the
 * camera can be attached to a scene node only after Init. The "camera" commands work on the same
 * state.
 */
#include "graphics/scene/cl_Camera.h"
#include <cmath>
#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreMath.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/cl_CommandTable.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

bool EndsWithW(const std::string& name)
{
    // Counts only when the first "_w" is the last two characters.
    const std::string::size_type at = name.find("_w");
    // "street_w" has "_w" at 6 and a size of 8, so it passes; "street" has none and fails.
    return at != std::string::npos && at + 2 == name.size();
}

// Null while there is no scene manager, so callers check the result before they use it.
cl_Scene* CurrentScene()
{
    cl_SceneManager* manager = cl_SceneManager::GetSingleton();
    return manager ? manager->GetCurrentScene() : nullptr;
}

}  // namespace

cl_Camera::cl_Camera()
{
    RegisterCmdReceiverIfAny(this, "camera");
}

cl_Camera::~cl_Camera()
{
    // The receiver goes first, so that commands no longer arrive while the shots and generators
    // are being deleted.
    UnRegisterCmdReceiverIfAny("camera");
    DeInit();
}

cl_Backdrop* cl_Camera::CurrentBackdrop()
{
    cl_Scene* scene = CurrentScene();
    return scene ? scene->GetCurrentBackdrop() : nullptr;
}

void cl_Camera::Init(Ogre::Camera* camera)
{
    m_Camera = camera;
    // The limit is 4:3. A 16:9 view has about 1.78 and counts as widescreen, a 4:3 view does not.
    if (camera && camera->getAspectRatio() > 1.3333334f)
        m_Widescreen = true;
    // After the backdrops and patches (priority 0) have moved.
    RegisterClockListenerIfAny(this, "default", 2);
    m_Registered = true;
    cl_Backdrop* backdrop = CurrentBackdrop();
    // A starting zoom. It lasts only if no shot is applied below, since SetShot sets a zoom of its
    // own.
    if (backdrop)
        backdrop->SetZoom(0.82f);
    if (!m_ShotAfterLoad.empty()) {
        // Copied before the member is cleared: the request counts for one Init only, and Activate
        // still has the name.
        const std::string name = m_ShotAfterLoad;
        m_ShotAfterLoad.clear();
        Activate(name);
    } else {
        cl_Scene* scene = CurrentScene();
        ActivateDefaultShot(scene ? scene->GetBackdropName() : "default");
    }
    m_Following = true;
}

void cl_Camera::DeInit()
{
    m_GeneratorName.clear();
    m_Following = false;
    m_Shots.clear();
    // The camera owns the generators that AddShotGenerator took over, so they are deleted here.
    for (auto& entry : m_Generators)
        delete entry.second;
    m_Generators.clear();
    // Init sets this flag, so a second DeInit, such as the one from the destructor, does not
    // unregister again.
    if (m_Registered)
        UnregisterClockListenerIfAny(this);
    m_Registered = false;
}

// Stores the shot under its name; an earlier shot of that name is replaced without a message. The
// rotation is in degrees and is converted only in SetShot.
void cl_Camera::AddShot(const std::string& name, const Ogre::Vector3& lookAt, float zoom, const std::string& backdrop,
                        float rotation)
{
    st_Shot shot;
    shot.lookAt = lookAt;
    shot.zoom = zoom;
    // The backdrop's projection divides by the zoom.
    if (!(std::isfinite(zoom) && zoom > 0.0f)) {
        LOG_ERROR("Shot '%s': zoom %f is no finite number above 0; 1 is used.", name.c_str(), double(zoom));
        shot.zoom = 1.0f;
    }
    shot.backdrop = backdrop;
    shot.rotation = rotation;
    m_Shots[name] = shot;
}

// Takes ownership of the generator. An id already in use is logged as an error, yet the new
// generator still takes the place of the old one.
void cl_Camera::AddShotGenerator(const std::string& id, cl_ShotGenerator* generator)
{
    auto it = m_Generators.find(id);
    if (it != m_Generators.end()) {
        LOG_ERROR("A Shot Generator with the id '%s' already is registered.", id.c_str());
        // The same pointer may be registered twice; deleting it then would leave a dangling
        // pointer in the map.
        if (it->second != generator)
            delete it->second;
        it->second = generator;
        return;
    }
    m_Generators[id] = generator;
}

// The plain name counts on a widescreen view too, because GetShotGenerator falls back to it when
// there is no "_w" variant.
bool cl_Camera::HasShotGenerator(const std::string& name) const
{
    return (m_Widescreen && m_Generators.count(name + "_w")) || m_Generators.count(name);
}

bool cl_Camera::HasShot(const std::string& name) const
{
    return HasShotGenerator(name) || (m_Widescreen && m_Shots.count(name + "_w")) || m_Shots.count(name);
}

cl_ShotGenerator* cl_Camera::GetShotGenerator(const std::string& name) const
{
    if (m_Widescreen) {
        const auto it = m_Generators.find(name + "_w");
        if (it != m_Generators.end())
            return it->second;
    }
    const auto it = m_Generators.find(name);
    return it == m_Generators.end() ? nullptr : it->second;
}

// Looks for the wide fixed shot, then the plain fixed shot, then a generator. An unknown name
// yields the current shot, so the caller gets a usable shot in any case; the name "current" asks
// for just that and logs no warning.
st_Shot cl_Camera::GetShot(const std::string& name) const
{
    if (m_Widescreen) {
        const auto it = m_Shots.find(name + "_w");
        if (it != m_Shots.end())
            return it->second;
    }
    const auto it = m_Shots.find(name);
    if (it != m_Shots.end())
        return it->second;
    if (cl_ShotGenerator* generator = GetShotGenerator(name)) {
        // A generator may name other shots; one that leads back to itself would recurse for ever.
        for (const cl_ShotGenerator* resolving : m_Resolving)
            if (resolving == generator) {
                LOG_ERROR("Shot '%s' leads back to itself; it is refused.", name.c_str());
                return m_CurrentShot;
            }
        // Holds the generators that are being asked right now. If generator A asks for the shot of
        // B and B asks for A again, the loop above finds A in this list and answers with the
        // current shot.
        m_Resolving.push_back(generator);
        const st_Shot shot = generator->GetShot();
        m_Resolving.pop_back();
        return shot;
    }
    if (name != "current")
        LOG_WARNING("Shot '%s' not found.", name.c_str());
    return m_CurrentShot;
}

// Makes the shot the current one and applies it. Without a backdrop only m_CurrentShot changes.
void cl_Camera::SetShot(const st_Shot& shot)
{
    // A copy: a backdrop switch below may change the current shot.
    const st_Shot applied = shot;
    m_CurrentShot = applied;
    if (cl_Scene* scene = CurrentScene())
        scene->ActivateBackdrop(applied.backdrop);
    // Fetched after the switch, so that the values go to the backdrop now shown and not to the one
    // just left.
    cl_Backdrop* backdrop = CurrentBackdrop();
    if (!backdrop)
        return;
    backdrop->SetZoom(applied.zoom);
    backdrop->LookAt(applied.lookAt);
    // Degrees become radians: 90 * PI / 180 is about 1.571.
    backdrop->SetRotation(Ogre::Radian(applied.rotation * Ogre::Math::PI / 180.0f));
}

// A generator wins over a fixed shot of the same name, and Update then follows it; any other name
// ends the following. An unknown name is still kept in m_ShotName, but the view stays as it was.
void cl_Camera::Activate(const std::string& name)
{
    if (HasShotGenerator(name)) {
        m_GeneratorName = name;
        m_ShotName.clear();
        m_Following = true;
    } else {
        m_GeneratorName.clear();
        m_Following = false;
        m_ShotName = name;
    }
    if (HasShot(name))
        SetShot(name);
}

// Tries an "avatar" shot and then a "default" shot, with the backdrop's name appended unless that
// is "default" itself. For a backdrop "cellar" these are "avatar_cellar" and "default_cellar".
void cl_Camera::ActivateDefaultShot(const std::string& backdropName)
{
    const bool plain = backdropName == "default";
    std::string candidate = plain ? "avatar" : "avatar_" + backdropName;
    if (!HasShot(candidate)) {
        candidate = plain ? "default" : "default_" + backdropName;
        if (!HasShot(candidate)) {
            candidate.clear();
            for (const auto& entry : m_Shots) {
                // The last resort is the first shot found that belongs to this backdrop and whose
                // suffix fits the format of the view. If there is none, nothing is activated.
                if (entry.second.backdrop == backdropName && EndsWithW(entry.first) == m_Widescreen) {
                    candidate = entry.first;
                    break;
                }
            }
            if (candidate.empty())
                return;
        }
    }
    Activate(candidate);
}

// Blends from a (factor 0) to b (factor 1), with a separate factor for each part: zooms 1.0 and
// 2.0 at 0.25 give 1.25. Rotations are blended as plain degrees, so 10 and 50 at 0.5 give 30.
// Factors are not clamped.
st_Shot cl_Camera::GetMixedShot(const st_Shot& a, const st_Shot& b, float lookAtFactor, float zoomFactor,
                                float rotationFactor)
{
    st_Shot mixed;
    mixed.lookAt = a.lookAt + (b.lookAt - a.lookAt) * lookAtFactor;
    mixed.zoom = a.zoom + (b.zoom - a.zoom) * zoomFactor;
    mixed.rotation = a.rotation + (b.rotation - a.rotation) * rotationFactor;
    // Neither shot's backdrop name is carried over into the blend.
    mixed.backdrop = "current";
    return mixed;
}

// The angle is in radians from 0 to PI, seen from the backdrop's eye, or from the origin if there
// is no backdrop.
float cl_Camera::GetAngleBetweenShots(const st_Shot& a, const st_Shot& b) const
{
    cl_Backdrop* backdrop = CurrentBackdrop();
    const Ogre::Vector3 eye = backdrop ? backdrop->GetCameraPosition() : Ogre::Vector3::ZERO;
    const Ogre::Vector3 da = a.lookAt - eye;
    const Ogre::Vector3 db = b.lookAt - eye;
    // A shot that looks at the eye point itself has no direction to measure from.
    if (da.isZeroLength() || db.isZeroLength())
        return 0.0f;
    return da.angleBetween(db).valueRadians();
}

Ogre::Vector2 cl_Camera::GetPixel(const Ogre::Vector3& point) const
{
    cl_Backdrop* backdrop = CurrentBackdrop();
    return backdrop ? backdrop->GetPixelCoords(point) : Ogre::Vector2::ZERO;
}

// Without a backdrop the point comes back unchanged. The second parameter has no influence.
Ogre::Vector3 cl_Camera::GetPositionOnBackdrop(const Ogre::Vector3& point, const std::string&) const
{
    cl_Backdrop* backdrop = CurrentBackdrop();
    if (!backdrop)
        return point;
    // Seen from the backdrop's eye: the point's image on the picture.
    const Ogre::Vector3 eye = backdrop->GetCameraPosition();
    return backdrop->GetBackdropIntersection(Ogre::Ray(eye, point - eye));
}

void cl_Camera::AddThings(TiXmlElement* element) const
{
    if (!element)
        return;
    for (const auto& entry : m_Shots) {
        // Wide variants are left out: a lookup by the plain name picks them on a widescreen view
        // anyway.
        if (EndsWithW(entry.first))
            continue;
        TiXmlElement thing("thing");
        thing.SetAttribute("name", entry.first);
        thing.SetAttribute("type", "shot");
        // TinyXML inserts a copy, so the local element may go out of scope.
        element->InsertEndChild(thing);
    }
    for (const auto& entry : m_Generators) {
        TiXmlElement thing("thing");
        thing.SetAttribute("name", entry.first);
        thing.SetAttribute("type", "shotactivator");
        element->InsertEndChild(thing);
    }
}

// Writes one of two attributes, depending on whether the camera follows; ReadCameraElement tells
// the cases apart by which one is present and looks for "ShotActivator" first.
void cl_Camera::WriteCameraElement(TiXmlElement* camera) const
{
    if (!camera)
        return;
    if (m_Following)
        camera->SetAttribute("ShotActivator", m_GeneratorName);
    else
        camera->SetAttribute("shot", m_ShotName);
}

void cl_Camera::ReadCameraElement(const TiXmlElement* camera)
{
    if (!camera)
        return;
    if (const char* generator = camera->Attribute("ShotActivator"))
        ActivateAfterLoad(generator);
    else if (const char* shot = camera->Attribute("shot"))
        ActivateAfterLoad(shot);
}

// Asks the generator again on each tick, so the view moves with whatever it computes. If the name
// leads to no generator, the last shot stays.
void cl_Camera::Update(float)
{
    if (m_Following && HasShotGenerator(m_GeneratorName))
        SetShot(GetShotGenerator(m_GeneratorName)->GetShot());
}

// ---- Receiver "camera" ----

bool cl_Camera::Suspend(cl_Camera& camera, cl_CommandArgs&)
{
    // Only the flag changes. m_GeneratorName is kept, so Resume goes on with the same generator.
    camera.m_Following = false;
    return true;
}

bool cl_Camera::Resume(cl_Camera& camera, cl_CommandArgs&)
{
    camera.m_Following = true;
    return true;
}

bool cl_Camera::ActivateShot(cl_Camera& camera, cl_CommandArgs& args)
{
    if (args.Count() != 1) {
        LOG_WARNING("Camera command 'ActivateShot' takes one shot name, not %i arguments.", args.Count());
        return false;
    }
    camera.Activate(args.Str(0));
    return true;
}

// Hangs the camera's node under the named scene node, or back under the root if the name is empty.
// Attaching ends the following of a generator, detaching turns it on again.
bool cl_Camera::AttachTo(cl_Camera& camera, cl_CommandArgs& args)
{
    if (args.Count() != 1) {
        LOG_WARNING("Camera command 'AttachTo' takes one scene node name, not %i arguments.", args.Count());
        return false;
    }
    Ogre::Camera* ogreCamera = camera.m_Camera;
    if (!ogreCamera) {
        LOG_ERROR("The camera cannot be attached before it is initialised.");
        return false;
    }
    // The camera keeps a node of its own, which the backdrops place relative to its parent: an
    // attachment moves that node under the named one, and the named node itself stays put.
    Ogre::SceneManager* ownScene = ogreCamera->getSceneManager();
    Ogre::SceneNode* own = ogreCamera->getParentSceneNode();
    const std::string name = args.Str(0);
    if (name.empty()) {
        if (own && ownScene && own->getParent() != ownScene->getRootSceneNode()) {
            if (Ogre::Node* parent = own->getParent())
                parent->removeChild(own);
            ownScene->getRootSceneNode()->addChild(own);
        }
        camera.m_Following = true;
        return true;
    }
    // In the camera's own scene graph: a node of another one could not carry it.
    Ogre::SceneManager* scene = ownScene;
    if (!scene || !scene->hasSceneNode(name)) {
        LOG_ERROR("The camera cannot be attached to the scene node '%s': there is no such node.", name.c_str());
        return false;
    }
    Ogre::SceneNode* target = scene->getSceneNode(name);
    // Walks from the target up to the root. Meeting the camera's node on the way means that the
    // target is this node or lies below it, and attaching would close a loop in the scene graph.
    for (Ogre::Node* node = target; node && own; node = node->getParent())
        if (node == own) {
            LOG_ERROR("The camera cannot be attached to the scene node '%s': it hangs from the camera.", name.c_str());
            return false;
        }
    camera.m_Following = false;
    // A camera without a node gets a new one below the target.
    if (!own) {
        target->createChildSceneNode()->attachObject(ogreCamera);
        return true;
    }
    // OGRE refuses a child that still has a parent, so the node is taken off the old one first.
    if (Ogre::Node* parent = own->getParent())
        parent->removeChild(own);
    target->addChild(own);
    return true;
}

// Ties each command name to a static handler, which receives the camera as a reference because it
// has no object of its own.
const st_CommandRow<cl_Camera> cl_Camera::s_Rows[] = {
    {"Suspend", cl_Camera::Suspend},
    {"Resume", cl_Camera::Resume},
    {"ActivateShot", cl_Camera::ActivateShot},
    {"AttachTo", cl_Camera::AttachTo},
};
const cl_CommandTable<cl_Camera> cl_Camera::s_Commands("camera", cl_Camera::s_Rows, OTHERCMD_IGNORED);

bool cl_Camera::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
