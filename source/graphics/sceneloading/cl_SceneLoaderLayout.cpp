// The exported 3D layout of a scene description ("osmdata"): nodes, cameras, entities, lights,
// helpers, ambient light, shadow-texture settings and fog.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreKeyFrame.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/sceneloading/SceneLayoutNames.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneLoader.h"
#include "graphics/navmesh/cl_Navmesh.h"

namespace {

const char* const kClickObjectMaterial = "clickObjectMat";
const char* const kClickMeshMaterial = "clickMeshMat";
const char* const kReceiverMaterial = "Ruvo/DepthShadowmap/Receiver";
const char* const kReceiverMaterialEx = "Ruvo/DepthShadowMapEx/Receiver";
// OGRE draws queue groups in ascending order and entities start in its main queue, 50, so
// receivers in 80 come after ordinary entities. A "renderqueue" property can still move a single
// receiver, because properties are applied last.
const Ogre::uint8 kShadowReceiverQueue = 80;
// Stands in for a "renderqueue" value that holds no integer; it equals OGRE's main queue, where an
// entity starts anyway.
const int kUnreadableRenderQueue = 50;

// A missing element, a missing attribute and an empty attribute all come back as an empty string.
// Callers that must tell them apart ask the element directly, as loadEntities does for "name".
std::string Attr(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

// The lambda takes unsigned char because tolower is undefined for negative values, which plain
// char can hold for non-ASCII bytes.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool IsFinite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// True when node lies on the way from descendant up to the root (or is it).
bool IsAncestorOrSelf(const Ogre::Node* node, const Ogre::Node* descendant)
{
    // The walk starts at descendant itself, so a node counts as its own ancestor; a null
    // descendant gives false.
    for (const Ogre::Node* up = descendant; up; up = up->getParent())
        if (up == node)
            return true;
    return false;
}

Ogre::SceneNode* FindNode(Ogre::SceneManager* sceneManager, const std::string& name)
{
    // getSceneNode throws on unknown names.
    return sceneManager->hasSceneNode(name) ? sceneManager->getSceneNode(name) : nullptr;
}

// Reads the leading integer of text the way sscanf's %d does, saturated to int.
bool ParseLeadingInt(const char* text, int& value)
{
    if (!text)
        return false;
    // strtol skips leading blanks and stops at the first character that isn't a digit: "12abc"
    // gives 12. With "abc" end stays at text, and the function fails with value untouched.
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    // Both tests are needed because the width of long differs by platform. "3000000000" fits a
    // 64-bit long and is caught by INT_MAX, while a 32-bit long reports it through ERANGE; either
    // way the result is INT_MAX. Its negative counterpart ends at INT_MIN.
    if (errno == ERANGE || parsed > INT_MAX || parsed < INT_MIN)
        value = parsed < 0 ? INT_MIN : INT_MAX;
    else
        value = static_cast<int>(parsed);
    return true;
}

}  // namespace

// ---- Values ----

std::string cl_SceneLoader::Where(const TiXmlElement* element) const
{
    // Builds the location prefix for log messages. Inside an include the source is that file's
    // "src"; otherwise it is the scene description, with its "assetref" when there is one.
    std::string where = "'" + m_LayoutSource + "'";
    if (m_LayoutSource.empty()) {
        const TiXmlElement* description = m_Scene ? m_Scene->GetSceneDescription() : nullptr;
        const char* id = description ? description->Attribute("assetref") : nullptr;
        where = id ? std::string("scene description '") + id + "'" : std::string("scene description");
    }
    // Without an element only the source is named, so callers may pass null.
    if (!element)
        return where;
    where += ": <" + element->ValueStr();
    if (const char* name = element->Attribute("name"))
        where += std::string(" name='") + name + "'";
    where += ">";
    // TinyXML counts rows from 1; 0 means that the position isn't known.
    if (element->Row() > 0)
        where += string_format(" (row %i)", element->Row());
    return where;
}

// An absent attribute gives the fallback silently, since most attributes are optional. One that is
// present but unreadable gives the fallback with a warning, so a bad number doesn't stop the load.
float cl_SceneLoader::ReadReal(TiXmlElement* element, const char* attribute, float fallback)
{
    const char* text = element ? element->Attribute(attribute) : nullptr;
    if (!text)
        return fallback;
    float value = fallback;
    if (!ParseFiniteFloat(text, value)) {
        LOG_WARNING("%s: attribute '%s' is not a finite number ('%s'); %g is used.", Where(element).c_str(),
                    attribute, text, double(fallback));
        return fallback;
    }
    return value;
}

// Works like ReadReal but only needs a leading integer, so "12px" reads as 12 without a warning,
// and numbers too large for int are silently saturated by ParseLeadingInt. Callers must limit the
// range themselves.
int cl_SceneLoader::ReadInt(TiXmlElement* element, const char* attribute, int fallback)
{
    const char* text = element ? element->Attribute(attribute) : nullptr;
    if (!text)
        return fallback;
    int value = fallback;
    if (!ParseLeadingInt(text, value)) {
        LOG_WARNING("%s: attribute '%s' is not an integer ('%s'); %i is used.", Where(element).c_str(), attribute,
                    text, fallback);
        return fallback;
    }
    return value;
}

// Each missing axis reads as 0. This holds for scales too, so a scale element has to give all
// three axes to keep the node's extent.
Ogre::Vector3 cl_SceneLoader::createVector(TiXmlElement* element)
{
    return Ogre::Vector3(ReadReal(element, "x", 0.0f), ReadReal(element, "y", 0.0f), ReadReal(element, "z", 0.0f));
}

// The four parts needn't have unit length; they are returned as read. A missing part counts as 0,
// w included, so an element without any of them has norm 0 and becomes the identity.
Ogre::Quaternion cl_SceneLoader::createQuaternion(TiXmlElement* element)
{
    const Ogre::Quaternion rotation(ReadReal(element, "w", 0.0f), ReadReal(element, "x", 0.0f),
                                    ReadReal(element, "y", 0.0f), ReadReal(element, "z", 0.0f));
    // OGRE normalises orientations: a zero (or overflowing) quaternion would become NaN.
    const float norm = rotation.Norm();
    // Written as a negated comparison so that NaN is caught as well. Parts around 1e30 are finite
    // themselves, but their squares overflow a float, and the isfinite test rejects the result.
    if (!(norm > 0.0f) || !std::isfinite(norm)) {
        LOG_WARNING("%s: the rotation is not a usable quaternion; no rotation is used.", Where(element).c_str());
        return Ogre::Quaternion::IDENTITY;
    }
    return rotation;
}

// Missing colour channels read as 0, while a missing alpha reads as 1, so a plain r, g, b colour
// is opaque.
Ogre::ColourValue cl_SceneLoader::createColour(TiXmlElement* element)
{
    return Ogre::ColourValue(ReadReal(element, "r", 0.0f), ReadReal(element, "g", 0.0f), ReadReal(element, "b", 0.0f),
                             ReadReal(element, "a", 1.0f));
}

// ---- "osmdata" ----

void cl_SceneLoader::loadOSMData(TiXmlElement* element, Ogre::SceneNode* parent)
{
    if (!element || !parent)
        return;
    // The loaders called below use m_Scene and its scene manager without checking them again, so
    // this test has to come first.
    Ogre::SceneManager* sceneManager = m_Scene ? m_Scene->GetOgreSceneManager() : nullptr;
    if (!sceneManager) {
        LOG_ERROR("The layout of %s can't be read: no scene is being loaded.", Where(element).c_str());
        return;
    }
    // Includes come first so that the including document has the last word: its ambient light,
    // shadow settings and fog replace those of an include, and its nodes find included ones of the
    // same name and update them.
    loadIncludes(element, parent);
    // Cameras take no parent because they make no scene nodes; their values go to the backdrops.
    loadCamera(element->FirstChildElement("cameras"));
    // Entities are read before helpers, since click entities may register a helper of their own,
    // which an entry under "helpers" can then replace.
    loadEntities(element->FirstChildElement("entities"), parent);
    loadLights(element->FirstChildElement("lights"), parent);
    loadHelpers(element->FirstChildElement("helpers"), parent);
    if (TiXmlElement* ambient = element->FirstChildElement("lightColor"))
        sceneManager->setAmbientLight(createColour(ambient));
    loadShadowTechnique(element->FirstChildElement("shadowTechnique"));
    loadFog(element->FirstChildElement("fogMode"));
}

void cl_SceneLoader::loadIncludes(TiXmlElement* element, Ogre::SceneNode* parent)
{
    // Each included document is read by loadOSMData under the same parent, so includes can nest
    // and their nodes land in the same scene graph.
    for (TiXmlElement* include = element->FirstChildElement("include"); include;
         include = include->NextSiblingElement("include")) {
        const char* src = include->Attribute("src");
        if (!src)
            continue;
        // m_OpenIncludes holds the chain of includes being read at this moment. If a includes b
        // and b includes a again, the list is a, b when the second a turns up, and it is refused.
        // The same file included twice side by side is read twice, because its entry is popped in
        // between. Paths are compared as written.
        if (std::find(m_OpenIncludes.begin(), m_OpenIncludes.end(), src) != m_OpenIncludes.end()) {
            LOG_ERROR("%s: the include '%s' leads back into itself and is not read.", Where(include).c_str(), src);
            continue;
        }
        // The document lives only for this pass of the loop, so nothing read from it may keep a
        // pointer to its elements or attribute texts.
        TiXmlDocument document;
        // LoadXmlDoc logs why a file can't be read.
        if (!LoadXmlDoc(document, src) || !document.RootElement()) {
            LOG_ERROR("%s: the include '%s' can't be read.", Where(include).c_str(), src);
            continue;
        }
        // Where() names m_LayoutSource in its messages, so the outer name is put back after the
        // nested read; later messages would otherwise blame the included file.
        const std::string outerSource = m_LayoutSource;
        m_OpenIncludes.push_back(src);
        m_LayoutSource = src;
        loadOSMData(document.RootElement(), parent);
        m_LayoutSource = outerSource;
        m_OpenIncludes.pop_back();
    }
}

// ---- Scene nodes ----

Ogre::SceneNode* cl_SceneLoader::createNode(TiXmlElement* element, Ogre::SceneNode* defaultParent,
                                            const std::string& prefix, const std::string& nameOverride)
{
    // Finds or makes the node for an element and applies its transform. A null result means that
    // there is no node, so callers test it before attaching anything.
    if (!element || !defaultParent || !m_Scene || !m_Scene->GetOgreSceneManager())
        return nullptr;
    // nameOverride wins over the element's own "name", and the prefix goes in front of either:
    // prefix "positions_" with name "chair" gives "positions_chair".
    std::string name;
    if (!nameOverride.empty())
        name = prefix + nameOverride;
    else if (const char* own = element->Attribute("name"))
        name = prefix + own;
    if (name.empty()) {
        // Unnamed nodes could never be found again.
        LOG_WARNING("%s: a node without a name is not made.", Where(element).c_str());
        return nullptr;
    }
    Ogre::SceneManager* sceneManager = m_Scene->GetOgreSceneManager();

    Ogre::SceneNode* node = nullptr;
    const std::string parentName = Attr(element, "parent");
    if (!parentName.empty()) {
        // A parent that doesn't exist yet is made under defaultParent as a placeholder. Children
        // may therefore come before their parent in the document; an element read later under that
        // node name finds the placeholder and gives it its transform.
        Ogre::SceneNode* parent = FindNode(sceneManager, parentName);
        if (!parent)
            parent = defaultParent->createChildSceneNode(parentName);
        // Looked up after the parent: a node named like its own parent is that parent.
        node = FindNode(sceneManager, name);
        if (!node) {
            node = parent->createChildSceneNode(name);
        } else if (IsAncestorOrSelf(node, parent)) {
            // A node under itself would make a loop in the scene graph.
            LOG_ERROR("%s: node '%s' can't be put under '%s', which lies below it; it stays where it is.",
                      Where(element).c_str(), name.c_str(), parentName.c_str());
        } else if (node->getParent() != parent) {
            // OGRE doesn't accept a child that still has a parent, so the node is taken off its
            // old one first. A detached node has none, hence the test.
            if (Ogre::Node* old = node->getParent())
                old->removeChild(node);
            parent->addChild(node);
        }
    } else {
        // Without a "parent" attribute an existing node stays where it hangs; defaultParent is
        // used only for new nodes.
        node = FindNode(sceneManager, name);
        if (!node)
            node = defaultParent->createChildSceneNode(name);
    }

    // Only the parts present in the element are set. A second element for the same node can change
    // its position and leave rotation and scale as they were.
    if (TiXmlElement* position = element->FirstChildElement("position"))
        node->setPosition(createVector(position));
    if (TiXmlElement* rotation = element->FirstChildElement("rotation"))
        node->setOrientation(createQuaternion(rotation));
    if (TiXmlElement* scale = element->FirstChildElement("scale"))
        node->setScale(createVector(scale));
    if (TiXmlElement* animations = element->FirstChildElement("animations"))
        createNodeAnimations(animations, node);
    return node;
}

void cl_SceneLoader::createNodeAnimations(TiXmlElement* animations, Ogre::SceneNode* node)
{
    Ogre::SceneManager* sceneManager = m_Scene->GetOgreSceneManager();
    // Every child element counts as an animation, whatever its tag.
    for (TiXmlElement* element = animations->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const std::string name = Attr(element, "name");
        if (name.empty()) {
            LOG_WARNING("%s: a node animation without a name is skipped.", Where(element).c_str());
            continue;
        }
        Ogre::Animation* animation = nullptr;
        // Several nodes may name the same animation; they then share one OGRE animation with a
        // track for each. Its length comes from the element that made it, and a "length" on later
        // ones isn't read.
        if (sceneManager->hasAnimation(name)) {
            animation = sceneManager->getAnimation(name);
        } else {
            animation = sceneManager->createAnimation(name, ReadReal(element, "length", 0.0f));
            animation->setInterpolationMode(Ogre::Animation::IM_LINEAR);
        }
        // Track handles must be unique within an animation. With two tracks the search starts at 3
        // and moves on until a handle is free.
        unsigned short handle = static_cast<unsigned short>(animation->getNumNodeTracks() + 1);
        while (animation->hasNodeTrack(handle))
            ++handle;
        Ogre::NodeAnimationTrack* track = animation->createNodeTrack(handle, node);
        for (TiXmlElement* key = element->FirstChildElement(); key; key = key->NextSiblingElement()) {
            // Parts missing from a key keep OGRE's key frame defaults: no translation, no rotation
            // and scale 1.
            Ogre::TransformKeyFrame* frame = track->createNodeKeyFrame(ReadReal(key, "time", 0.0f));
            if (TiXmlElement* position = key->FirstChildElement("position"))
                frame->setTranslate(createVector(position));
            if (TiXmlElement* rotation = key->FirstChildElement("rotation"))
                frame->setRotation(createQuaternion(rotation));
            if (TiXmlElement* scale = key->FirstChildElement("scale"))
                frame->setScale(createVector(scale));
        }
    }
}

// ---- Cameras ----

void cl_SceneLoader::loadCamera(TiXmlElement* element)
{
    if (!element)
        return;
    for (TiXmlElement* camera = element->FirstChildElement("camera"); camera;
         camera = camera->NextSiblingElement("camera")) {
        const std::string name = Attr(camera, "name");
        TiXmlElement* positionElement = camera->FirstChildElement("position");
        TiXmlElement* rotationElement = camera->FirstChildElement("rotation");
        const Ogre::Vector3 position = positionElement ? createVector(positionElement) : Ogre::Vector3::ZERO;
        const Ogre::Quaternion rotation =
            rotationElement ? createQuaternion(rotationElement) : Ogre::Quaternion::IDENTITY;
        // Without a "tilting" element the axes are the camera's negated X, Z and Y. For the
        // identity rotation they are (-1,0,0), (0,0,-1) and (0,-1,0). Swapping Y and Z alone would
        // give a mirrored set; the three minus signs turn it back into a right-handed one, which a
        // quaternion can express.
        Ogre::Quaternion tilting;
        if (TiXmlElement* tiltingElement = camera->FirstChildElement("tilting"))
            tilting = createQuaternion(tiltingElement);
        else
            tilting.FromAxes(-(rotation * Ogre::Vector3::UNIT_X), -(rotation * Ogre::Vector3::UNIT_Z),
                             -(rotation * Ogre::Vector3::UNIT_Y));
        const float fov = ReadReal(camera, "FOV", 0.0f);
        // The default target lies 100 units along the camera's local -Y: from the origin without
        // rotation it is (0,-100,0). A "target" element without a "position" keeps this default.
        Ogre::Vector3 target = position + rotation * Ogre::Vector3(0.0f, -100.0f, 0.0f);
        if (TiXmlElement* targetElement = camera->FirstChildElement("target"))
            if (TiXmlElement* targetPosition = targetElement->FirstChildElement("position"))
                target = createVector(targetPosition);

        // Only cameras that a backdrop refers to matter; the others are passed over before their
        // values are checked.
        const std::vector<cl_Backdrop*> backdrops = m_Scene->GetBackdropsByCamera(name);
        if (backdrops.empty())
            continue;
        // The backdrop's picture lies ten target distances out; values that overflow there would
        // reach OGRE as NaN.
        const Ogre::Vector3 centre = position + 10.0f * (target - position);
        // With the default target the centre is 1000 units away. Finite input can still overflow
        // here: a target coordinate of 1e38 times ten exceeds the float range.
        const float distance = (centre - position).length();
        if (!IsFinite(target) || !IsFinite(centre) || !std::isfinite(distance) ||
            !std::isfinite(cl_Backdrop::PictureScale(fov, true, distance, 1.0f)) ||
            !std::isfinite(cl_Backdrop::PictureScale(fov, false, distance, 1.0f))) {
            LOG_ERROR("%s: the camera's position, target or field of view is out of range; its backdrops keep their "
                      "camera.",
                      Where(camera).c_str());
            continue;
        }
        // Several backdrops may use one camera, and all of them get the same values.
        for (cl_Backdrop* backdrop : backdrops)
            backdrop->SetBackgroundCam(m_Scene->GetCamera(), position, target, rotation, tilting, fov);
    }
}

// ---- Entities ----

void cl_SceneLoader::loadEntities(TiXmlElement* element, Ogre::SceneNode* parent)
{
    if (!element)
        return;
    // Tags aren't looked at; what an entry becomes is decided by its name in loadEntity.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!child->Attribute("name")) {
            LOG_WARNING("%s: an entity without a name is skipped.", Where(child).c_str());
            continue;
        }
        // Caught per entry, so that one missing mesh doesn't cost the scene its remaining
        // entities.
        try {
            loadEntity(child, parent);
        } catch (const Ogre::Exception& e) {
            // Ogre::Exception derives from std::exception, so this handler has to stand before the
            // general one to be reached.
            LOG_ERROR("%s: the entity is skipped: %s", Where(child).c_str(), e.getDescription().c_str());
        } catch (const std::exception& e) {
            LOG_ERROR("%s: the entity is skipped: %s", Where(child).c_str(), e.what());
        }
    }
}

