/*
 * Lets scene code run without a render system or real item and character managers. FakeNeighbours
 * takes the scene's requests: actions such as adding or moving go into one ordered text log,
 * placements and navmeshes into containers of their own, and lookups are answered from public
 * tables that a test fills beforehand. SceneWorld owns the headless OGRE scene and a pick camera.
 * MakeQuadMesh needs the OGRE managers alive, so a SceneWorld comes first, then the mesh, then
 * Place with that mesh's name.
 */
#pragma once
// A scene built in code on an OGRE root without a render system, its items and characters
// in real pools and game state, and a stand-in for the item and character managers.
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>
#include <OgreSubMesh.h>
#include "graphics/scene/backdrops/HeadlessScene.h"
#include "common/Seam.h"
#include "graphics/scene/ISceneNeighbours.h"
#include "graphics/scene/cl_Scene.h"
#include "pools/PoolsTestSupport.h"

// Records what the scene asks of its neighbours; answers from small tables.
class FakeNeighbours : public ISceneNeighbours {
public:
    void AddItem(const std::string& item, const std::string& location) override { Call("additem " + item + " " + location); }
    // The one-argument overload logs its own word, so a test can tell the two AddItem calls apart.
    void AddItem(const std::string& item) override { Call("addatmo " + item); }
    void RemoveItem(const std::string& item) override { Call("removeitem " + item); }
    void MoveItem(const std::string& item, const std::string& location) override { Call("moveitem " + item + " " + location); }
    void LoadItem(const std::string& item) override { Call("loaditem " + item); }
    bool SetSceneItemLocation(const std::string& item, const st_SceneObjectLocation& location) override
    {
        // Kept in a table instead of the call log; a second placement of the same item overwrites
        // the first.
        placed[item] = location;
        return true;
    }
    // Replaces whatever the caller's map held; nothing is merged.
    void GetPersistentAtmoObjects(std::map<std::string, st_SceneObjectLocation>& objects) override { objects = atmo; }
    void LoadSceneIncludes(TiXmlElement* characters, TiXmlElement* items) override
    {
        // A dash marks a null element: characters without items gives "includes c-".
        Call(std::string("includes ") + (characters ? "c" : "-") + (items ? "i" : "-"));
    }
    cl_PatchItem* GetPatchItem(const std::string& id) override
    {
        const auto it = patchItems.find(id);
        return it == patchItems.end() ? nullptr : it->second;
    }
    void AddCharacter(const std::string& id, const std::string& location) override { Call("addchar " + id + " " + location); }
    void RemoveCharacter(const std::string& id) override { Call("removechar " + id); }
    void MoveCharacter(const std::string& id, const std::string& location) override { Call("movechar " + id + " " + location); }
    // Null is recorded like any other pointer, so the list shows each call in order.
    void ApplyNavmeshToAll(cl_Navmesh* navmesh) override { navmeshes.push_back(navmesh); }
    bool GetCharacterPlacement(const std::string& id, bool avatarAlias, std::string& custom, std::string& state) override
    {
        std::string key = id;
        // With the alias allowed, "" and "avatar" both look up "char_hero" by default; without it
        // they are looked up as they stand.
        if (avatarAlias && (id.empty() || id == "avatar"))
            key = avatar;
        const auto it = characters.find(key);
        // For an unknown character the two output strings keep the caller's values.
        if (it == characters.end())
            return false;
        custom = it->second.first;
        state = it->second.second;
        return true;
    }
    cl_SceneObject* GetSceneObject(const std::string& id) override
    {
        const auto it = focus.find(id);
        // The pointer is really a scene node in disguise. It may be compared or handed to
        // GetFocusNode, which casts it back, but calling a cl_SceneObject member through it is
        // undefined behaviour.
        return it == focus.end() ? nullptr : reinterpret_cast<cl_SceneObject*>(it->second);
    }
    Ogre::SceneNode* GetFocusNode(cl_SceneObject* object) override { return reinterpret_cast<Ogre::SceneNode*>(object); }
    std::string GetSceneObjectIdByEntityName(const std::string& name) override
    {
        const auto it = owners.find(name);
        return it == owners.end() ? "" : it->second;
    }
    void FadeToScene(const std::string& scene) override { Call("fade " + scene); }
    void ShowExitCursor(bool show) override { exitCursor = show; }

    void Call(const std::string& call) { calls.push_back(call); }

    // Entries are a verb and its arguments split by single spaces, in call order, for example
    // "moveitem lamp table".
    std::vector<std::string> calls;
    std::map<std::string, st_SceneObjectLocation> placed;
    std::map<std::string, st_SceneObjectLocation> atmo;
    std::vector<cl_Navmesh*> navmeshes;
    std::string avatar = "char_hero";
    // character id -> (custom off position, visual state)
    std::map<std::string, std::pair<std::string, std::string>> characters;
    // scene object id -> its focus node (stands in for the object itself)
    std::map<std::string, Ogre::SceneNode*> focus;
    // entity name -> owning scene object id
    std::map<std::string, std::string> owners;
    bool exitCursor = false;
    // Raw pointers that are not owned here; whoever fills the table keeps the items alive.
    std::map<std::string, cl_PatchItem*> patchItems;
};

