#pragma once
#include <list>
#include <string>
#include <vector>
#include <OgrePrerequisites.h>
#include <OgreRenderOperation.h>
#include <OgreVector.h>
#include "graphics/navmesh/NavmeshTypes.h"

class cl_Navmesh;

// Draws a navmesh (edges and the centres of triangles with a ground material) and the
// intermediate results of path searches into the 3D scene, below the scene root "_game".
class cl_NavDebugView {
public:
    explicit cl_NavDebugView(Ogre::SceneManager* sceneManager);
    ~cl_NavDebugView();
    cl_NavDebugView(const cl_NavDebugView&) = delete;
    cl_NavDebugView& operator=(const cl_NavDebugView&) = delete;

    void DisplayNavMesh(const cl_Navmesh& navmesh);
    // Creates a new lit material of that colour (red, green, blue) and returns its name.
    std::string GetChainMaterialName(const Ogre::Vector3& colour);
    void AddPath(const cl_Navmesh& navmesh, const std::list<PathNode>& path, const Ogre::Vector3& colour);
    void AddTransitions(const cl_Navmesh& navmesh, const std::vector<NavFloodNode>& flood, const Ogre::Vector3& colour);
    void AddEdgeChain(const cl_Navmesh& navmesh, const std::list<int>& chain, const Ogre::Vector3& colour);
    void AddTriChain(const cl_Navmesh& navmesh, const std::list<int>& chain, const Ogre::Vector3& colour);
    void Clear();

    Ogre::ManualObject* GetMeshObject() const { return m_MeshObject; }
    Ogre::ManualObject* GetPathObject() const { return m_PathObject; }
    const std::vector<std::string>& GetChainMaterials() const { return m_ChainMaterials; }

    static const char* const MATERIAL_GROUP;
    static const char* const MESH_MATERIAL;

private:
    void AddPathSection(const std::vector<Ogre::Vector3>& points, Ogre::RenderOperation::OperationType type,
                        const Ogre::Vector3& colour);

    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::SceneNode* m_Node = nullptr;
    Ogre::ManualObject* m_MeshObject = nullptr;
    Ogre::ManualObject* m_PathObject = nullptr;
    Ogre::MaterialPtr m_MeshMaterial;
    std::vector<std::string> m_ChainMaterials;
};