void cl_SceneLoader::loadEntity(TiXmlElement* element, Ogre::SceneNode* parent)
{
    Ogre::SceneManager* sceneManager = m_Scene->GetOgreSceneManager();
    const std::string name = Attr(element, "name");
    const std::string filename = Attr(element, "filename");
    // The name without its first three characters: "co_door" gives "door". Names of three
    // characters or fewer give an empty string.
    const std::string rest = name.size() > 3 ? name.substr(3) : std::string();
    const en_LayoutEntityKind kind = GetLayoutEntityKind(name);
    Ogre::Entity* entity = nullptr;

    switch (kind) {
    case LAYOUT_EXAMINE_MESH:
    case LAYOUT_NAVMESH: {
        TiXmlElement* position = element->FirstChildElement("position");
        TiXmlElement* rotation = element->FirstChildElement("rotation");
        TiXmlElement* scale = element->FirstChildElement("scale");
        // The navmesh calls take all three values at once and no node is made here that could
        // supply defaults, so an incomplete entry is dropped.
        if (!position || !rotation || !scale) {
            LOG_WARNING("%s: skipped, it needs position, rotation and scale.", Where(element).c_str());
            return;
        }
        if (kind == LAYOUT_NAVMESH) {
            m_Scene->AddNavmesh(filename, createVector(position), createQuaternion(rotation), createVector(scale));
            return;
        }
        // Examine meshes are added to the scene's current navmesh, so there has to be one by the
        // time this entry is read.
        cl_Navmesh* navmesh = m_Scene->GetNavmesh();
        if (!navmesh) {
            LOG_WARNING("%s: skipped, the scene has no current navmesh to examine.", Where(element).c_str());
            return;
        }
        navmesh->AddExamineMesh(filename, rest, createVector(position), createQuaternion(rotation),
                                createVector(scale));
        return;
    }
    case LAYOUT_CLICK_OBJECT:
    case LAYOUT_CLICK_MESH: {
        entity = sceneManager->createEntity(name, filename);
        entity->setCastShadows(false);
        entity->setVisible(false);
        // For "co_door" the entity's node is "co_positions_door" and the helper's node is
        // "positions_door". Both take their transform from the same element.
        Ogre::SceneNode* node = createNode(element, parent, "", "co_positions_" + rest);
        const std::string helper = "positions_" + rest;
        // A helper already registered under this name is kept, and its node isn't touched.
        if (!m_Scene->GetHelper(helper))
            if (Ogre::SceneNode* helperNode = createNode(element, parent, "", helper))
                m_Scene->AddHelper(helper, helperNode);
        m_Scene->AddLayoutEntity(entity);
        // Each kind has a query bit of its own: 1 for click objects, 4 for click meshes, 8 for
        // visible entities. A query with mask 5 finds both click kinds but no visible entity.
        // Shadow receivers have 0 and match no mask.
        entity->setQueryFlags(kind == LAYOUT_CLICK_OBJECT ? 1 : 4);
        entity->setMaterialName(kind == LAYOUT_CLICK_OBJECT ? kClickObjectMaterial : kClickMeshMaterial);
        // Only click meshes are attached to the node; a click object's entity is left unattached
        // here, though its nodes are made.
        if (kind == LAYOUT_CLICK_MESH && node)
            node->attachObject(entity);
        break;
    }
    case LAYOUT_VISIBLE_ENTITY: {
        // Checked before anything is made, so an entity dropped for quality loads no mesh and
        // leaves no node.
        if (!CheckQualityReq(name))
            return;
        entity = sceneManager->createEntity(name, filename);
        // OGRE lets a light affect an object only if their light masks share a bit, so this value
        // has to fit the masks that loadLight gives out.
        entity->setLightMask(kVisibleEntityLightMask);
        entity->setCastShadows(false);
        entity->setQueryFlags(8);
        m_Scene->AddLayoutEntity(entity);
        if (Ogre::SceneNode* node = createNode(element, parent, "positions_", ""))
            node->attachObject(entity);
        break;
    }
    case LAYOUT_SHADOW_RECEIVER:
    case LAYOUT_SHADOW_RECEIVER_EX: {
        // Set before the entity is made, so the flag stands even if creating the entity throws.
        if (kind == LAYOUT_SHADOW_RECEIVER_EX)
            m_DepthShadowTechniqueEx = true;
        entity = sceneManager->createEntity(name, filename);
        entity->setQueryFlags(0);
        if (kind == LAYOUT_SHADOW_RECEIVER)
            entity->setMaterialName(kReceiverMaterial);
        else
            setExtendedReceiverMaterial(element, entity);
        entity->setRenderQueueGroup(kShadowReceiverQueue);
        entity->setCastShadows(false);
        entity->setLightMask(kShadowLightMask);
        m_Scene->AddLayoutEntity(entity);
        if (Ogre::SceneNode* node = createNode(element, parent, "", ""))
            node->attachObject(entity);
        break;
    }
    case LAYOUT_PLAIN_NODE:
        // Makes the node alone. With no entity, any "properties" of the element are not read.
        createNode(element, parent, "positions_", "");
        return;
    }
    if (entity)
        applyEntityProperties(element, entity);
}

