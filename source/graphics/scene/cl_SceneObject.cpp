/*
 * Wraps a puppet as an object placed in the scene, either borrowing the puppet from the caller or
 * creating and owning it. Requests for placement, focus, materials, lights and visual states check
 * that a puppet exists and are then carried out on it or on its node. Two unnamed helper nodes
 * hold the focus point and the animation origin, and are refreshed from the puppet when they are
 * asked for. SetLocation records the place it leaves, which is where RevertToLastLocation goes
 * back to. SaveState and LoadState exchange sub-mesh and slave settings through XML, while
 * CurrentStateToXml writes a wider snapshot.
 */
#include "graphics/scene/cl_SceneObject.h"
#include <cmath>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/scene/cl_EventTrigger.h"
#include "graphics/puppet/cl_ControlledPuppet.h"

namespace {

// Name of the node below which SetLocation places objects when it is given a target node. While
// the scene manager has no node of this name, that overload returns false and moves nothing.
const char* const GAME_ROOT = "_game";

// Checks the index first because OGRE does not accept one past the end. With two sub-entities, 0
// and 1 are returned and 2 gives null, as does a null entity.
Ogre::SubEntity* FindSubEntity(Ogre::Entity* entity, unsigned index)
{
    if (!entity || index >= entity->getNumSubEntities())
        return nullptr;
    return entity->getSubEntity(index);
}

// Shared by all scene objects and only ever counted up, so each cloned material gets a name that
// no earlier clone had.
int g_MaterialCopyCount = 0;

}  // namespace

// The puppet is borrowed: m_OwnedPuppet stays empty, so the destructor leaves the puppet alone.
// The caller has to keep it alive for as long as this object is used.
cl_SceneObject::cl_SceneObject(Ogre::SceneManager* sceneManager, cl_ControlledPuppet* puppet, const std::string& id)
    : m_Puppet(puppet), m_SharesPuppet(true), m_SceneManager(sceneManager), m_Id(id)
{
    Init();
}

// The puppet is owned here and m_Puppet is only a plain pointer to it, so the other methods need
// not know which constructor ran.
cl_SceneObject::cl_SceneObject(Ogre::SceneManager* sceneManager, const std::string& id)
    : m_SharesPuppet(false), m_SceneManager(sceneManager), m_Id(id)
{
    m_OwnedPuppet = std::make_unique<cl_ControlledPuppet>(sceneManager);
    m_Puppet = m_OwnedPuppet.get();
    m_Puppet->SetName(id);
    Init();
}

// Shared end of both constructors. m_Puppet must be set before the call, because the event trigger
// is built with that pointer. Without a scene manager no helper nodes are created.
void cl_SceneObject::Init()
{
    m_Persistent = false;
    m_EventTrigger = std::make_unique<cl_PuppetEventTrigger>(m_Puppet);
    if (m_SceneManager) {
        m_AnimOriginNode = m_SceneManager->createSceneNode();
        m_FocusNode = m_SceneManager->createSceneNode();
    }
}

cl_SceneObject::~cl_SceneObject()
{
    // Listeners hear of the removal first, while the puppet and the nodes still exist and can be
    // queried.
    m_RemovalListeners.Notify([this](IRemovalListener<cl_SceneObject>* listener) { listener->NotifyRemoved(this); });
    // The nodes have no names, so they go by pointer.
    if (m_SceneManager) {
        if (m_AnimOriginNode)
            m_SceneManager->destroySceneNode(m_AnimOriginNode);
        if (m_FocusNode)
            m_SceneManager->destroySceneNode(m_FocusNode);
    }
    // The event trigger was given the puppet's pointer, so it goes before an owned puppet does.
    // The material copies follow once the owned puppet has been destroyed.
    m_EventTrigger.reset();
    m_OwnedPuppet.reset();
    ForgetMaterialCopies();
}

