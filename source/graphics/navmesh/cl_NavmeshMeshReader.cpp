// The navmesh's entry points that read OGRE meshes: loading, validation and buffer read-back.
#include <array>
#include <cstring>
#include <OgreHardwareBuffer.h>
#include <OgreHardwareIndexBuffer.h>
#include <OgreHardwareVertexBuffer.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSubMesh.h>
#include "common/Logger.h"
#include "graphics/navmesh/cl_Navmesh.h"

namespace {

// Failure gives a null pointer, which ReadMesh turns into a failed read, so callers can pass the
// result on without a test of their own.
Ogre::MeshPtr LoadReadableMesh(const std::string& meshName)
{
    Ogre::MeshManager* manager = Ogre::MeshManager::getSingletonPtr();
    if (!manager) {
        LOG_ERROR("Mesh '%s' can't be loaded: OGRE is not running.", meshName.c_str());
        return Ogre::MeshPtr();
    }
    try {
        // Shadow buffers keep a readable copy of the vertex and index data.
        return manager->load(meshName, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME,
                             Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
                             true, true);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Mesh '%s' couldn't be loaded: %s", meshName.c_str(), e.getDescription().c_str());
        return Ogre::MeshPtr();
    }
}

// Positions of the first submesh's own vertices and its triangle-list indices. checkSubmeshCount
// refuses meshes with more than one submesh (the navmesh itself); examine meshes only use the first.
bool ReadMesh(const Ogre::MeshPtr& mesh, bool checkSubmeshCount, std::vector<Ogre::Vector3>& positions,
              std::vector<uint32_t>& indices)
{
    // The arrays may be partly filled when a later check fails, so only a return value of true
    // makes them usable.
    positions.clear();
    indices.clear();
    if (!mesh) {
        LOG_ERROR("mesh pointer is NULL.");
        return false;
    }
    const std::string& name = mesh->getName();
    if (mesh->getNumSubMeshes() == 0) {
        LOG_ERROR("No SubMeshes available.");
        return false;
    }
    // Quietly reading just the first of several submeshes would leave holes in a navmesh, so the
    // mesh is refused instead.
    if (checkSubmeshCount && mesh->getNumSubMeshes() > 1) {
        LOG_ERROR("Multiple SubSeshes are not supported.");
        return false;
    }
    Ogre::SubMesh* sub = mesh->getSubMesh(0);
    if (sub->useSharedVertices) {
        LOG_ERROR("Shared vertices are not supported.");
        return false;
    }
    Ogre::VertexData* vertexData = sub->vertexData;
    if (!vertexData) {
        LOG_ERROR("Mesh '%s' has no vertex data.", name.c_str());
        return false;
    }
    // The declaration tells where the position sits within a vertex and in which buffer, as
    // exporters may order the elements differently.
    const Ogre::VertexElement* element =
        vertexData->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    if (!element || element->getType() != Ogre::VET_FLOAT3) {
        LOG_ERROR("Mesh '%s' has no positions of three floats.", name.c_str());
        return false;
    }
    const size_t vertexCount = vertexData->vertexCount;
    // A mesh without vertices skips the buffer checks and passes if it has no indices either.
    if (vertexCount > 0) {
        if (!vertexData->vertexBufferBinding->isBufferBound(element->getSource())) {
            LOG_ERROR("Mesh '%s' has no buffer for its positions.", name.c_str());
            return false;
        }
        Ogre::HardwareVertexBufferSharedPtr buffer = vertexData->vertexBufferBinding->getBuffer(element->getSource());
        const size_t stride = buffer->getVertexSize();
        // Checked before anything is copied, since memcpy would run past the buffer. The position
        // must also fit into one vertex: with a stride of 32, offset 20 ends exactly at 32 and is
        // accepted, while 24 would end at 36.
        if (vertexCount > buffer->getNumVertices() || element->getOffset() + 3 * sizeof(float) > stride) {
            LOG_ERROR("Mesh '%s' claims more vertex data than its buffer holds.", name.c_str());
            return false;
        }
        positions.resize(vertexCount);
        // The guard unlocks the buffer at the end of the block, also when something throws in
        // between.
        Ogre::HardwareBufferLockGuard lock(buffer.get(), Ogre::HardwareBuffer::HBL_READ_ONLY);
        const unsigned char* base = static_cast<const unsigned char*>(lock.pData);
        for (size_t i = 0; i < vertexCount; ++i) {
            std::array<float, 3> xyz;
            // Steps by whole vertices and skips the other elements: with stride 32 and offset 0,
            // vertex 2 starts at byte 64. Copying bytes avoids relying on the buffer's alignment
            // for floats.
            std::memcpy(xyz.data(), base + i * stride + element->getOffset(), sizeof(xyz));
            positions[i] = Ogre::Vector3(xyz[0], xyz[1], xyz[2]);
        }
    }

    Ogre::IndexData* indexData = sub->indexData;
    // Rounds down to whole triangles, so 8 indices count as 6, and missing index data counts as
    // none.
    const size_t indexCount = indexData ? indexData->indexCount / 3 * 3 : 0;
    if (indexCount > 0) {
        Ogre::HardwareIndexBufferSharedPtr buffer = indexData->indexBuffer;
        if (!buffer || indexCount > buffer->getNumIndexes()) {
            LOG_ERROR("Mesh '%s' claims more indices than its index buffer holds.", name.c_str());
            return false;
        }
        indices.resize(indexCount);
        Ogre::HardwareBufferLockGuard lock(buffer.get(), Ogre::HardwareBuffer::HBL_READ_ONLY);
        if (buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT) {
            std::memcpy(indices.data(), lock.pData, indexCount * sizeof(uint32_t));
        } else {
            // 16-bit indices can't be copied straight into 32-bit ones, as two would land in each
            // element. They are read in their own size and widened one by one.
            std::vector<uint16_t> shorts(indexCount);
            std::memcpy(shorts.data(), lock.pData, indexCount * sizeof(uint16_t));
            std::copy(shorts.begin(), shorts.end(), indices.begin());
        }
    }
    // Needed here although BuildFromArrays checks again, because Validate stops after reading and
    // has to report bad indices as well.
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertexCount) {
            LOG_ERROR("Mesh '%s': index %u at position %u lies outside its %u vertices.", name.c_str(),
                      static_cast<unsigned>(indices[i]), static_cast<unsigned>(i), static_cast<unsigned>(vertexCount));
            return false;
        }
    }
    return true;
}

