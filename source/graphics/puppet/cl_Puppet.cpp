/*
 * Builds a character out of XML: submeshes on one shared skeleton, slave objects with nodes of
 * their own, trees of animation weights, and poses. Meshes and skeletons are copied per puppet, so
 * added animations, poses and bounds do not reach other users of the same files. The first submesh
 * entity becomes the master that lends its skeleton, so submeshes come first and the animations
 * that depend on them follow. RebuildEntityList has to run after each change of entities, and
 * Unload takes everything down with borrowers before owners.
 */
#include "graphics/puppet/cl_Puppet.h"
#include <numeric>
#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreKeyFrame.h>
#include <OgreMeshManager.h>
#include <OgrePose.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <OgreSkeletonManager.h>
#include <OgreStringConverter.h>
#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_PuppetPose.h"

#define LOG_PUPPET_LOAD(...) RUVO_LOG(LOGTYPE_CHARACTER | LOGTYPE_INFO, __VA_ARGS__)

const char* const cl_Puppet::POSE_ANIMATION = "puppet_poses";

namespace {

// Numbers the puppets of the whole process, which keeps their node names, and the resource names
// built from them, apart.
int g_PuppetCounter = 0;
const unsigned FULL_LIGHT_MASK = 0x7FFFFFFF;

// Called between slow loading steps so that urgent work on the clock is not held up; without a
// clock it does nothing.
void RunCriticalUpdates()
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->TriggerCriticalUpdates();
}

// A component that is absent or no finite number keeps its default.
Ogre::Vector3 ReadVector(TiXmlElement* e)
{
    // Zero is the default for scales too, so a scale element has to give all three components.
    Ogre::Vector3 v = Ogre::Vector3::ZERO;
    ReadFiniteAttribute(e, "x", v.x);
    ReadFiniteAttribute(e, "y", v.y);
    ReadFiniteAttribute(e, "z", v.z);
    return v;
}

Ogre::Quaternion ReadQuaternion(TiXmlElement* e)
{
    // Starts as the identity, so an element without usable components means no rotation.
    Ogre::Quaternion q(1.0f, 0.0f, 0.0f, 0.0f);
    ReadFiniteAttribute(e, "w", q.w);
    ReadFiniteAttribute(e, "x", q.x);
    ReadFiniteAttribute(e, "y", q.y);
    ReadFiniteAttribute(e, "z", q.z);
    return q;
}

// OgreXMLConverter gives every pose normals, zero where the XML named none, and so OGRE blends
// the mesh's normals in software too. When positions and normals share a buffer (skinned
// meshes), OGRE 1.12 then locks that buffer twice and throws on every frame that applies no
// pose, as when all poses rest. Zero normals leave the normals as they are: drop them.
void DropZeroPoseNormals(Ogre::Mesh& mesh)
{
    // A single normal that is not zero, in any pose, leaves the whole mesh untouched; otherwise
    // every pose that has normals is rebuilt without them.
    const Ogre::PoseList& poses = mesh.getPoseList();
    for (const Ogre::Pose* pose : poses)
        for (const auto& n : pose->getNormals())
            if (n.second != Ogre::Vector3::ZERO)
                return;
    for (Ogre::Pose* pose : poses) {
        if (pose->getNormals().empty())
            continue;
        // A copy, not a reference, because clearVertices empties the pose's own map along with the
        // normals.
        const Ogre::Pose::VertexOffsetMap offsets = pose->getVertexOffsets();
        pose->clearVertices();
        for (const auto& o : offsets)
            pose->addVertex(o.first, o.second);
    }
    // The mesh remembers what its vertex animations contain, so it has to work that out again from
    // the changed poses.
    mesh._determineAnimationTypes();
}

// "x y z"; anything else is reported and read as zero.
Ogre::Vector3 ParseVector(const char* text)
{
    Ogre::Vector3 v = Ogre::Vector3::ZERO;
    // A missing text gives zero without a warning; only a text that cannot be read is reported.
    if (text && !ParseFiniteVector3(text, v))
        LOG_WARNING("The vector '%s' is not three finite numbers; zero is used.", text);
    return v;
}

// Builds a skeleton as a copy of another one: bones with their handles, names, binding pose
// and hierarchy, the blend mode and every animation. As the loader of the copy it can
// rebuild it whenever OGRE reloads it.
class cl_SkeletonCopier : public Ogre::ManualResourceLoader {
public:
    explicit cl_SkeletonCopier(const Ogre::SkeletonPtr& original) : m_Original(original) {}
    void loadResource(Ogre::Resource* resource) override
    {
        Ogre::Skeleton* copy = static_cast<Ogre::Skeleton*>(resource);
        Ogre::Skeleton* src = m_Original.get();
        const unsigned short count = src->getNumBones();
        // All bones are created before any is linked, as a parent may have a higher handle than
        // its child.
        for (unsigned short h = 0; h < count; ++h) {
            const Ogre::Bone* b = src->getBone(h);
            Ogre::Bone* nb = copy->createBone(b->getName(), h);
            nb->setPosition(b->getInitialPosition());
            nb->setOrientation(b->getInitialOrientation());
            nb->setScale(b->getInitialScale());
        }
        for (unsigned short h = 0; h < count; ++h) {
            const Ogre::Node* parent = src->getBone(h)->getParent();
            if (parent)
                copy->getBone(static_cast<const Ogre::Bone*>(parent)->getHandle())->addChild(copy->getBone(h));
        }
        // Comes after the linking, since the binding pose is taken from the bones' transforms
        // within the finished hierarchy.
        copy->setBindingPose();
        copy->setBlendMode(src->getBlendMode());
        // Maps each handle to itself, which holds because the bones were created under the handles
        // of the original.
        Ogre::Skeleton::BoneHandleMap same(count);
        std::iota(same.begin(), same.end(), static_cast<unsigned short>(0));
        copy->_mergeSkeletonAnimations(src, same);
    }

private:
    // Keeps the original skeleton alive for as long as the copy may have to be loaded again.
    Ogre::SkeletonPtr m_Original;
};

// Sub-meshes and slave objects are both found by their own name or their entity's name,
// and listed by value or by name.
template <class Record>
Record FindByNameOrEntity(const std::map<std::string, Record>& records, const std::string& name)
{
    // The record's own name wins over an entity's name. If neither matches, the caller gets a
    // default record rather than an error.
    const auto it = records.find(name);
    if (it != records.end())
        return it->second;
    for (const auto& r : records)
        if (r.second.entity && r.second.entity->getName() == name)
            return r.second;
    return Record();
}