// Takes this object's cloned materials out of the material manager. A sub-entity that still uses
// one keeps it alive through its own shared pointer.
void cl_SceneObject::ForgetMaterialCopies()
{
    // The pointer is null when the material manager no longer exists, as can happen during
    // shutdown. Then only the map is cleared.
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (materials)
        for (const auto& copy : m_MaterialCopies) {
            Ogre::MaterialPtr material = materials->getByName(copy.second, Ogre::RGN_AUTODETECT);
            if (material)
                materials->remove(material);
        }
    m_MaterialCopies.clear();
}

void cl_SceneObject::AddAnimationsToList(TiXmlElement* element)
{
    if (m_Puppet)
        m_Puppet->AddAnimationsToList(element);
}

cl_Puppet* cl_SceneObject::GetPuppet() { return m_Puppet; }

Ogre::SceneNode* cl_SceneObject::GetSceneNode() { return m_Puppet ? m_Puppet->GetSceneNode() : nullptr; }

bool cl_SceneObject::IsActive() const { return m_Puppet && m_Puppet->IsActive(); }

void cl_SceneObject::SetActive(bool active)
{
    if (m_Puppet)
        m_Puppet->SetActive(active);
}

// Sets the same factor on all three axes. It replaces the old scale and does not multiply it, so
// two calls with 2 leave the scale at 2.
void cl_SceneObject::SetScale(float scale)
{
    // OGRE refuses a scale that is no number; 0 or below folds the object away.
    if (!(std::isfinite(scale) && scale > 0.0f)) {
        LOG_ERROR("'%s': scale %f is no finite number above 0; the scale stays.", m_Id.c_str(), double(scale));
        return;
    }
    if (m_Puppet && m_Puppet->GetSceneNode())
        m_Puppet->GetSceneNode()->setScale(scale, scale, scale);
}

// ---- Placement ----

st_SceneObjectLocation cl_SceneObject::GetLocation()
{
    // Offset and rotation are relative to the parent node. Without a puppet node the default
    // location is returned, so callers can still compare and save it.
    st_SceneObjectLocation location;
    Ogre::SceneNode* node = m_Puppet ? m_Puppet->GetSceneNode() : nullptr;
    if (node) {
        location.parent = node->getParentSceneNode();
        location.offset = node->getPosition();
        location.rotation = node->getOrientation();
    }
    return location;
}

// Takes the node to a new parent and pose. The node must not be null. A null parent in the
// location leaves the node detached, so it is no longer part of the rendered scene.
void cl_SceneObject::MoveNode(Ogre::SceneNode* node, const st_SceneObjectLocation& location)
{
    // OGRE does not accept a child that still has a parent, so the node is removed from the old
    // one first. Nothing is detached when the parent stays the same.
    if (node->getParentSceneNode() != location.parent) {
        if (node->getParentSceneNode())
            node->getParentSceneNode()->removeChild(node);
        if (location.parent)
            location.parent->addChild(node);
    }
    node->setPosition(location.offset);
    node->setOrientation(location.rotation);
    // The next update completes running fades instead of blending from the old pose.
    if (m_Puppet)
        m_Puppet->RequestFinishFades();
}

// Returns true even if nothing moves, either because the object is already there or because it has
// no node.
bool cl_SceneObject::SetLocation(st_SceneObjectLocation location)
{
    // Leaving early here also protects m_LastLocation. Otherwise setting the same place twice
    // would overwrite the earlier place with the current one, and there would be nothing to revert
    // to.
    if (location == GetLocation())
        return true;
    m_LastLocation = GetLocation();
    Ogre::SceneNode* node = GetSceneNode();
    if (!node)
        return true;
    MoveNode(node, location);
    return true;
}

