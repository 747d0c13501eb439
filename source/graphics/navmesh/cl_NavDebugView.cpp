/*
 * Draws a navmesh and the paths found on it into two manual objects that hang on one scene node.
 * The mesh object is rebuilt as a whole from a navmesh, in a material shared by the views. The
 * path object gathers sections instead: each Add method turns its input into points, and a common
 * helper adds them as one section with a material of its own. The names of those materials are
 * recorded so that clearing the paths can remove them again. Constructed without a scene manager,
 * a view creates nothing.
 */
#include "graphics/navmesh/cl_NavDebugView.h"
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/navmesh/cl_Navmesh.h"

const char* const cl_NavDebugView::MATERIAL_GROUP = "debug";
const char* const cl_NavDebugView::MESH_MATERIAL = "meshMaterial";

namespace {

// Several views may exist at once (one per navmesh); OGRE names must stay unique per scene
// manager, so later views get a numbered suffix.
int g_ViewSerial = 0;

// Returns base itself while it is free. The counter is shared by all bases and is not reset, so
// suffixes have gaps: if a second view finds its three base names taken, its node may get _1, its
// mesh object _2 and its path object _3.
std::string UniqueName(const std::string& base, const std::function<bool(const std::string&)>& taken)
{
    if (!taken(base))
        return base;
    std::string name;
    do {
        name = string_format("%s_%i", base.c_str(), ++g_ViewSerial);
    } while (taken(name));
    return name;
}

void EnsureMaterialGroup()
{
    // Creating a group that exists already makes OGRE throw, hence the check first.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(cl_NavDebugView::MATERIAL_GROUP))
        groups.createResourceGroup(cl_NavDebugView::MATERIAL_GROUP);
}

void SetLitColour(const Ogre::MaterialPtr& material, const Ogre::Vector3& colour)
{
    // Takes the first technique and pass if there are some, so colouring an existing material
    // again changes it in place instead of adding passes.
    Ogre::Technique* technique = material->getNumTechniques() > 0 ? material->getTechnique(0)
                                                                  : material->createTechnique();
    technique->setLightingEnabled(true);
    Ogre::Pass* pass = technique->getNumPasses() > 0 ? technique->getPass(0) : technique->createPass();
    pass->setDiffuse(Ogre::ColourValue(colour.x, colour.y, colour.z, 0.0f));
    pass->setAmbient(Ogre::ColourValue(colour.x, colour.y, colour.z));
    // With the full colour as self-illumination, the lines show even where no light reaches them.
    pass->setSelfIllumination(Ogre::ColourValue(colour.x, colour.y, colour.z));
}

}  // namespace

cl_NavDebugView::cl_NavDebugView(Ogre::SceneManager* sceneManager) : m_SceneManager(sceneManager)
{
    if (!m_SceneManager)
        return;
    Ogre::SceneNode* parent;
    // Asked first because getSceneNode throws for an unknown name.
    if (m_SceneManager->hasSceneNode("_game")) {
        parent = m_SceneManager->getSceneNode("_game");
    } else {
        LOG_WARNING("Scene node '_game' is missing; the navmesh is drawn below the root node.");
        parent = m_SceneManager->getRootSceneNode();
    }
    const std::string nodeName = UniqueName(
        "navDebugView_SceneNode", [this](const std::string& n) { return m_SceneManager->hasSceneNode(n); });
    m_Node = parent->createChildSceneNode(nodeName, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);

    auto makeObject = [this](const std::string& base) {
        const std::string name =
            UniqueName(base, [this](const std::string& n) { return m_SceneManager->hasManualObject(n); });
        Ogre::ManualObject* object = m_SceneManager->createManualObject(name);
        // Scene queries match their mask against these flags; with 0 no mask matches, so picking
        // rays do not hit the debug lines.
        object->setQueryFlags(0);
        object->setCastShadows(false);
        m_Node->attachObject(object);
        return object;
    };
    m_MeshObject = makeObject("navDebugView_MeshObject");
    m_PathObject = makeObject("navDebugView_PathObject");

    // Shared by every view; created by the first one and reused afterwards.
    EnsureMaterialGroup();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    m_MeshMaterial = materials.getByName(MESH_MATERIAL, MATERIAL_GROUP);
    if (!m_MeshMaterial)
        m_MeshMaterial = materials.create(MESH_MATERIAL, MATERIAL_GROUP);
    // Also runs when the material was found rather than created, which sets the same blue again.
    SetLitColour(m_MeshMaterial, Ogre::Vector3(0.0f, 0.0f, 1.0f));
}

// The scene manager must outlive the view, as it is used here to destroy what the constructor
// made. Path sections go before their materials, and both objects before the node they hang on.
cl_NavDebugView::~cl_NavDebugView()
{
    if (!m_SceneManager)
        return;
    Clear();
    m_SceneManager->destroyManualObject(m_MeshObject);
    m_SceneManager->destroyManualObject(m_PathObject);
    m_SceneManager->destroySceneNode(m_Node);
    // Drops only this view's reference; the material stays registered, because other views may
    // still draw with it.
    m_MeshMaterial.reset();
}