template <class Record>
void ListValues(const std::map<std::string, Record>& records, std::list<Record>& list)
{
    // The list is replaced, not extended, and follows the alphabetical order of the map.
    list.clear();
    for (const auto& r : records)
        list.push_back(r.second);
}

template <class Record>
void ListNames(const std::map<std::string, Record>& records, std::list<std::string>& list)
{
    list.clear();
    for (const auto& r : records)
        list.push_back(r.first);
}

}  // namespace

cl_Puppet::cl_Puppet(Ogre::SceneManager* sceneManager) : m_SceneManager(sceneManager)
{
    const std::string name = string_format("puppet%i", g_PuppetCounter++);
    // Without a scene manager the puppet has no node, and AddSubMesh then refuses to add anything.
    if (m_SceneManager)
        m_SceneNode = m_SceneManager->createSceneNode(name);
}

cl_Puppet::~cl_Puppet()
{
    // Runs while the scene manager and the puppet's node still exist, because the parts it
    // destroys hang below that node.
    Unload();
    if (m_SceneNode && m_SceneManager)
        m_SceneManager->destroySceneNode(m_SceneNode);
    m_SceneNode = nullptr;
    // Without this the clock could keep calling a puppet that is gone.
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->UnregisterListener(this);
}

// ---- Reading ----

bool cl_Puppet::FromXml(TiXmlElement* element)
{
    if (!element || element->ValueStr() != "puppet") {
        LOG_ERROR("Couldn't load puppet from xml - puppet node expected.");
        return false;
    }
    LOG_PUPPET_LOAD("Loading character submeshes ...");
    if (TiXmlElement* subs = element->FirstChildElement("submeshes"))
        for (TiXmlElement* e = subs->FirstChildElement("submesh"); e; e = e->NextSiblingElement("submesh"))
            SubMeshFromXml(e);
    LOG_PUPPET_LOAD("Loading character slaves ...");
    if (TiXmlElement* slaves = element->FirstChildElement("slaveobjects"))
        for (TiXmlElement* e = slaves->FirstChildElement("slave"); e; e = e->NextSiblingElement("slave"))
            SlaveObjectFromXml(e);
    // Follows the submeshes and slaves because the target has to be among the puppet's own meshes
    // by then; otherwise the animations are turned down with a warning.
    for (TiXmlElement* e = element->FirstChildElement("vtxanimsrc"); e; e = e->NextSiblingElement("vtxanimsrc")) {
        const char* src = e->Attribute("srcfile");
        const char* target = e->Attribute("targetmesh");
        if (src && target)
            LoadAdditionalVertexAnimations(src, target);
        else
            LOG_WARNING("Skipped a vtxanimsrc element without srcfile or targetmesh.");
    }
    LOG_PUPPET_LOAD("Loading character animations ...");
    if (TiXmlElement* anims = element->FirstChildElement("animations"))
        for (TiXmlElement* e = anims->FirstChildElement("weight"); e; e = e->NextSiblingElement("weight")) {
            const char* name = e->Attribute("name");
            if (!name) {
                LOG_WARNING("Skipped a root weight node without name.");
                continue;
            }
            // Two weight elements with one name are read into the same root object, which also
            // happens when a puppet is read twice without Unload.
            auto& root = m_Roots[name];
            if (!root)
                root = std::make_unique<cl_PuppetAnimWeight>();
            root->FromXml(e, this);
        }
    LOG_PUPPET_LOAD("Loading character poses ...");
    if (TiXmlElement* poses = element->FirstChildElement("poses"))
        for (TiXmlElement* e = poses->FirstChildElement("pose"); e; e = e->NextSiblingElement("pose")) {
            const char* name = e->Attribute("name");
            if (!name) {
                LOG_WARNING("Skipped a pose without name.");
                continue;
            }
            // A pose name seen before extends the existing pose instead of replacing it.
            auto& pose = m_Poses[name];
            if (pose)
                pose->ExtendPose(e);
            else
                pose = std::make_unique<cl_PuppetPose>(e, this);
        }
    return true;
}

void cl_Puppet::CurrentStateToXml(TiXmlElement* element)
{
    if (!element)
        return;
    TiXmlElement tree("animtree");
    for (auto& root : m_Roots) {
        TiXmlElement w("weight");
        w.SetAttribute("name", root.first);
        root.second->CurrentStateToXml(&w);
        // TinyXML stores a copy, so the element on the stack may go out of scope.
        tree.InsertEndChild(w);
    }
    element->InsertEndChild(tree);
}

void cl_Puppet::AddAnimationsToList(TiXmlElement* element)
{
    for (auto& root : m_Roots)
        root.second->AddAnimationsToList(root.first, element);
}

// ---- Life cycle ----

void cl_Puppet::SetActive(bool active)
{
    // Repeating the current state does nothing, so the puppet is registered with the clock once
    // per activation.
    if (active == m_Active)
        return;
    m_Active = active;
    cl_GameTime* clock = cl_GameTime::GetSingleton();
    if (active) {
        if (clock)
            clock->RegisterListener(this, "puppets", 0);
        return;
    }
    // A puppet that goes inactive gives its submeshes the full light mask and takes its slaves out
    // of the scene. Activating it does not attach them again.
    for (auto& s : m_SubMeshes)
        if (s.second.entity)
            s.second.entity->setLightMask(FULL_LIGHT_MASK);
    if (clock)
        clock->UnregisterListener(this);
    DetachAllSlaveObjects();
}