// Turns the target's pose into a location below the game root, so the object is placed where the
// target is but does not become its child.
bool cl_SceneObject::SetLocation(const Ogre::SceneNode* target)
{
    if (!target || !m_SceneManager || !m_SceneManager->hasSceneNode(GAME_ROOT))
        return false;
    Ogre::SceneNode* game = m_SceneManager->getSceneNode(GAME_ROOT);
    st_SceneObjectLocation location;
    location.parent = game;
    if (target == game) {
        // Zero offset, no rotation.
    } else if (target->getParentSceneNode() == game) {
        // A direct child's local pose is already relative to the game root, so it can be copied as
        // it is.
        location.offset = target->getPosition();
        location.rotation = target->getOrientation();
    } else {
        location.offset = target->_getDerivedPosition() - game->_getDerivedPosition();
        location.rotation = target->_getDerivedOrientation() * game->_getDerivedOrientation().Inverse();
    }
    // The qualified name calls this class's version even if a subclass overrides SetLocation.
    return cl_SceneObject::SetLocation(location);
}

// Looks the node up by name and passes it to the node overload, whose result is returned. An empty
// or unknown name is logged and gives false.
bool cl_SceneObject::SetLocation(const std::string& name)
{
    // OGRE 1.12 asserts on an empty node name, even when only asked whether it exists.
    if (m_SceneManager && !name.empty() && m_SceneManager->hasSceneNode(name))
        return cl_SceneObject::SetLocation(static_cast<const Ogre::SceneNode*>(m_SceneManager->getSceneNode(name)));
    LOG_WARNING("Location '%s' could not be resolved! Nothing changed!", name.c_str());
    return false;
}

// Leaves m_LastLocation as it is, so this does not toggle. After a move from A to B the first call
// returns to A, and a second call finds the object there and returns false.
bool cl_SceneObject::RevertToLastLocation()
{
    if (GetLocation() == m_LastLocation)
        return false;
    Ogre::SceneNode* node = m_Puppet ? m_Puppet->GetSceneNode() : nullptr;
    if (!node)
        return true;
    MoveNode(node, m_LastLocation);
    return true;
}

// ---- Focus and animation origin ----

void cl_SceneObject::SetFocusTarget(const std::string& bone, const std::string& slave)
{
    // Only the names are stored. The node's pose is worked out from them again at each
    // GetFocusNode call, because a bone moves with the animation.
    m_FocusBone = bone;
    m_FocusSlave = slave;
    UpdateFocusNode();
}

// Picks the most specific source available: a bone on a slave, then a bone on the puppet, then the
// puppet's own node. A slave name without a bone counts for nothing and ends in the last case.
void cl_SceneObject::UpdateFocusNode()
{
    if (!m_Puppet || !m_FocusNode)
        return;
    if (!m_FocusBone.empty() && !m_FocusSlave.empty()) {
        m_Puppet->ApplyTagPointToSceneNode(m_FocusBone, m_FocusSlave, m_FocusNode);
    } else if (!m_FocusBone.empty()) {
        m_Puppet->ApplyTagPointToSceneNode(m_FocusBone, m_FocusNode);
    } else if (Ogre::SceneNode* node = m_Puppet->GetSceneNode()) {
        m_FocusNode->setOrientation(node->getOrientation());
        m_FocusNode->setPosition(node->getPosition());
    }
}

// The node stays owned by this object and is destroyed with it. It is null if there was no scene
// manager.
Ogre::SceneNode* cl_SceneObject::GetFocusNode()
{
    UpdateFocusNode();
    return m_FocusNode;
}

// One node serves all animations, so a call for another animation overwrites the pose. Copy the
// values if two origins are needed at once.
Ogre::SceneNode* cl_SceneObject::GetAnimOrigin(const std::string& anim)
{
    if (m_Puppet && m_AnimOriginNode)
        m_Puppet->ApplyAnimOriginToSceneNode(anim, m_AnimOriginNode);
    return m_AnimOriginNode;
}

// ---- Appearance ----

void cl_SceneObject::SetQueryFlags(unsigned flags)
{
    if (!m_Puppet)
        return;
    // Replaces the flags on the sub-mesh entities and leaves slave entities alone. A ray query
    // considers an entity only if its flags share a bit with the query mask: flags 4 are not found
    // with mask 3, flags 2 are.
    std::list<st_SubMesh> subMeshes;
    m_Puppet->GetSubMeshList(subMeshes);
    for (const st_SubMesh& subMesh : subMeshes)
        if (subMesh.entity)
            subMesh.entity->setQueryFlags(flags);
}