// A w x h quad facing +z in the z = 0 plane, centred on the origin; optionally skinned to
// one bone "root" of its own skeleton, subdivided into cells x cells squares.
inline Ogre::MeshPtr MakeQuadMesh(const std::string& name, float w, float h, bool skinned = false, int cells = 1)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
    std::vector<float> positions;
    // Vertices run row by row from the bottom left, cells + 1 per row. With w = 2 and cells = 2, x
    // takes -1, 0 and 1, and there are nine vertices. cells must be at least 1, since it is a
    // divisor.
    for (int row = 0; row <= cells; ++row)
        for (int column = 0; column <= cells; ++column)
            positions.insert(positions.end(),
                             {-w / 2 + w * column / cells, -h / 2 + h * row / cells, 0.0f});
    std::vector<Ogre::uint32> indices;
    const Ogre::uint32 stride = Ogre::uint32(cells + 1);
    for (Ogre::uint32 row = 0; row < Ogre::uint32(cells); ++row)
        for (Ogre::uint32 column = 0; column < Ogre::uint32(cells); ++column) {
            const Ogre::uint32 a = row * stride + column;
            // Both triangles run counter-clockwise seen from +z, which makes that the front side.
            // For one cell the stride is 2 and the indices are 0, 1, 3 and 0, 3, 2.
            indices.insert(indices.end(), {a, a + 1, a + stride + 1, a, a + stride + 1, a + stride});
        }
    auto* data = new Ogre::VertexData();
    data->vertexCount = positions.size() / 3;
    data->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    // The vertex size of 12 bytes is three floats and must match both the declaration and the
    // packed positions.
    auto vertices = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        12, data->vertexCount, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    vertices->writeData(0, vertices->getSizeInBytes(), positions.data(), true);
    data->vertexBufferBinding->setBinding(0, vertices);
    // The mesh takes ownership of the vertex data and deletes it, so it isn't freed here.
    mesh->sharedVertexData = data;
    Ogre::SubMesh* subMesh = mesh->createSubMesh();
    subMesh->useSharedVertices = true;
    auto buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    buffer->writeData(0, buffer->getSizeInBytes(), indices.data(), true);
    subMesh->indexData->indexBuffer = buffer;
    subMesh->indexData->indexCount = indices.size();
    if (skinned) {
        // Created as manual, so no skeleton file is looked for. The bone must exist before the
        // binding pose is taken, as that pose is the reference for later bone movement.
        Ogre::SkeletonPtr skeleton =
            Ogre::SkeletonManager::getSingleton().create(name + ".skeleton", "General", true);
        skeleton->createBone("root", 0);
        skeleton->setBindingPose();
        skeleton->load();
        mesh->_notifySkeleton(skeleton);
        // Full weight on bone 0 makes the whole quad follow "root" rigidly. The assignments have
        // to be in place before they are compiled into the vertex data.
        for (unsigned i = 0; i < data->vertexCount; ++i)
            mesh->addBoneAssignment(Ogre::VertexBoneAssignment{i, 0, 1.0f});
        mesh->_compileBoneAssignments();
        // Wide bounds, so the query reports it in every pose.
        mesh->_setBounds(Ogre::AxisAlignedBox(-50, -50, -50, 50, 50, 50));
    } else {
        // A little depth keeps the flat quad's box from having zero thickness.
        mesh->_setBounds(Ogre::AxisAlignedBox(-w / 2, -h / 2, -0.1f, w / 2, h / 2, 0.1f));
    }
    // Larger than needed: a 2 x 2 quad gets radius 2, while its corners lie about 1.41 from the
    // centre.
    mesh->_setBoundingSphereRadius(std::max(w, h));
    mesh->load();
    return mesh;
}

// An OGRE world whose camera stands at the origin looking down -z, 90 degrees wide.
struct SceneWorld {
    SceneWorld()
    {
        pickCamera = ogre.scene->createCamera("LocationCam");
        pickCamera->setFOVy(Ogre::Degree(90.0f));
        // With a square aspect the horizontal angle is 90 degrees too, so at depth 10 the view
        // spans -10 to 10 both ways.
        pickCamera->setAspectRatio(1.0f);
        pickCamera->setNearClipDistance(1.0f);
        pickCamera->setFarClipDistance(1000.0f);
        ogre.scene->getRootSceneNode()->attachObject(pickCamera);
    }
    ~SceneWorld()
    {
        // Members are destroyed after this body, so the OGRE managers still exist here.
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
    }
    // An entity of the mesh under the game root at a position; its node is named after it.
    Ogre::Entity* Place(const std::string& name, const std::string& mesh, const Ogre::Vector3& position)
    {
        Ogre::Entity* entity = ogre.scene->createEntity(name, mesh);
        Ogre::SceneNode* node = ogre.gameRoot->createChildSceneNode(name + "_node", position);
        node->attachObject(entity);
        // No frame is rendered to refresh the graph, so world transforms and bounds are brought up
        // to date by hand; a scene query could otherwise see the old ones.
        ogre.scene->getRootSceneNode()->_update(true, false);
        return entity;
    }
    // A node with nothing attached, usable where only a position matters, such as a value in the
    // focus table.
    Ogre::SceneNode* Node(const std::string& name, const Ogre::Vector3& position = Ogre::Vector3::ZERO)
    {
        Ogre::SceneNode* node = ogre.gameRoot->createChildSceneNode(name, position);
        ogre.scene->getRootSceneNode()->_update(true, false);
        return node;
    }

    HeadlessScene ogre;
    Ogre::Camera* pickCamera = nullptr;
};
