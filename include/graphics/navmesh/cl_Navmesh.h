#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/navmesh/NavmeshTypes.h"
#include "graphics/navmesh/cl_NavEdgeGraph.h"
#include "graphics/navmesh/cl_NavTriangleTree.h"

class cl_NavDebugView;

// The walkable surface of a scene: a welded triangle mesh in world coordinates with its edge
// graph, rim, ground-material ids and examine tags. Answers drops, surface and examine queries
// and path searches. The geometry works on plain position and index arrays; only the
// BuildFromMesh / AddExamineMesh entry points and the debug view touch OGRE resources.
class cl_Navmesh {
public:
    cl_Navmesh();
    ~cl_Navmesh();
    cl_Navmesh(const cl_Navmesh&) = delete;
    cl_Navmesh& operator=(const cl_Navmesh&) = delete;

    // ---- Building ----
    bool BuildFromMesh(const std::string& meshName, const Ogre::Vector3& position,
                       const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, int defaultSurfaceId);
    // Stored placement, default surface id 0.
    bool BuildFromMesh(const std::string& meshName);
    // The same build from the mesh's raw positions and triangle-list indices. A mesh whose
    // indices reach past the positions is refused and nothing changes.
    bool BuildFromArrays(const std::vector<Ogre::Vector3>& positions, const std::vector<uint32_t>& indices,
                         const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                         const Ogre::Vector3& scale, int defaultSurfaceId);
    // True when the mesh can become a navmesh (one submesh with its own vertex data, positions
    // as three floats, a triangle index list that stays within the vertices).
    bool Validate(const Ogre::MeshPtr& mesh);

    // ---- Drops and the inside test ----
    st_NavmeshHit Drop(const Ogre::Vector3& origin, const Ogre::Vector3& direction) const;
    st_NavmeshForcedHit ForceDrop(const Ogre::Vector3& origin, const Ogre::Vector3& direction) const;
    bool IsInsideTri(int triangle, const Ogre::Vector3& point) const;
    bool IsSameSide(int edge, const Ogre::Vector3& p1, const Ogre::Vector3& p2) const;

    // ---- Surfaces ----
    int GetSurfaceId(int triangle) const;
    void SetLocalSurfaceId(int surfaceId, const Ogre::Vector3& boxCentre, const Ogre::Vector3& boxHalfExtents);

    // ---- Examining ----
    bool AddExamineTag(int triangle, const std::string& tag);
    bool AddExamineMesh(const std::string& meshName, const std::string& tag, const Ogre::Vector3& position,
                        const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);
    bool AddExamineMesh(const std::string& meshName, const std::string& tag);
    // Tags every navmesh triangle that a triangle of the given mesh covers.
    bool AddExamineArrays(const std::vector<Ogre::Vector3>& positions, const std::vector<uint32_t>& indices,
                          const std::string& tag, const Ogre::Vector3& position,
                          const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);
    bool IsExaminableFrom(const Ogre::Vector3& position, const Ogre::Vector3& target, const std::string& tag,
                          float maxDistance) const;
    bool IsExaminableFrom(const Ogre::Vector3& position, const Ogre::Vector3& target, const std::string& tag) const;
    int FindMatchingTri(const Ogre::Vector3& p, const Ogre::Vector3& q, const Ogre::Vector3& r) const;
    bool GetSharedVertex(int triangleA, int triangleB, int& vertex) const;

    // ---- Path search ----
    // Searches only the edges near the cheapest chain (see cl_NavEdgeGraph) and gives the chain
    // and path the full flood below gives, or, where chains cost the same up to the rounding of
    // their float sums, one of that cost.
    void FindPath(const Ogre::Vector3& start, const Ogre::Vector3& end, std::list<PathNode>& path);
    bool BuildEdgeChain(int startTriangle, int endTriangle, std::list<int>& chain);
    // The same search by flooding the whole mesh: the plain form the fast one is checked and
    // measured against.
    void FindPathByFlood(const Ogre::Vector3& start, const Ogre::Vector3& end, std::list<PathNode>& path);
    bool BuildEdgeChainByFlood(int startTriangle, int endTriangle, std::list<int>& chain);
    void FloodEdges(std::vector<int>& current, std::vector<int>& next);
    void AddEdgesToRawPath(const std::list<int>& chain, std::vector<RawPathNode>& rawPath) const;
    float SmoothRawPath(std::vector<RawPathNode>& rawPath) const;
    // The same smoothing rating every crossing on every pass: what SmoothRawPath must equal.
    float SmoothRawPathFully(std::vector<RawPathNode>& rawPath) const;
    float GetPathNodeRating(const RawPathNode& previous, const RawPathNode& node, const RawPathNode& next) const;
    bool BuildTriChain(int startTriangle, int endTriangle, std::list<int>& chain);
    void FloodTris(std::vector<int>& current, std::vector<int>& next);
    void CullTriChain(std::list<int>& chain);

    // ---- Rim avoidance ----
    void SetRimAvoidance(bool enabled) { m_RimAvoidance = enabled ? 1 : 0; }
    bool GetRimAvoidance() const { return m_RimAvoidance != 0; }
    void SetRimDistance(float distance) { m_RimDistance = distance; }
    float GetRimDistance() const { return m_RimDistance; }