// Sets the given bits and keeps the others: mask 5 with bits 2 becomes 7.
void cl_SceneObject::AddLightMask(unsigned bits)
{
    if (m_Puppet)
        m_Puppet->SetLightMask(m_Puppet->GetLightMask() | bits);
}

// Clears the given bits and keeps the others: mask 7 without bits 2 becomes 5.
void cl_SceneObject::RemoveLightMask(unsigned bits)
{
    if (m_Puppet)
        m_Puppet->SetLightMask(m_Puppet->GetLightMask() & ~bits);
}

void cl_SceneObject::SetLightMask(unsigned mask)
{
    if (m_Puppet)
        m_Puppet->SetLightMask(mask);
}

void cl_SceneObject::ChangeMaterial(const std::string& subMesh, unsigned subEntity, const std::string& material)
{
    if (!m_Puppet)
        return;
    Ogre::SubEntity* sub = FindSubEntity(m_Puppet->GetSubMesh(subMesh).entity, subEntity);
    if (!sub)
        return;
    // The material is looked up before anything is assigned, so an unknown name leaves the current
    // one in place.
    Ogre::MaterialPtr found = Ogre::MaterialManager::getSingleton().getByName(material, Ogre::RGN_AUTODETECT);
    if (!found) {
        LOG_WARNING("Material '%s' is unknown; '%s' keeps its material.", material.c_str(), subMesh.c_str());
        return;
    }
    sub->setMaterial(found);
}

// Hands the name straight to OGRE, so an unknown material does not give the warning that
// ChangeMaterial logs.
void cl_SceneObject::ChangeSlaveMaterial(const std::string& slave, unsigned subEntity, const std::string& material)
{
    if (!m_Puppet)
        return;
    Ogre::SubEntity* sub = FindSubEntity(m_Puppet->GetSlaveObject(slave).entity, subEntity);
    if (sub)
        sub->setMaterialName(material, Ogre::RGN_AUTODETECT);
}

// Sets the opacity of one texture unit. Pass and texture unit are indices into the material's
// first technique.
void cl_SceneObject::SetMaterialAlpha(const std::string& subMesh, unsigned short subEntity, unsigned short pass,
                                      unsigned short textureUnit, float alpha)
{
    if (!m_Puppet)
        return;
    Ogre::SubEntity* sub = FindSubEntity(m_Puppet->GetSubMesh(subMesh).entity, subEntity);
    if (!sub || !sub->getMaterial())
        return;
    Ogre::MaterialPtr material = sub->getMaterial();
    Ogre::Technique* technique = material->getNumTechniques() ? material->getTechnique(0) : nullptr;
    // Indices are checked before cloning, so a bad one leaves no unused copy behind.
    if (!technique || pass >= technique->getNumPasses() ||
        textureUnit >= technique->getPass(pass)->getNumTextureUnitStates())
        return;
    // Fade a private copy, so that other entities sharing the material keep theirs.
    const auto key = std::make_pair(subMesh, static_cast<unsigned>(subEntity));
    // A copy is reused while the sub-entity still wears it. On object "door", material "wood"
    // first becomes "wood/fade/door/1", and the next call finds that name and only changes its
    // alpha. If ChangeMaterial sets "metal" in between, the names differ, "metal/fade/door/2" is
    // made and the old copy is removed.
    auto copy = m_MaterialCopies.find(key);
    if (copy == m_MaterialCopies.end() || copy->second != material->getName()) {
        const std::string name = material->getName() + "/fade/" + m_Id + "/" + std::to_string(++g_MaterialCopyCount);
        material = material->clone(name);
        sub->setMaterial(material);
        if (copy != m_MaterialCopies.end()) {
            Ogre::MaterialPtr old = Ogre::MaterialManager::getSingleton().getByName(copy->second, Ogre::RGN_AUTODETECT);
            if (old)
                Ogre::MaterialManager::getSingleton().remove(old);
        }
        m_MaterialCopies[key] = name;
        // The earlier technique pointer belongs to the source material. Without fetching it again,
        // the fade would change the material that other entities share.
        technique = material->getTechnique(0);
    }
    // Alpha blending is needed for the fade to show. The unit then multiplies the given alpha by
    // the texture's own: 0.5 on a texel of 0.8 gives 0.4.
    Ogre::Pass* p = technique->getPass(pass);
    p->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    p->getTextureUnitState(textureUnit)
        ->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha, 1.0f, 0.0f);
}