void cl_SceneLoader::setExtendedReceiverMaterial(TiXmlElement* element, Ogre::Entity* entity)
{
    // The entity's own picture: texture unit 0 of its first material's first pass.
    std::string texture;
    // The picture has to be read before the material is replaced at the end, as the entity's own
    // material is the only source for it.
    if (entity->getNumSubEntities() > 0) {
        const Ogre::MaterialPtr& own = entity->getSubEntity(0)->getMaterial();
        Ogre::Technique* technique = own && own->getNumTechniques() > 0 ? own->getTechnique(0) : nullptr;
        Ogre::Pass* pass = technique && technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
        if (pass && pass->getNumTextureUnitStates() > 0)
            texture = pass->getTextureUnitState(0)->getTextureName();
    }
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr receiver = materials.getByName(kReceiverMaterialEx);
    if (!receiver) {
        LOG_ERROR("%s: the receiver material '%s' does not exist.", Where(element).c_str(), kReceiverMaterialEx);
        entity->setMaterialName(kReceiverMaterialEx);
        return;
    }
    // Each receiver gets a copy of its own: with one shared material the last receiver read would
    // put its picture on all of them.
    const std::string copyName = std::string(kReceiverMaterialEx) + "/" + entity->getName();
    // A copy may still exist from an earlier load with the same entity name. It is reused, because
    // cloning to a name already taken would throw; its picture is then set anew below.
    Ogre::MaterialPtr copy = materials.getByName(copyName, receiver->getGroup());
    if (!copy)
        copy = receiver->clone(copyName);
    // The picture goes to index 1 in both cases, the second texture unit of the second pass, so at
    // least two of each must exist.
    Ogre::Technique* technique = copy->getNumTechniques() > 0 ? copy->getTechnique(0) : nullptr;
    Ogre::Pass* pass = technique && technique->getNumPasses() > 1 ? technique->getPass(1) : nullptr;
    if (!pass || pass->getNumTextureUnitStates() < 2)
        LOG_WARNING("%s: material '%s' has no texture unit 1 in pass 1 for the receiver's picture.",
                    Where(element).c_str(), kReceiverMaterialEx);
    else if (texture.empty())
        LOG_WARNING("%s: the receiver's own material has no picture to show.", Where(element).c_str());
    else if (Ogre::TextureManager::getSingletonPtr())
        pass->getTextureUnitState(1)->setTextureName(texture, Ogre::TEX_TYPE_2D);
    // The copy is set even when no picture could be placed; it then shows whatever texture the
    // copy already has.
    entity->setMaterial(copy);
}