    // ---- Debug view ----
    void EnableDebugView(Ogre::SceneManager* sceneManager);
    void DisableDebugView();
    void ToggleDebugView(Ogre::SceneManager* sceneManager);
    bool IsDebugViewShown() const { return m_DebugView != nullptr; }

    // ---- Read access ----
    const std::set<int>& GetRimVertices() const { return m_RimVertices; }
    bool IsRimVertex(int vertex) const;
    const std::vector<Ogre::Vector3>& GetVertices() const { return m_Vertices; }
    const std::vector<NavEdge>& GetEdges() const { return m_Edges; }
    const std::vector<NavTriangle>& GetTriangles() const { return m_Triangles; }
    const std::vector<NavFloodNode>& GetFloodScratch() const { return m_Flood; }
    const std::map<std::string, int>& GetExamineTagTable() const { return m_ExamineTags; }
    int GetDefaultSurfaceId() const { return m_DefaultSurfaceId; }
    const Ogre::Vector3& GetPosition() const { return m_Position; }
    const Ogre::Quaternion& GetOrientation() const { return m_Orientation; }
    const Ogre::Vector3& GetScale() const { return m_Scale; }

    static const int DEFAULT_EXAMINE_DISTANCE = 220;

private:
    // Build steps.
    static void GenerateVertices(const std::vector<Ogre::Vector3>& meshPositions, std::vector<Ogre::Vector3>& welded,
                                 std::vector<int>& indexMap);
    static void TransfromVertices(std::vector<Ogre::Vector3>& vertices, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, const Ogre::Vector3& scale);
    void GenerateTriangles(const std::vector<uint32_t>& indices, const std::vector<int>& indexMap);
    void GenerateEdges();
    void FillRimLookUp();
    static bool CheckIndices(const std::vector<uint32_t>& indices, size_t vertexCount, const std::string& what);

    // Ray against one triangle's plane (the ray, else the reversed ray); false for a triangle
    // that does not face the ray or a plane the line misses.
    bool IntersectTrianglePlane(int triangle, const Ogre::Vector3& origin, const Ogre::Vector3& direction,
                                Ogre::Vector3& hit) const;
    static bool IsFiniteRay(const Ogre::Vector3& origin, const Ogre::Vector3& direction);
    // Nearest inside hit; distance gets its distance from the origin.
    int NearestInsideHit(const Ogre::Vector3& origin, const Ogre::Vector3& direction, Ogre::Vector3& point,
                         float& distance) const;

    std::set<int> m_RimVertices;
    std::vector<Ogre::Vector3> m_Vertices;
    std::vector<NavEdge> m_Edges;
    std::vector<NavTriangle> m_Triangles;
    std::map<std::string, int> m_ExamineTags;
    int m_DefaultExamineDistance = DEFAULT_EXAMINE_DISTANCE;
    std::unique_ptr<cl_NavDebugView> m_DebugView;
    std::vector<NavFloodNode> m_Flood;
    Ogre::Vector3 m_Position = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_Orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 m_Scale = Ogre::Vector3::UNIT_SCALE;
    int m_DefaultSurfaceId = 0;
    int m_RimAvoidance = 1;
    float m_RimDistance = 20.0f;

    // Path search.
    void FindPathWith(const Ogre::Vector3& start, const Ogre::Vector3& end, std::list<PathNode>& path, bool flood);
    // The chain into m_Chain, start to end; false, with an error, when there is none at all
    // (m_Chain is then left as it was). reached tells whether it ends at the end triangle.
    bool BuildChainWith(int startTriangle, int endTriangle, bool flood, bool& reached);
    // The raw path node crossing the edge, at its middle.
    RawPathNode Crossing(int edge) const;
    // The end edge of the chain (-1: none); reached tells whether it belongs to the end triangle.
    int SearchEdges(int startTriangle, int endTriangle, bool& reached);
    int CheapestEndEdge(int endTriangle) const;
    // GetPathNodeRating from the neighbours' crossing points and the edge's length.
    float RateCrossing(const Ogre::Vector3& previousPoint, const RawPathNode& node, const Ogre::Vector3& nextPoint,
                       float edgeLength) const;
    void ResetSearchScratch();

    std::vector<char> m_IsRimVertex;
    cl_NavTriangleTree m_Tree;
    std::vector<float> m_FloodProcessedCost;  // cost each entry had when its neighbours were last relaxed
    cl_NavEdgeGraph m_Graph;
    // Edges the last path search wrote; while m_FloodSparse holds, every other entry of the flood
    // scratch is unreached, so the next search resets only these.
    std::vector<int> m_FloodTouched;
    bool m_FloodSparse = false;
    // Kept between path searches so that they allocate nothing once warm: the last chain, the
    // raw path, and the list nodes of earlier paths for the points of later ones.
    std::vector<int> m_Chain;
    std::vector<RawPathNode> m_RawPath;
    std::list<PathNode> m_SparePathNodes;
};