// ---- Visual states ----

cl_Puppet* cl_SceneObject::GetVisualStatePuppet() { return m_Puppet; }

// False means that there is no puppet or that it has no control of this name.
bool cl_SceneObject::SetVisualStateControlEnabled(const std::string& control, bool enabled)
{
    cl_PuppetControl* c = m_Puppet ? m_Puppet->GetControl(control) : nullptr;
    if (!c)
        return false;
    c->SetEnabled(enabled);
    return true;
}

bool cl_SceneObject::ActivateVisualStateEmotion(const std::string&, float, float)
{
    // Only characters have a face control.
    return false;
}

// ---- State ----

void cl_SceneObject::CurrentStateToXml(TiXmlElement* element)
{
    if (!element)
        return;
    cl_VisualStateHolder::CurrentStateToXml(element);
    element->SetAttribute("assetref", m_Id);
    const st_SceneObjectLocation location = GetLocation();
    // TinyXML stores a copy of the element it is given, so attributes have to be set on the
    // returned element.
    TiXmlElement* where = element->InsertEndChild(TiXmlElement("location"))->ToElement();
    where->SetAttribute("parent", location.parent ? location.parent->getName() : std::string("none"));
    where->SetAttribute("offset", Ogre::StringConverter::toString(location.offset));
    where->SetAttribute("rotation", Ogre::StringConverter::toString(location.rotation));
    // The element is added even without a puppet, so a reader finds it either way.
    TiXmlElement* puppet = element->InsertEndChild(TiXmlElement("puppet"))->ToElement();
    if (m_Puppet)
        m_Puppet->CurrentStateToXml(puppet);
    TiXmlElement* focus = element->InsertEndChild(TiXmlElement("focus"))->ToElement();
    focus->SetAttribute("bone", m_FocusBone);
    focus->SetAttribute("slave", m_FocusSlave);
    if (!m_Puppet)
        return;
    std::list<std::string> controls;
    m_Puppet->GetControlNameList(controls);
    for (const std::string& name : controls) {
        TiXmlElement* control = puppet->InsertEndChild(TiXmlElement("control"))->ToElement();
        control->SetAttribute("name", name);
        m_Puppet->GetControl(name)->CurrentStateToXml(control);
    }
}

namespace {

// Reusing an existing child lets repeated saves into the same element update it instead of adding
// duplicates.
TiXmlElement* FindOrAppend(TiXmlElement* parent, const std::string& name)
{
    TiXmlElement* child = parent->FirstChildElement(name.c_str());
    return child ? child : parent->InsertEndChild(TiXmlElement(name.c_str()))->ToElement();
}

// Only the exact text "true" counts; "1", "True" and a missing value are false.
bool IsTrue(const char* value) { return value && std::string(value) == "true"; }

}  // namespace