void cl_SceneLoader::applyEntityProperties(TiXmlElement* element, Ogre::Entity* entity)
{
    TiXmlElement* properties = element->FirstChildElement("properties");
    if (!properties)
        return;
    // Properties are applied in document order, so the last valid "renderqueue" wins.
    for (TiXmlElement* property = properties->FirstChildElement("property"); property;
         property = property->NextSiblingElement("property")) {
        const char* text = property->Attribute("renderqueue");
        if (!text)
            continue;
        int value = kUnreadableRenderQueue;
        if (!ParseLeadingInt(text, value)) {
            LOG_WARNING("%s: render queue '%s' is not an integer; %i is used.", Where(property).c_str(), text,
                        kUnreadableRenderQueue);
            value = kUnreadableRenderQueue;
        }
        // Only the low eight bits count, as for OGRE's 8-bit queue id: 300 becomes 44. A value of
        // -1 becomes 255 and is refused below.
        const int queue = value & 0xff;
        // OGRE has no render queue groups above its overlay queue.
        if (queue > Ogre::RENDER_QUEUE_MAX) {
            LOG_ERROR("%s: render queue %i (from '%s') lies above %i; the entity keeps queue %i.",
                      Where(property).c_str(), queue, text, int(Ogre::RENDER_QUEUE_MAX),
                      int(entity->getRenderQueueGroup()));
            // The queue kept may be the one set by loadEntity, such as 80 for a shadow receiver,
            // or one from an earlier property.
            continue;
        }
        entity->setRenderQueueGroup(static_cast<Ogre::uint8>(queue));
    }
}