// Replaces the earlier drawing, so a changed navmesh shows only after another call. Paths are kept
// in the other object and stay as they are.
void cl_NavDebugView::DisplayNavMesh(const cl_Navmesh& navmesh)
{
    if (!m_MeshObject)
        return;
    m_MeshObject->clear();
    const std::vector<Ogre::Vector3>& vertices = navmesh.GetVertices();
    // A line list takes two positions for each line and joins nothing between pairs: 5 edges give
    // 10 positions.
    m_MeshObject->begin(MESH_MATERIAL, Ogre::RenderOperation::OT_LINE_LIST, MATERIAL_GROUP);
    for (const NavEdge& edge : navmesh.GetEdges()) {
        m_MeshObject->position(vertices[edge.vertexA]);
        m_MeshObject->position(vertices[edge.vertexB]);
    }
    m_MeshObject->end();
    m_MeshObject->begin(MESH_MATERIAL, Ogre::RenderOperation::OT_POINT_LIST, MATERIAL_GROUP);
    for (const NavTriangle& triangle : navmesh.GetTriangles()) {
        // Triangles with a negative surfaceId get no centre point, though their edges are still
        // drawn above.
        if (triangle.surfaceId >= 0)
            m_MeshObject->position(triangle.centre);
    }
    m_MeshObject->end();
}

std::string cl_NavDebugView::GetChainMaterialName(const Ogre::Vector3& colour)
{
    EnsureMaterialGroup();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // Numbered by how many materials this view holds: ChainMaterial0, then ChainMaterial1. If
    // another view has the name already, a suffix is added, as in ChainMaterial0_4.
    const std::string name =
        UniqueName(string_format("ChainMaterial%i", static_cast<int>(m_ChainMaterials.size())),
                   [&materials](const std::string& n) { return bool(materials.getByName(n, MATERIAL_GROUP)); });
    Ogre::MaterialPtr material = materials.create(name, MATERIAL_GROUP);
    SetLitColour(material, colour);
    // Recorded under the final name, suffix included, since Clear removes materials by exactly
    // this name.
    m_ChainMaterials.push_back(name);
    return name;
}

void cl_NavDebugView::AddPathSection(const std::vector<Ogre::Vector3>& points,
                                     Ogre::RenderOperation::OperationType type, const Ogre::Vector3& colour)
{
    // Checked before a material is made, so a view without objects does not register any.
    if (!m_PathObject)
        return;
    // Each call opens a further section beside the earlier ones, so paths in different colours can
    // be shown together until Clear.
    m_PathObject->begin(GetChainMaterialName(colour), type, MATERIAL_GROUP);
    for (const Ogre::Vector3& p : points)
        m_PathObject->position(p);
    m_PathObject->end();
}

void cl_NavDebugView::AddPath(const cl_Navmesh& navmesh, const std::list<PathNode>& path, const Ogre::Vector3& colour)
{
    std::vector<Ogre::Vector3> points;
    for (const PathNode& node : path)
        points.push_back(node.position);
    AddPathSection(points, Ogre::RenderOperation::OT_LINE_STRIP, colour);
}

// Expects flood to be indexed like the navmesh edges, entry i belonging to edge i. The loop ends
// with the shorter of the two.
void cl_NavDebugView::AddTransitions(const cl_Navmesh& navmesh, const std::vector<NavFloodNode>& flood,
                                     const Ogre::Vector3& colour)
{
    const std::vector<NavEdge>& edges = navmesh.GetEdges();
    const std::vector<Ogre::Vector3>& vertices = navmesh.GetVertices();
    std::vector<Ogre::Vector3> points;
    for (size_t i = 0; i < flood.size() && i < edges.size(); ++i) {
        // Only edges entered from another edge have a previous one. With 5 entries of which 2 have
        // it, 4 points are collected and two separate lines drawn.
        if (flood[i].previous != -1) {
            points.push_back(vertices[edges[i].vertexA]);
            points.push_back(vertices[edges[i].vertexB]);
        }
    }
    AddPathSection(points, Ogre::RenderOperation::OT_LINE_LIST, colour);
}

void cl_NavDebugView::AddEdgeChain(const cl_Navmesh& navmesh, const std::list<int>& chain, const Ogre::Vector3& colour)
{
    std::vector<Ogre::Vector3> points;
    // The chain holds edge indexes, used unchecked, so it must come from this same navmesh. The
    // strip joins neighbours: 4 edges give 3 segments.
    for (int edge : chain)
        points.push_back(navmesh.GetEdges()[edge].midpoint);
    AddPathSection(points, Ogre::RenderOperation::OT_LINE_STRIP, colour);
}

void cl_NavDebugView::AddTriChain(const cl_Navmesh& navmesh, const std::list<int>& chain, const Ogre::Vector3& colour)
{
    std::vector<Ogre::Vector3> points;
    // Triangle indexes here, not edge indexes; passing the wrong kind of chain would compile just
    // as well.
    for (int triangle : chain)
        points.push_back(navmesh.GetTriangles()[triangle].centre);
    AddPathSection(points, Ogre::RenderOperation::OT_LINE_STRIP, colour);
}

// Removes the paths but leaves the mesh drawing alone. Sections are cleared first, so none still
// uses a material when it is removed.
void cl_NavDebugView::Clear()
{
    if (m_PathObject)
        m_PathObject->clear();
    // The pointer form can be null when the manager is gone already, where getSingleton would not
    // allow a check.
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (materials) {
        for (const std::string& name : m_ChainMaterials)
            materials->remove(name, MATERIAL_GROUP);
    }
    // Emptying the list also starts the numbering of chain materials at 0 again.
    m_ChainMaterials.clear();
}