// Writes nothing for a borrowed puppet. Entries are named after the sub-meshes and slaves, and
// LoadState reads those element names back as the names to look up.
void cl_SceneObject::SaveState(TiXmlElement* element)
{
    if (!element || m_SharesPuppet || !m_Puppet)
        return;
    TiXmlElement* subMeshes = FindOrAppend(element, "submeshes");
    std::list<std::string> names;
    m_Puppet->GetSubMeshNameList(names);
    for (const std::string& name : names) {
        const st_SubMesh subMesh = m_Puppet->GetSubMesh(name);
        TiXmlElement* e = FindOrAppend(subMeshes, name);
        // Attached and visible are separate: the first asks whether the node hangs in the scene
        // graph, the second asks for the entity's own flag.
        e->SetAttribute("attached", subMesh.node && subMesh.node->getParentSceneNode() ? "true" : "false");
        e->SetAttribute("visible", subMesh.entity && subMesh.entity->getVisible() ? "true" : "false");
        e->SetAttribute("assetref", subMesh.assetRef);
        const unsigned mask = subMesh.entity ? subMesh.entity->getLightMask() : 0u;
        // The attribute is a signed int, so a mask with all 32 bits set is written as -1.
        // LoadState's unsigned query turns it back into the same bits.
        e->SetAttribute("lightmask", static_cast<int>(mask));
    }
    TiXmlElement* slaves = FindOrAppend(element, "slaves");
    names.clear();
    m_Puppet->GetSlaveObjectNameList(names);
    for (const std::string& name : names) {
        const st_SlaveObject slave = m_Puppet->GetSlaveObject(name);
        // Only hidden slaves are recorded. An entry from an earlier save is removed once the slave
        // is visible again, and a slave without an entity is recorded as hidden.
        if (slave.entity && slave.entity->getVisible()) {
            if (TiXmlElement* old = slaves->FirstChildElement(name.c_str()))
                slaves->RemoveChild(old);
        } else {
            FindOrAppend(slaves, name)->SetAttribute("visible", "false");
        }
    }
}

// Only a null element gives false. A missing section or attribute leaves the matching setting as
// it is.
bool cl_SceneObject::LoadState(TiXmlElement* element)
{
    if (!element)
        return false;
    if (!m_Puppet)
        return true;
    if (TiXmlElement* subMeshes = element->FirstChildElement("submeshes")) {
        for (TiXmlElement* e = subMeshes->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string name = e->Value();
            const st_SubMesh subMesh = m_Puppet->GetSubMesh(name);
            if (const char* attached = e->Attribute("attached"))
                m_Puppet->SetSubMeshVisible(name, IsTrue(attached));
            if (const char* visible = e->Attribute("visible"))
                if (subMesh.node)
                    subMesh.node->setVisible(IsTrue(visible), true);
            if (const char* assetRef = e->Attribute("assetref"))
                m_Puppet->SetSubMeshAssetRef(name, assetRef);
            // The query fails if the attribute is missing or is no number, and the entity then
            // keeps its mask.
            unsigned mask = 0;
            if (subMesh.entity && e->QueryUnsignedAttribute("lightmask", &mask) == TIXML_SUCCESS)
                subMesh.entity->setLightMask(mask);
        }
    }
    if (TiXmlElement* slaves = element->FirstChildElement("slaves"))
        for (TiXmlElement* e = slaves->FirstChildElement(); e; e = e->NextSiblingElement())
            if (const char* visible = e->Attribute("visible"))
                m_Puppet->SetSlaveObjectVisible(e->Value(), IsTrue(visible));
    return true;
}

// The set is passed by value, so erasing from it does not affect the caller. Names already listed
// are dropped: with "idle" present and modes "idle" and "wave", only "wave" is added. The element
// must not be null.
void cl_SceneObject::AddVisualStatesAndIdleModes(TiXmlElement* element, std::set<std::string> idleModes)
{
    cl_VisualStateHolder::AddVisualStatesToList(element);
    for (TiXmlElement* vs = element->FirstChildElement("vs"); vs; vs = vs->NextSiblingElement("vs"))
        if (const char* name = vs->Attribute("name"))
            idleModes.erase(name);
    for (const std::string& mode : idleModes) {
        TiXmlElement vs("vs");
        vs.SetAttribute("name", mode);
        element->InsertEndChild(vs);
    }
}