// ---- Lights ----

void cl_SceneLoader::loadLights(TiXmlElement* element, Ogre::SceneNode* parent)
{
    if (!element)
        return;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!child->Attribute("name")) {
            LOG_WARNING("%s: a light without a name is skipped.", Where(child).c_str());
            continue;
        }
        try {
            loadLight(child, parent);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("%s: the light is skipped: %s", Where(child).c_str(), e.getDescription().c_str());
        } catch (const std::exception& e) {
            LOG_ERROR("%s: the light is skipped: %s", Where(child).c_str(), e.what());
        }
    }
}

void cl_SceneLoader::loadLight(TiXmlElement* element, Ogre::SceneNode* parent)
{
    const std::string name = Attr(element, "name");
    const en_LayoutLightKind kind = GetLayoutLightKind(name);
    // Raised before the quality check, so a shadow light that is dropped for quality still
    // switches its technique on.
    if (kind == LAYOUT_SHADOW_LIGHT)
        m_DepthShadowTechnique = true;
    else if (kind == LAYOUT_SHADOW_LIGHT_EX)
        m_DepthShadowTechniqueEx = true;
    const bool shadowLight = kind != LAYOUT_ORDINARY_LIGHT;
    // The bit is used up before the quality check: a dropped light keeps the others' masks stable.
    bool shared = false;
    const uint32_t mask = TakeLayoutLightMask(kind, m_NextLightBit, shared);
    if (!CheckLightQualityReq(element, shadowLight))
        return;
    if (shared)
        LOG_WARNING("%s: more than 31 ordinary lights; this one shares light bit 0x%08x with the 31st.",
                    Where(element).c_str(), unsigned(mask));

    Ogre::Light* light = m_Scene->GetOgreSceneManager()->createLight(name);
    // In the list at once, so that the unload takes it down whatever fails below.
    m_Scene->AddLight(light);
    light->setLightMask(mask);

    // Compared in lower case, so "Omni" and "omni" are the same. With an unknown type the light
    // keeps OGRE's default, a point light.
    const std::string type = Lower(Attr(element, "type"));
    if (type == "omni") {
        light->setType(Ogre::Light::LT_POINT);
    } else if (type == "spot") {
        // "hotspot" is the inner cone angle and "falloff" the outer one, both in degrees; 1.0
        // makes the light fade evenly between them.
        light->setType(Ogre::Light::LT_SPOTLIGHT);
        // OGRE's own light direction is already -Z.
        light->setSpotlightRange(Ogre::Degree(ReadReal(element, "hotspot", 0.0f)),
                                 Ogre::Degree(ReadReal(element, "falloff", 0.0f)), 1.0f);
    } else if (type == "directional") {
        light->setType(Ogre::Light::LT_DIRECTIONAL);
    }
    // Only "true", in any case, switches the light on. A missing "on" or a value such as "1"
    // leaves it hidden.
    light->setVisible(Lower(Attr(element, "on")) == "true");
    light->setCastShadows(shadowLight);
    // Without these elements the light keeps OGRE's colours, white diffuse and black specular.
    if (TiXmlElement* colour = element->FirstChildElement("color"))
        light->setDiffuseColour(createColour(colour));
    if (TiXmlElement* specular = element->FirstChildElement("specular"))
        light->setSpecularColour(createColour(specular));
    // Once the element is there, all four values replace OGRE's defaults, and each one missing
    // from it is set to 0.
    if (TiXmlElement* attenuation = element->FirstChildElement("attenuation"))
        light->setAttenuation(ReadReal(attenuation, "range", 0.0f), ReadReal(attenuation, "constant", 0.0f),
                              ReadReal(attenuation, "linear", 0.0f), ReadReal(attenuation, "quadratic", 0.0f));

    // The light gets its position and direction from this node. Unlike those of visible entities,
    // its name has no prefix.
    Ogre::SceneNode* node = createNode(element, parent, "", "");
    if (node)
        node->attachObject(light);
    // The target is a node of its own, made or found by name like the others. Tracking makes OGRE
    // turn the light's node so that its -Z faces the target, which overrides a rotation read from
    // the element.
    if (TiXmlElement* targetElement = element->FirstChildElement("target")) {
        Ogre::SceneNode* target = createNode(targetElement, parent, "", "");
        if (node && target && target != node)
            node->setAutoTracking(true, target, Ogre::Vector3::NEGATIVE_UNIT_Z, Ogre::Vector3::ZERO);
        else if (node && target)
            LOG_WARNING("%s: a light can't track its own node.", Where(targetElement).c_str());
    }
    // The texture name is stored as a std::string, so a reader has to cast the Any to exactly that
    // type. The copy is also needed because the attribute's text goes away with its document.
    if (TiXmlElement* cookie = element->FirstChildElement("cookie"))
        if (const char* texture = cookie->Attribute("texture"))
            light->getUserObjectBindings().setUserAny(Ogre::Any(std::string(texture)));
}