// Turns OGRE's exceptions into a plain false, so the public methods report failure in one way. The
// handler may use mesh because ReadMesh returns for a null pointer before anything could throw.
bool ReadMeshSafely(const Ogre::MeshPtr& mesh, bool checkSubmeshCount, std::vector<Ogre::Vector3>& positions,
                    std::vector<uint32_t>& indices)
{
    try {
        return ReadMesh(mesh, checkSubmeshCount, positions, indices);
    } catch (const Ogre::Exception& e) {
        // Locking can fail, for instance on a buffer loaded elsewhere without a readable copy.
        LOG_ERROR("Mesh '%s' couldn't be read: %s", mesh->getName().c_str(), e.getDescription().c_str());
        positions.clear();
        indices.clear();
        return false;
    }
}

}  // namespace

// Reads the whole mesh into throwaway arrays, so it applies the same tests as a build's reading
// step. A mesh that passes can still be refused by BuildFromArrays, which also wants the placed
// vertices to be finite.
bool cl_Navmesh::Validate(const Ogre::MeshPtr& mesh)
{
    std::vector<Ogre::Vector3> positions;
    std::vector<uint32_t> indices;
    return ReadMeshSafely(mesh, true, positions, indices);
}

bool cl_Navmesh::BuildFromMesh(const std::string& meshName, const Ogre::Vector3& position,
                               const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, int defaultSurfaceId)
{
    Ogre::MeshPtr mesh = LoadReadableMesh(meshName);
    std::vector<Ogre::Vector3> positions;
    std::vector<uint32_t> indices;
    if (!ReadMeshSafely(mesh, true, positions, indices))
        return false;
    return BuildFromArrays(positions, indices, position, orientation, scale, defaultSurfaceId);
}

// Loads another mesh at the placement of the last successful build: after one at (10, 0, 0), the
// new mesh stands there too. The default surface id is not carried over but becomes 0.
bool cl_Navmesh::BuildFromMesh(const std::string& meshName)
{
    // Copies: the build overwrites the stored placement with its arguments.
    const Ogre::Vector3 position = m_Position;
    const Ogre::Quaternion orientation = m_Orientation;
    const Ogre::Vector3 scale = m_Scale;
    return BuildFromMesh(meshName, position, orientation, scale, 0);
}

// Tags the navmesh triangles that coincide with those of this mesh, so the navmesh has to be built
// first and a rebuild calls for adding the tags again.
bool cl_Navmesh::AddExamineMesh(const std::string& meshName, const std::string& tag, const Ogre::Vector3& position,
                                const Ogre::Quaternion& orientation, const Ogre::Vector3& scale)
{
    Ogre::MeshPtr mesh = LoadReadableMesh(meshName);
    std::vector<Ogre::Vector3> positions;
    std::vector<uint32_t> indices;
    if (!ReadMeshSafely(mesh, false, positions, indices))
        return false;
    return AddExamineArrays(positions, indices, tag, position, orientation, scale);
}

// Takes the mesh's coordinates as they are, not at the navmesh's stored placement. If the navmesh
// was moved, turned or scaled, the overload with a placement is needed for the corners to meet
// within the tolerance of FindMatchingTri.
bool cl_Navmesh::AddExamineMesh(const std::string& meshName, const std::string& tag)
{
    return AddExamineMesh(meshName, tag, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE);
}