bool cl_Puppet::Unload()
{
    // A playing fallback may have enabled the animation state on its own account. The state goes
    // back to what the animation itself calls for, and this has to happen while the tree and the
    // entities still exist.
    if (m_FallbackPlaying && m_FallbackNode && m_FallbackNode->GetMainAnimation()) {
        cl_PuppetMainAnimation* main = m_FallbackNode->GetMainAnimation();
        if (main->GetAnimationState())
            main->GetAnimationState()->setEnabled(main->IsActive());
    }
    m_FallbackNode = nullptr;
    m_FallbackTime = -1.0f;
    m_FallbackPlaying = false;

    // Added animations are removed first, because this still needs the master skeleton, the
    // private meshes and living entities to refresh.
    UnloadAllAdditionalAnimations();
    UnloadAllAdditionalVertexAnimations();
    // With no master set, the next submesh that is added takes that part, so the puppet can be
    // read again.
    m_MasterEntity = nullptr;
    m_Skeleton = nullptr;
    m_RootMotionBone = -1;

    // Submesh nodes go too, so that reading the puppet again can use the same names.
    for (auto& s : m_SubMeshes) {
        if (s.second.entity && m_SceneManager)
            m_SceneManager->destroyEntity(s.second.entity);
        if (s.second.node && m_SceneManager)
            m_SceneManager->destroySceneNode(s.second.node);
    }
    m_SubMeshes.clear();
    // Retired masters go after the submeshes, which may still be using their skeleton instance.
    for (Ogre::Entity* e : m_RetiredEntities)
        if (m_SceneManager)
            m_SceneManager->destroyEntity(e);
    m_RetiredEntities.clear();
    m_SubMeshNumber = 0;
    for (auto& s : m_SlaveObjects) {
        if (s.second.entity && m_SceneManager)
            m_SceneManager->destroyEntity(s.second.entity);
        if (s.second.node && m_SceneManager)
            m_SceneManager->destroySceneNode(s.second.node);
    }
    m_SlaveObjects.clear();
    // Both maps are empty now, so this only clears the cached entity and pose state pointers,
    // which would otherwise point to destroyed objects.
    RebuildEntityList();

    m_Poses.clear();
    m_Roots.clear();
    m_NormalizationGroups.clear();
    // Comes last, as entities had to be gone before their meshes and skeletons are removed.
    DestroyPuppetResources();
    return true;
}

// ---- Private resources ----

std::string cl_Puppet::PrivateName(const std::string& original) const
{
    // The node's name is unique to the puppet, so "puppet3/body.mesh" cannot collide with another
    // puppet's copy.
    return (m_SceneNode ? m_SceneNode->getName() : std::string("puppet")) + "/" + original;
}

Ogre::SkeletonPtr cl_Puppet::MakePuppetSkeleton(const Ogre::SkeletonPtr& original)
{
    // One copy serves all meshes of the puppet that name the same skeleton. OGRE lets entities
    // share a skeleton instance only if their meshes use the same skeleton, so separate copies
    // would break the sharing in AddSubMesh.
    auto& slot = m_PuppetSkeletons[original->getName()];
    if (slot)
        return slot;
    auto loader = std::make_unique<cl_SkeletonCopier>(original);
    Ogre::SkeletonManager& skeletons = Ogre::SkeletonManager::getSingleton();
    const std::string name = PrivateName(original->getName());
    // OGRE refuses to create a second resource under a name in use, so a leftover copy is removed
    // first.
    if (skeletons.resourceExists(name, original->getGroup()))
        skeletons.remove(name, original->getGroup());
    Ogre::SkeletonPtr copy = Ogre::static_pointer_cast<Ogre::Skeleton>(
        skeletons.create(name, original->getGroup(), true, loader.get()));
    copy->load();
    // The skeleton keeps only a raw pointer to its loader, so the puppet has to own the loader for
    // at least as long as the skeleton exists.
    m_SkeletonLoaders.push_back(std::move(loader));
    slot = copy;
    return copy;
}