// ---- Helpers ----

void cl_SceneLoader::loadHelpers(TiXmlElement* element, Ogre::SceneNode* parent)
{
    if (!element)
        return;
    // Holds the last helper that was completed, so the error message below names the one before
    // the failure, not the failing one.
    std::string lastProcessed;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* name = child->Attribute("name");
        if (!name) {
            LOG_WARNING("%s: a helper without a name is skipped.", Where(child).c_str());
            continue;
        }
        try {
            Ogre::SceneNode* node = createNode(child, parent, "", "");
            if (!node)
                continue;
            // The turn has to follow createNode, which would otherwise overwrite it with the
            // element's rotation. In local space it goes about the node's own Y axis.
            if (IsTurnedLayoutHelper(name))
                node->yaw(Ogre::Degree(90.0f), Ogre::Node::TS_LOCAL);
            if (m_Scene->GetHelper(name))
                LOG_WARNING("Helper '%s' allready existed and was overridden!", name);
            // The scene keeps helpers by name, so a later entry takes the place of an earlier one,
            // including one that loadEntity registered for a click entity.
            m_Scene->AddHelper(name, node);
            lastProcessed = name;
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Loading Helpers failed. Last processed node was '%s'. Exception: '%s'", lastProcessed.c_str(),
                      e.getDescription().c_str());
        }
    }
}

// ---- Ambient settings ----

void cl_SceneLoader::loadShadowTechnique(TiXmlElement* element)
{
    // Without the element both members keep their values, for instance those set by an include.
    if (!element)
        return;
    // Below 0 means nothing; sizes and counts above the level's limits are cut.
    const int maxSize = m_QualityLevel <= 1 ? 1024 : 2048;
    // Level 0 allows no shadow textures, level 1 two and higher levels eight: a "tex_count" of 4
    // becomes 0, 2 or 4.
    const int maxCount = m_QualityLevel <= 0 ? 0 : (m_QualityLevel == 1 ? 2 : 8);
    // A "tex_size" of 4096 is cut to 1024 up to level 1 and to 2048 above it; -5 becomes 0. The
    // values are only stored here.
    m_ShadowTextureSize = std::clamp(ReadInt(element, "tex_size", 0), 0, maxSize);
    m_ShadowTextureCount = std::clamp(ReadInt(element, "tex_count", 0), 0, maxCount);
}

void cl_SceneLoader::loadFog(TiXmlElement* element)
{
    // Without a "fogMode" element the fog stays as it is, which may be what an include has set.
    if (!element)
        return;
    // The number is used directly as OGRE's fog mode: 0 none, 1 exponential, 2 squared
    // exponential, 3 linear. It has to be checked before the cast.
    int type = ReadInt(element, "type", 0);
    if (type < Ogre::FOG_NONE || type > Ogre::FOG_LINEAR) {
        LOG_ERROR("%s: fog type %i is unknown (0 to 3); no fog.", Where(element).c_str(), type);
        type = Ogre::FOG_NONE;
    }
    // No "color" element means white fog, while one without channels reads as black.
    TiXmlElement* colourElement = element->FirstChildElement("color");
    const Ogre::ColourValue colour = colourElement ? createColour(colourElement) : Ogre::ColourValue::White;
    // All values are passed on whatever the mode; OGRE uses the density for the exponential modes
    // and the start and end distances for the linear one.
    m_Scene->GetOgreSceneManager()->setFog(static_cast<Ogre::FogMode>(type), colour, ReadReal(element, "density", 0.0f),
                                           ReadReal(element, "linearStart", 0.0f),
                                           ReadReal(element, "linearEnd", 0.0f));
}