Ogre::MeshPtr cl_Puppet::MakePuppetMesh(const std::string& meshName)
{
    // Returning the stored copy matters: AutoAddMeshPoses puts the pose animation on the same mesh
    // that AddSubMesh then makes an entity from.
    const auto found = m_PuppetMeshes.find(meshName);
    if (found != m_PuppetMeshes.end())
        return found->second;
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    Ogre::MeshPtr original;
    // A file that cannot be loaded gives a null mesh, which callers check. Nothing is stored for
    // it, so the next request tries again.
    try {
        original = meshes.load(meshName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Mesh '%s' could not be loaded: %s", meshName.c_str(), e.getDescription().c_str());
        return Ogre::MeshPtr();
    }
    if (!original)
        return original;
    const std::string name = PrivateName(meshName);
    if (meshes.resourceExists(name, original->getGroup()))
        meshes.remove(name, original->getGroup());
    Ogre::MeshPtr copy = original->clone(name);
    DropZeroPoseNormals(*copy);
    // The clone still names the shared skeleton. It is switched to the private one before any
    // entity exists, because an entity takes its skeleton instance from the mesh when it is
    // created.
    if (original->hasSkeleton() && original->getSkeleton())
        copy->setSkeletonName(MakePuppetSkeleton(original->getSkeleton())->getName());
    m_PuppetMeshes[meshName] = copy;
    return copy;
}

Ogre::MeshPtr cl_Puppet::GetPuppetMesh(const std::string& meshName) const
{
    // Only looks the mesh up; unlike MakePuppetMesh it loads and copies nothing.
    const auto it = m_PuppetMeshes.find(meshName);
    return it == m_PuppetMeshes.end() ? Ogre::MeshPtr() : it->second;
}

void cl_Puppet::DestroyPuppetResources()
{
    // Taken down from user to owner: the puppet's own reference, the meshes, the skeletons they
    // use, and last the loaders those skeletons point to.
    m_MasterSkeleton.reset();
    for (auto& m : m_PuppetMeshes)
        Ogre::MeshManager::getSingleton().remove(m.second);
    m_PuppetMeshes.clear();
    for (auto& s : m_PuppetSkeletons)
        Ogre::SkeletonManager::getSingleton().remove(s.second);
    m_PuppetSkeletons.clear();
    m_SkeletonLoaders.clear();
}

void cl_Puppet::RebuildEntityList()
{
    // Gathers the entities of submeshes and slaves in one list, along with the state of the pose
    // animation for each entity that has one. These are plain pointers that nothing keeps up to
    // date between calls.
    m_AllEntities.clear();
    m_PoseStates.clear();
    for (auto& s : m_SubMeshes)
        if (s.second.entity)
            m_AllEntities.push_back(s.second.entity);
    for (auto& s : m_SlaveObjects)
        if (s.second.entity)
            m_AllEntities.push_back(s.second.entity);
    for (Ogre::Entity* e : m_AllEntities) {
        Ogre::AnimationStateSet* states = e->getAllAnimationStates();
        if (states && states->hasAnimationState(POSE_ANIMATION))
            m_PoseStates.push_back(states->getAnimationState(POSE_ANIMATION));
    }
}

// ---- Submeshes ----

bool cl_Puppet::SubMeshFromXml(TiXmlElement* element)
{
    // A faulty submesh is skipped with true as the result, so it does not count as a failure of
    // the whole puppet.
    if (!element || element->ValueStr() != "submesh")
        return true;
    const char* meshFile = element->Attribute("meshfile");
    if (!meshFile) {
        LOG_WARNING("Submesh definition lacks required attribute 'meshfile'!");
        return true;
    }
    const char* nameAttr = element->Attribute("name");
    // The number is the count of submeshes so far, so a third one without a name becomes
    // "subMesh2".
    const std::string name = nameAttr ? nameAttr : string_format("subMesh%i", static_cast<int>(m_SubMeshes.size()));
    if (!AddSubMesh(meshFile, name))
        return true;
    // After a successful AddSubMesh the record has both an entity and a node, so neither is
    // checked below.
    st_SubMesh& record = m_SubMeshes[name];
    if (const char* ref = element->Attribute("assetref"))
        record.assetRef = ref;
    if (const char* visible = element->Attribute("visible"))
        record.node->setVisible(std::string(visible) == "true", true);
    const char* refraction = element->Attribute("refraction");
    // Replaces the flags that AddSubMesh gave the entity; a submesh added without XML keeps those.
    record.entity->setVisibilityFlags(refraction && std::string(refraction) == "true" ? 7 : 3);
    if (const char* material = element->Attribute("material"))
        record.entity->setMaterialName(material, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    int queue = 0;
    // Limited before it is narrowed to eight bits, as 300 would otherwise wrap round to 44.
    if (element->QueryIntAttribute("renderqueue", &queue) == TIXML_SUCCESS)
        record.entity->setRenderQueueGroup(static_cast<Ogre::uint8>(std::min(105, std::max(0, queue))));
    if (TiXmlElement* sub = element->FirstChildElement("subnode")) {
        if (TiXmlElement* e = sub->FirstChildElement("position"))
            record.node->setPosition(ReadVector(e));
        if (TiXmlElement* e = sub->FirstChildElement("rotation"))
            record.node->setOrientation(ReadQuaternion(e));
        if (TiXmlElement* e = sub->FirstChildElement("scale"))
            record.node->setScale(ReadVector(e));
    }
    if (TiXmlElement* bounds = element->FirstChildElement("bounds")) {
        const char* type = bounds->Attribute("type");
        const std::string t = type ? type : "";
        if (t == "fixed") {
            // The bounds belong to the mesh, so other submeshes of this puppet made from the same
            // mesh file get them too. Other puppets have their own copies.
            record.entity->getMesh()->_setBounds(
                Ogre::AxisAlignedBox(ParseVector(bounds->Attribute("min")), ParseVector(bounds->Attribute("max"))), true);
        } else if (t == "dynamic") {
            record.dynamicBounds = true;
            LOG_WARNING("DynamicBounds are not supported...");
        } else {
            LOG_WARNING("Could not set Submesh bounds because of missing or unknown type information!");
        }
    }
    return true;
}

bool cl_Puppet::AddSubMesh(const std::string& meshName, const std::string& subMeshName)
{
    if (!m_SceneManager || !m_SceneNode)
        return false;
    // Must come before the entity is created, because the entity builds its set of animation
    // states from the animations the mesh has at that moment.
    AutoAddMeshPoses(meshName);
    Ogre::MeshPtr mesh = MakePuppetMesh(meshName);
    // Counts attempts, failed ones included, so the names of entities and nodes do not repeat when
    // a submesh is replaced or cannot be created.
    const int number = m_SubMeshNumber++;
    Ogre::Entity* entity = nullptr;
    if (mesh) {
        try {
            entity = m_SceneManager->createEntity(string_format("%s_entity%i", m_SceneNode->getName().c_str(), number), mesh);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("%s", e.getDescription().c_str());
        }
    }
    LOG_PUPPET_LOAD("Created character submesh-entity ...");
    RunCriticalUpdates();
    if (!entity) {
        LOG_ERROR("Couldn't create entity!");
        return false;
    }
    entity->setCastShadows(true);
    entity->setLightMask(FULL_LIGHT_MASK);
    entity->setVisibilityFlags(2);
    Ogre::SceneNode* node = nullptr;
    const std::string nodeName = string_format("%s_mesh%i", m_SceneNode->getName().c_str(), number);
    // OGRE throws on a node name that is taken, so this is checked first and handled like any
    // other failure, with the new entity destroyed again.
    if (!m_SceneManager->hasSceneNode(nodeName))
        node = m_SceneNode->createChildSceneNode(nodeName);
    if (!node) {
        LOG_ERROR("Couldn't create node!");
        m_SceneManager->destroyEntity(entity);
        return false;
    }
    node->attachObject(entity);

    // The old submesh goes only now that the new one is complete, so a failed replacement leaves
    // it in place.
    const auto old = m_SubMeshes.find(subMeshName);
    if (old != m_SubMeshes.end()) {
        // The replaced entity goes, unless every other submesh borrows its skeleton.
        if (old->second.entity == m_MasterEntity) {
            // Detached because its node is destroyed below. The entity itself waits in
            // m_RetiredEntities until Unload, and m_MasterEntity goes on pointing to it.
            old->second.entity->detachFromParent();
            m_RetiredEntities.push_back(old->second.entity);
        } else if (old->second.entity) {
            m_SceneManager->destroyEntity(old->second.entity);
        }
        if (old->second.node)
            m_SceneManager->destroySceneNode(old->second.node);
    }
    st_SubMesh record;
    record.entity = entity;
    record.node = node;
    m_SubMeshes[subMeshName] = record;

    // The first entity becomes the master even if it has no skeleton; then no later submesh shares
    // one. m_Skeleton is the instance that moves the bones, m_MasterSkeleton the private resource
    // behind it, into which extra animations are merged.
    if (!m_MasterEntity) {
        m_MasterEntity = entity;
        m_Skeleton = entity->getSkeleton();
        if (m_Skeleton) {
            m_MasterSkeleton = mesh->getSkeleton();
            m_RootMotionBone = PrepareForSceneNodeAnimation(m_Skeleton);
        }
    } else if (m_Skeleton && entity->hasSkeleton()) {
        try {
            // If sharing fails, the submesh is still added but keeps its own skeleton instance, so
            // it does not follow the puppet's bones.
            entity->shareSkeletonInstanceWith(m_MasterEntity);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Submesh '%s' cannot share the puppet's skeleton: %s", subMeshName.c_str(),
                      e.getDescription().c_str());
        }
    }
    RebuildEntityList();
    return true;
}

Ogre::Entity* cl_Puppet::GetFirstSubMeshEntity() const
{
    // First by name, not by time of adding, so this need not be the master entity.
    return m_SubMeshes.empty() ? nullptr : m_SubMeshes.begin()->second.entity;
}

st_SubMesh cl_Puppet::GetSubMesh(const std::string& name) const
{
    return FindByNameOrEntity(m_SubMeshes, name);
}

void cl_Puppet::GetSubMeshList(std::list<st_SubMesh>& list) const
{
    ListValues(m_SubMeshes, list);
}

void cl_Puppet::GetSubMeshNameList(std::list<std::string>& list) const
{
    ListNames(m_SubMeshes, list);
}

bool cl_Puppet::SetSubMeshAssetRef(const std::string& name, const std::string& assetRef)
{
    const auto it = m_SubMeshes.find(name);
    if (it == m_SubMeshes.end())
        return false;
    it->second.assetRef = assetRef;
    return true;
}

bool cl_Puppet::SetSubMeshVisible(const std::string& name, bool visible)
{
    const auto it = m_SubMeshes.find(name);
    if (it == m_SubMeshes.end() || !it->second.node)
        return false;
    Ogre::SceneNode* node = it->second.node;
    // Hiding takes the node out of the scene graph as well as making it invisible. It is removed
    // in both cases because OGRE does not accept a child that already has a parent, which makes
    // repeated calls with true harmless.
    if (node->getParent())
        node->getParent()->removeChild(node);
    node->setVisible(visible, true);
    if (visible && m_SceneNode)
        m_SceneNode->addChild(node);
    return true;
}

Ogre::AnimationState* cl_Puppet::GetAnimationState(const std::string& animation) const
{
    Ogre::Entity* entity = GetFirstSubMeshEntity();
    Ogre::AnimationStateSet* states = entity ? entity->getAllAnimationStates() : nullptr;
    // The name is tested first because OGRE throws when asked for a state it does not know.
    return states && states->hasAnimationState(animation) ? states->getAnimationState(animation) : nullptr;
}

// ---- Slave objects ----

bool cl_Puppet::SlaveObjectFromXml(TiXmlElement* element)
{
    if (!element || element->ValueStr() != "slave") {
        LOG_ERROR("Invalid XML Node supplied!");
        return false;
    }
    const char* meshFile = element->Attribute("meshfile");
    if (!meshFile) {
        LOG_ERROR("SlaveObject definition lacks required attribute 'meshfile'!");
        return false;
    }
    const char* id = element->Attribute("id");
    if (!id) {
        LOG_ERROR("SlaveObject definition lacks required attribute 'id'!");
        return false;
    }
    // An id in use is refused, whereas a submesh of the same name is replaced.
    if (m_SlaveObjects.count(id)) {
        LOG_ERROR("A SlaveObject named '%s' allready exists!", id);
        return false;
    }
    const char* position = element->Attribute("position");
    if (!position) {
        LOG_ERROR("SlaveObject definition lacks required attribute 'position'!");
        return false;
    }
    if (!m_SceneManager)
        return false;
    AutoAddMeshPoses(meshFile);
    Ogre::MeshPtr mesh = MakePuppetMesh(meshFile);
    Ogre::Entity* entity = nullptr;
    if (mesh) {
        try {
            // Two puppets may carry slaves of one id in one scene: the second one's entity
            // name gets the puppet's name in front.
            std::string name = string_format("%s_slave%i", id, static_cast<int>(m_SlaveObjects.size()));
            if (m_SceneManager->hasEntity(name) && m_SceneNode)
                name = m_SceneNode->getName() + "_" + name;
            entity = m_SceneManager->createEntity(name, mesh);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("%s", e.getDescription().c_str());
        }
    }
    if (!entity) {
        LOG_ERROR("Couldn't create entity!");
        return false;
    }
    entity->setCastShadows(true);
    entity->setLightMask(FULL_LIGHT_MASK);
    entity->setVisibilityFlags(2);
    if (TiXmlElement* bounds = element->FirstChildElement("bounds"))
        mesh->_setBounds(
            Ogre::AxisAlignedBox(ParseVector(bounds->Attribute("min")), ParseVector(bounds->Attribute("max"))), true);
    // The node is created without a parent, so the slave is not in the scene until the node is
    // attached somewhere.
    Ogre::SceneNode* node = m_SceneManager->createSceneNode();
    st_SlaveObject record;
    record.entity = entity;
    record.node = node;
    record.position = position;
    if (const char* ref = element->Attribute("assetref"))
        record.assetRef = ref;
    node->attachObject(entity);
    if (TiXmlElement* offset = element->FirstChildElement("offset"))
        node->setPosition(ParseVector(offset->GetText()));
    if (TiXmlElement* rotation = element->FirstChildElement("rotation")) {
        const char* angle = rotation->Attribute("angle");
        float units = 0.0f;
        if (angle && !ParseFiniteFloat(angle, units))
            LOG_WARNING("The rotation angle '%s' of slave '%s' is not a finite number; 0 is used.", angle, id);
        // Ogre::Angle reads the number in the unit OGRE is set to, which is degrees unless it has
        // been changed.
        const Ogre::Radian a = Ogre::Angle(units);
        Ogre::Vector3 axis = ParseVector(rotation->GetText());
        // The element's text is the axis. A missing or zero axis cannot be normalised, so it means
        // no rotation.
        node->setOrientation(axis.isZeroLength() ? Ogre::Quaternion::IDENTITY : Ogre::Quaternion(a, axis.normalisedCopy()));
    }
    m_SlaveObjects[id] = record;
    RebuildEntityList();
    return true;
}

const st_SlaveObject* cl_Puppet::FindSlaveObject(const std::string& id) const
{
    // The pointer leads into the map and is good only as long as the slave stays in it; Unload
    // ends that.
    const auto it = m_SlaveObjects.find(id);
    return it == m_SlaveObjects.end() ? nullptr : &it->second;
}

st_SlaveObject cl_Puppet::GetSlaveObject(const std::string& name) const
{
    return FindByNameOrEntity(m_SlaveObjects, name);
}

void cl_Puppet::GetSlaveObjectList(std::list<st_SlaveObject>& list) const
{
    ListValues(m_SlaveObjects, list);
}

void cl_Puppet::GetSlaveObjectNameList(std::list<std::string>& list) const
{
    ListNames(m_SlaveObjects, list);
}

bool cl_Puppet::SetSlaveObjectVisible(const std::string& id, bool visible)
{
    // Looks for the id alone, whereas GetSlaveObject also accepts the name of the entity.
    const st_SlaveObject* s = FindSlaveObject(id);
    if (!s || !s->node)
        return false;
    s->node->setVisible(visible, true);
    return true;
}

Ogre::AnimationState* cl_Puppet::GetAnimationState(const std::string& slaveId, const std::string& animation) const
{
    const st_SlaveObject* s = FindSlaveObject(slaveId);
    Ogre::AnimationStateSet* states = s && s->entity ? s->entity->getAllAnimationStates() : nullptr;
    return states && states->hasAnimationState(animation) ? states->getAnimationState(animation) : nullptr;
}

Ogre::SceneNode* cl_Puppet::GetSceneRootNode() const
{
    return m_SceneManager && m_SceneManager->hasSceneNode("_game") ? m_SceneManager->getSceneNode("_game") : nullptr;
}

Ogre::SceneNode* cl_Puppet::ResolveSlaveObjectPosition(const std::string& slaveId, const std::string& position) const
{
    const st_SlaveObject* s = FindSlaveObject(slaveId);
    if (!s)
        return nullptr;
    // The slave's own position wins over the argument, and "parent" applies when both are empty. A
    // slave defined with "SceneRoot" goes to the scene root even if the caller passes "avatar".
    // Names that are not keywords are looked up as scene nodes, and an unknown one gives null.
    std::string where = position.empty() ? "parent" : position;
    if (!s->position.empty())
        where = s->position;
    if (where == "avatar" || where == "Avatar" || where == "parent" || where == "Parent")
        return m_SceneNode;
    if (where == "SceneRoot" || where == "sceneroot")
        return GetSceneRootNode();
    return m_SceneManager && m_SceneManager->hasSceneNode(where) ? m_SceneManager->getSceneNode(where) : nullptr;
}

void cl_Puppet::DetachAllSlaveObjects()
{
    for (auto& s : m_SlaveObjects) {
        Ogre::SceneNode* node = s.second.node;
        // Only unhooks the nodes; the slaves stay in m_SlaveObjects and can be attached again.
        if (node && node->getParent())
            node->getParent()->removeChild(node);
    }
}

// ---- Tag points and origins ----

bool cl_Puppet::HasNodeAndSkeleton() const
{
    if (!m_SceneNode) {
        LOG_ERROR("Puppet %s doesn't have SceneNode!", m_Name.c_str());
        return false;
    }
    if (!m_Skeleton) {
        LOG_ERROR("Puppet %s doesn't have Skeleton!", m_Name.c_str());
        return false;
    }
    return true;
}

void cl_Puppet::ApplyTagPointToSceneNode(const std::string& bone, const std::string& slaveId, Ogre::SceneNode* node)
{
    const st_SlaveObject* s = FindSlaveObject(slaveId);
    Ogre::SceneNode* parent = s && s->entity ? s->entity->getParentSceneNode() : nullptr;
    Ogre::SkeletonInstance* skeleton = s && s->entity ? s->entity->getSkeleton() : nullptr;
    if (!node || !parent || !skeleton || !skeleton->hasBone(bone)) {
        LOG_ERROR("SlaveObject's Tag point couldn't be resolved!");
        return;
    }
    Ogre::Bone* b = skeleton->getBone(bone);
    node->setPosition(parent->getOrientation() * b->_getDerivedPosition() + parent->_getDerivedPosition());
    node->setOrientation(parent->getOrientation() * b->_getDerivedOrientation());
}

void cl_Puppet::ApplyTagPointToSceneNode(const std::string& bone, Ogre::SceneNode* node)
{
    if (!HasNodeAndSkeleton())
        return;
    if (!node)
        return;
    if (!m_Skeleton->hasBone(bone)) {
        LOG_ERROR("Applying Tag point failed. Puppet '%s' doesn't have the bone '%s'!", m_Name.c_str(), bone.c_str());
        return;
    }
    Ogre::Bone* b = m_Skeleton->getBone(bone);
    node->setPosition(m_SceneNode->_getDerivedOrientation() * b->_getDerivedPosition() + m_SceneNode->_getDerivedPosition());
    node->setOrientation(m_SceneNode->getOrientation() * b->_getDerivedOrientation());
}

void cl_Puppet::ApplyAnimOriginToSceneNode(const std::string& animPath, Ogre::SceneNode* node)
{
    if (!HasNodeAndSkeleton())
        return;
    cl_PuppetAnimWeight* weight = ResolveAnimPath(animPath);
    cl_PuppetMainAnimation* main = weight ? weight->GetMainAnimation() : nullptr;
    Ogre::NodeAnimationTrack* track = main ? main->GetRootTrack() : nullptr;
    if (!node || !track || track->getNumKeyFrames() == 0)
        return;
    const Ogre::TransformKeyFrame* first = track->getNodeKeyFrame(0);
    // Places the node where the animation's root track begins, relative to the node's initial
    // state. The shift comes before the turn because a local shift follows the node's orientation
    // and would otherwise be swung round by the key's rotation.
    node->resetToInitialState();
    node->translate(first->getTranslate(), Ogre::Node::TS_LOCAL);
    node->rotate(first->getRotation(), Ogre::Node::TS_LOCAL);
}

Ogre::Vector3 cl_Puppet::GetBoneWorldPosition(const std::string& bone) const
{
    if (!m_SceneNode || !m_Skeleton || !m_Skeleton->hasBone(bone))
        return Ogre::Vector3::ZERO;
    Ogre::Bone* b = m_Skeleton->getBone(bone);
    // The bone's derived position is relative to the puppet, so it is turned and then shifted by
    // the node. With the node at (10,0,0) turned 90 degrees about Y, a bone at (0,0,5) lands at
    // (15,0,0).
    return m_SceneNode->_getDerivedOrientation() * b->_getDerivedPosition() + m_SceneNode->_getDerivedPosition();
}

// ---- Skeleton, poses and extra animations ----

cl_PuppetPose* cl_Puppet::GetPose(const std::string& name) const
{
    const auto it = m_Poses.find(name);
    return it == m_Poses.end() ? nullptr : it->second.get();
}

int cl_Puppet::PrepareForSceneNodeAnimation(Ogre::Skeleton* skeleton)
{
    if (!skeleton || skeleton->getNumAnimations() == 0) {
        LOG_ERROR("Skeleton has no animations!");
        return -1;
    }
    const Ogre::Skeleton::BoneList& roots = skeleton->getRootBones();
    if (roots.empty()) {
        LOG_ERROR("Skeleton has no root bone!");
        return -1;
    }
    // With one root bone there is none to spare for root motion, and -1 says so. With more, the
    // second one carries it. The skeleton itself is not changed here.
    if (roots.size() == 1)
        return -1;
    return roots[1]->getHandle();
}

void cl_Puppet::AutoAddMeshPoses(const std::string& meshName)
{
    Ogre::MeshPtr mesh = MakePuppetMesh(meshName);
    if (!mesh)
        return;
    const Ogre::PoseList& poses = mesh->getPoseList();
    // The mesh copy is kept by name, so a second submesh of the same file finds the animation
    // already there. In that case it is only checked that each pose has a track with a key.
    if (mesh->hasAnimation(POSE_ANIMATION)) {
        Ogre::Animation* animation = mesh->getAnimation(POSE_ANIMATION);
        for (const Ogre::Pose* pose : poses) {
            const bool ok = animation->hasVertexTrack(pose->getTarget()) &&
                            animation->getVertexTrack(pose->getTarget())->getNumKeyFrames() > 0;
            if (!ok)
                LOG_WARNING("Reusing the puppet_pose animation failed!");
        }
        return;
    }
    // An animation of length 0 that holds every pose in a single key per target. If poses 0 and 1
    // belong to target 1 and pose 2 to target 2, there are two tracks, the first with two
    // references. A mesh without poses gets an empty animation.
    Ogre::Animation* animation = mesh->createAnimation(POSE_ANIMATION, 0.0f);
    for (size_t i = 0; i < poses.size(); ++i) {
        const unsigned short target = poses[i]->getTarget();
        // Poses for one target share a track, as OGRE throws when a second one is created for it.
        Ogre::VertexAnimationTrack* track = animation->hasVertexTrack(target)
                                                ? animation->getVertexTrack(target)
                                                : animation->createVertexTrack(target, Ogre::VAT_POSE);
        Ogre::VertexPoseKeyFrame* key =
            track->getNumKeyFrames() > 0 ? track->getVertexPoseKeyFrame(0) : track->createVertexPoseKeyFrame(0.0f);
        // The reference is the pose's index in the mesh's list. Influence 0 keeps the pose at rest
        // until something raises it.
        key->addPoseReference(static_cast<unsigned short>(i), 0.0f);
    }
}

void cl_Puppet::LoadAdditionalAnimations(const std::string& skeletonFile)
{
    // A file that is already recorded is not merged again.
    if (std::find(m_MergedSkeletonFiles.begin(), m_MergedSkeletonFiles.end(), skeletonFile) != m_MergedSkeletonFiles.end())
        return;
    Ogre::SkeletonPtr file;
    try {
        file = Ogre::static_pointer_cast<Ogre::Skeleton>(Ogre::SkeletonManager::getSingleton().load(
            skeletonFile, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME));
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Skeleton '%s' could not be loaded: %s", skeletonFile.c_str(), e.getDescription().c_str());
    }
    RunCriticalUpdates();
    // The name of the first animation stands for the whole file: if the skeleton has it already,
    // nothing is merged. Nothing is merged either before a submesh with a skeleton exists.
    if (file && m_MasterSkeleton && file->getNumAnimations() > 0 &&
        !m_MasterSkeleton->hasAnimation(file->getAnimation(0)->getName()) && SharesBones(*file, skeletonFile)) {
        // Recorded before the merge, so that animations added before an exception are still
        // removed on unload.
        m_MergedSkeletonFiles.push_back(skeletonFile);
        Ogre::Skeleton::BoneHandleMap same(file->getNumBones());
        std::iota(same.begin(), same.end(), static_cast<unsigned short>(0));
        // Goes up whenever the set of animations in the master skeleton may change, here and on
        // removal, so a holder of older animation pointers can tell that they are out of date.
        ++m_SkeletonRevision;
        try {
            m_MasterSkeleton->_mergeSkeletonAnimations(file.get(), same);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Skeleton '%s' could not be merged: %s", skeletonFile.c_str(), e.getDescription().c_str());
        }
        RunCriticalUpdates();
    }
    // An entity's set of animation states does not follow the skeleton by itself, so each one is
    // refreshed to see the new animations.
    for (auto& s : m_SubMeshes)
        if (s.second.entity)
            s.second.entity->refreshAvailableAnimationState();
}

// Tracks are merged onto the bone of the same handle. OGRE would add bones the puppet lacks to
// a skeleton whose instances are already in use; a bone under another name would be moved by
// tracks meant for something else.
bool cl_Puppet::SharesBones(const Ogre::Skeleton& file, const std::string& skeletonFile) const
{
    for (unsigned short handle = 0; handle < file.getNumBones(); ++handle) {
        const Ogre::Bone* bone = file.getBone(handle);
        // Both handle and name have to match. The file may have fewer bones than the puppet but no
        // extra ones, which is what allows the map of equal handles in LoadAdditionalAnimations.
        if (handle < m_MasterSkeleton->getNumBones() && m_MasterSkeleton->getBone(handle)->getName() == bone->getName())
            continue;
        LOG_ERROR("Skeleton '%s' is not merged into puppet '%s': the puppet lacks its bone '%s'.", skeletonFile.c_str(),
                  m_Name.c_str(), bone->getName().c_str());
        return false;
    }
    return true;
}

void cl_Puppet::UnloadAllAdditionalAnimations()
{
    for (const std::string& fileName : m_MergedSkeletonFiles) {
        Ogre::SkeletonPtr file;
        try {
            // The file is fetched again because only its name was stored, and its animations'
            // names tell which ones to remove.
            file = Ogre::static_pointer_cast<Ogre::Skeleton>(Ogre::SkeletonManager::getSingleton().load(
                fileName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME));
        } catch (const Ogre::Exception&) {
        }
        if (file && m_MasterSkeleton)
            for (unsigned short i = 0; i < file->getNumAnimations(); ++i) {
                // This name belongs to the file's animation, so it stays readable after the one in
                // the master skeleton is gone.
                const std::string& name = file->getAnimation(i)->getName();
                if (m_MasterSkeleton->hasAnimation(name)) {
                    m_MasterSkeleton->removeAnimation(name);
                    ++m_SkeletonRevision;
                }
            }
        for (auto& s : m_SubMeshes)
            if (s.second.entity)
                s.second.entity->refreshAvailableAnimationState();
    }
    m_MergedSkeletonFiles.clear();
}

void cl_Puppet::LoadAdditionalVertexAnimations(const std::string& sourceMesh, const std::string& targetMesh)
{
    Ogre::MeshPtr source;
    try {
        source = Ogre::MeshManager::getSingleton().load(sourceMesh, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Mesh '%s' could not be loaded: %s", sourceMesh.c_str(), e.getDescription().c_str());
        return;
    }
    // Only the puppet's own copy receives the tracks; the shared mesh stays as it was.
    Ogre::MeshPtr target = GetPuppetMesh(targetMesh);
    if (!target) {
        LOG_WARNING("Vertex animations of '%s' need the mesh '%s' in the puppet.", sourceMesh.c_str(), targetMesh.c_str());
        return;
    }
    if (!source || !source->hasVertexAnimation())
        return;
    for (unsigned short a = 0; a < source->getNumAnimations(); ++a) {
        Ogre::Animation* src = source->getAnimation(a);
        // An animation the target already has is kept as it is, and one without vertex tracks is
        // passed over.
        if (src->getNumVertexTracks() == 0 || target->hasAnimation(src->getName()))
            continue;
        Ogre::Animation* dst = target->createAnimation(src->getName(), src->getLength());
        // The stored pair also holds a reference to the mesh, so it still exists when the
        // animation is removed.
        m_AddedVertexAnimations.push_back({target, src->getName()});
        for (const auto& t : src->_getVertexTrackList()) {
            const Ogre::VertexAnimationTrack* track = t.second;
            // Only tracks that blend poses are copied; morph tracks are left out.
            if (track->getAnimationType() != Ogre::VAT_POSE)
                continue;
            Ogre::VertexAnimationTrack* copy = dst->createVertexTrack(t.first, Ogre::VAT_POSE);
            for (unsigned short k = 0; k < track->getNumKeyFrames(); ++k) {
                const Ogre::VertexPoseKeyFrame* key = track->getVertexPoseKeyFrame(k);
                Ogre::VertexPoseKeyFrame* keyCopy = copy->createVertexPoseKeyFrame(key->getTime());
                // References are copied as plain indices, so both meshes must list their poses in
                // the same order, or other poses would move.
                for (const Ogre::VertexPoseKeyFrame::PoseRef& ref : key->getPoseReferences())
                    keyCopy->addPoseReference(ref.poseIndex, ref.influence);
            }
        }
    }
    for (Ogre::Entity* e : m_AllEntities)
        if (e->getMesh() == target)
            e->refreshAvailableAnimationState();
    // Refreshing may change the state sets, so the cached pose states are gathered again.
    RebuildEntityList();
}

void cl_Puppet::UnloadAllAdditionalVertexAnimations()
{
    // Checked first, as OGRE throws when asked to remove an animation that does not exist.
    for (auto& added : m_AddedVertexAnimations)
        if (added.first->hasAnimation(added.second))
            added.first->removeAnimation(added.second);
    m_AddedVertexAnimations.clear();
}

st_NormalizationGroup* cl_Puppet::GetNormalizationGroup(const std::string& name)
{
    for (auto& g : m_NormalizationGroups)
        if (g->name == name)
            return g.get();
    // Asking for an unknown name creates the group. Each group is a separate allocation, so
    // pointers handed out earlier stay good while the list grows, until Unload clears it. A new
    // group starts at the puppet's root pass.
    m_NormalizationGroups.push_back(std::make_unique<st_NormalizationGroup>());
    m_NormalizationGroups.back()->name = name;
    m_NormalizationGroups.back()->currentPass = &m_RootPass;
    return m_NormalizationGroups.back().get();
}

// ---- Light masks ----

unsigned cl_Puppet::GetLightMask() const
{
    Ogre::Entity* e = GetFirstSubMeshEntity();
    // The first submesh speaks for the whole puppet; a puppet without submeshes reports the full
    // mask.
    return e ? e->getLightMask() : FULL_LIGHT_MASK;
}

void cl_Puppet::SetLightMask(unsigned mask)
{
    // Slave objects are left out and keep their own masks.
    for (auto& s : m_SubMeshes)
        if (s.second.entity)
            s.second.entity->setLightMask(mask);
}

// ---- Events ----

void cl_Puppet::AddEventListener(IPuppetAnimationEventListener* listener, const std::string& name)
{
    // A name of the form "path#event" is split at the first '#': "skeletal/walk/run#step" listens
    // for "step" on that one animation. If the path leads to no animation, the request is dropped
    // without a message. A name without '#', or with it in front, is a puppet-wide event.
    const size_t hash = name.find('#');
    if (hash != std::string::npos && hash > 0) {
        cl_PuppetAnimWeight* node = ResolveAnimPath(name.substr(0, hash));
        if (node && node->GetMainAnimation())
            node->GetMainAnimation()->AddEventListener(listener, name.substr(hash + 1));
        return;
    }
    m_EventListeners[name].AddOnce(listener);
}

void cl_Puppet::RemoveEventListener(IPuppetAnimationEventListener* listener, const std::string& name)
{
    // Splits the name just as AddEventListener does, so the same string finds the same list again.
    const size_t hash = name.find('#');
    if (hash != std::string::npos && hash > 0) {
        cl_PuppetAnimWeight* node = ResolveAnimPath(name.substr(0, hash));
        if (node && node->GetMainAnimation())
            node->GetMainAnimation()->RemoveEventListener(listener, name.substr(hash + 1));
        return;
    }
    const auto it = m_EventListeners.find(name);
    if (it != m_EventListeners.end())
        it->second.Remove(listener);
}

void cl_Puppet::NotifyEventListeners(const std::string& event)
{
    // Looks up instead of indexing, so events nobody listens for do not leave empty lists behind.
    const auto it = m_EventListeners.find(event);
    if (it != m_EventListeners.end())
        it->second.Notify([&](IPuppetAnimationEventListener* l) { l->NotifyPuppetAnimationEvent(event); });
}

void cl_Puppet::PuppetAnimationEvent(cl_PuppetAnimation* animation, const std::string& event)
{
    // Passes the event on to puppet-wide listeners by name only; they are not told which animation
    // it came from.
    NotifyEventListeners(event);
}
