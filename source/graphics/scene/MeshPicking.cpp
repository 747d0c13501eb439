#include "graphics/scene/MeshPicking.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include <OgreAny.h>
#include <OgreEntity.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgreNode.h>
#include <OgreSceneQuery.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <OgreUserObjectBindings.h>
#include "common/Logger.h"
#include "graphics/scene/cl_PickTree.h"

namespace {

struct st_VertexSource {
    const Ogre::VertexData* data = nullptr;
    // The mesh's own data: a software-skinned copy holds fresh positions only; whatever else
    // shares their buffer (texture coordinates, say) is not filled in there.
    const Ogre::VertexData* unskinned = nullptr;
    size_t offset = 0;  // start of its vertices in the output array
    bool copied = false;
};

// Reads the first element of the given semantic of every vertex as floats.
void ReadVertexElement(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic, size_t components,
                       std::vector<float>& out)
{
    out.assign(data->vertexCount * components, 0.0f);
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic);
    if (!element)
        return;
    if (Ogre::VertexElement::getBaseType(element->getType()) != Ogre::VET_FLOAT1 ||
        Ogre::VertexElement::getTypeCount(element->getType()) < components) {
        LOG_WARNING("Vertex element %i of unsupported type %i is read as zero.", int(semantic), int(element->getType()));
        return;
    }
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    if (!buffer)
        return;
    const size_t stride = buffer->getVertexSize();
    if (data->vertexStart + data->vertexCount > buffer->getNumVertices()) {
        LOG_WARNING("Vertex data reaches beyond its buffer; read as zero.");
        return;
    }
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    const unsigned char* vertex = static_cast<const unsigned char*>(lock.pData) + data->vertexStart * stride;
    for (size_t j = 0; j < data->vertexCount; ++j, vertex += stride) {
        float* value = nullptr;
        element->baseVertexPointerToElement(const_cast<unsigned char*>(vertex), &value);
        for (size_t k = 0; k < components; ++k)
            out[j * components + k] = value[k];
    }
}

// Reads the positions of every vertex into out, from out[offset] on; as ReadVertexElement, without
// the staging array.
void ReadVertexPositions(const Ogre::VertexData* data, std::vector<Ogre::Vector3>& out, size_t offset)
{
    Ogre::Vector3* target = out.data() + offset;
    std::fill(target, target + data->vertexCount, Ogre::Vector3::ZERO);
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    if (!element)
        return;
    if (Ogre::VertexElement::getBaseType(element->getType()) != Ogre::VET_FLOAT1 ||
        Ogre::VertexElement::getTypeCount(element->getType()) < 3) {
        LOG_WARNING("Vertex element %i of unsupported type %i is read as zero.", int(Ogre::VES_POSITION),
                    int(element->getType()));
        return;
    }
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    if (!buffer)
        return;
    const size_t stride = buffer->getVertexSize();
    if (data->vertexStart + data->vertexCount > buffer->getNumVertices()) {
        LOG_WARNING("Vertex data reaches beyond its buffer; read as zero.");
        return;
    }
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    const unsigned char* vertex =
        static_cast<const unsigned char*>(lock.pData) + data->vertexStart * stride + element->getOffset();
    for (size_t j = 0; j < data->vertexCount; ++j, vertex += stride) {
        float value[3];
        std::memcpy(value, vertex, sizeof(value));
        target[j] = Ogre::Vector3(value[0], value[1], value[2]);
    }
}

// Reads the entity's triangles. False without an entity or a mesh.
// With positionsOnly the indices and coordinates in out stay as they are (a new pose of the
// same triangles).
bool ReadTriangles(Ogre::Entity* entity, bool withCoords, bool animated, st_MeshTriangles& out,
                   bool positionsOnly = false)
{
    out.positions.clear();
    if (!positionsOnly) {
        out.coords.clear();
        out.indices.clear();
        out.hasCoords = withCoords;
    } else {
        withCoords = false;
    }
    if (!entity)
        return false;
    const Ogre::MeshPtr& mesh = entity->getMesh();
    if (!mesh)
        return false;

    const bool useSkinned = animated && entity->hasSkeleton();
    if (useSkinned) {
        // Ask for software skinning and force a fresh blend of the current pose.
        entity->addSoftwareAnimationRequest(false);
        if (entity->getAllAnimationStates())
            entity->getAllAnimationStates()->_notifyDirty();
        entity->_updateAnimation();
    }

    const unsigned short subCount = mesh->getNumSubMeshes();
    std::vector<st_VertexSource> sources(subCount);
    st_VertexSource shared;
    size_t vertexCount = 0;
    size_t totalIndices = 0;
    for (unsigned short i = 0; i < subCount; ++i) {
        Ogre::SubMesh* subMesh = mesh->getSubMesh(i);
        if (subMesh->useSharedVertices) {
            if (!shared.data) {
                shared.data = useSkinned ? entity->_getSkelAnimVertexData() : mesh->sharedVertexData;
                if (!shared.data)
                    shared.data = mesh->sharedVertexData;
                shared.unskinned = mesh->sharedVertexData;
                if (shared.data) {
                    shared.offset = vertexCount;
                    vertexCount += shared.data->vertexCount;
                }
            }
        } else {
            const Ogre::VertexData* data = subMesh->vertexData;
            if (useSkinned && entity->getSubEntity(i)->_getSkelAnimVertexData())
                data = entity->getSubEntity(i)->_getSkelAnimVertexData();
            sources[i].data = data;
            sources[i].unskinned = subMesh->vertexData;
            if (data) {
                sources[i].offset = vertexCount;
                vertexCount += data->vertexCount;
            }
        }
        if (subMesh->indexData && subMesh->indexData->indexBuffer)
            totalIndices += subMesh->indexData->indexCount / 3 * 3;
    }

    out.positions.resize(vertexCount);
    if (withCoords)
        out.coords.resize(vertexCount);
    if (!positionsOnly)
        out.indices.reserve(totalIndices);

    std::vector<float> values;
    auto copyVertices = [&](st_VertexSource& source) {
        if (!source.data || source.copied)
            return;
        source.copied = true;
        ReadVertexPositions(source.data, out.positions, source.offset);
        if (withCoords) {
            const Ogre::VertexData* coords = source.unskinned ? source.unskinned : source.data;
            ReadVertexElement(coords, Ogre::VES_TEXTURE_COORDINATES, 2, values);
            for (size_t j = 0; j < source.data->vertexCount && j < coords->vertexCount; ++j)
                out.coords[source.offset + j] = Ogre::Vector2(values[j * 2], values[j * 2 + 1]);
        }
    };

    for (unsigned short i = 0; i < subCount; ++i) {
        Ogre::SubMesh* subMesh = mesh->getSubMesh(i);
        st_VertexSource& source = subMesh->useSharedVertices ? shared : sources[i];
        copyVertices(source);
        if (!source.data || positionsOnly)
            continue;

        const Ogre::IndexData* indexData = subMesh->indexData;
        if (!indexData || !indexData->indexBuffer)
            continue;
        Ogre::HardwareIndexBufferSharedPtr buffer = indexData->indexBuffer;
        const size_t count = indexData->indexCount / 3 * 3;
        if (indexData->indexStart + count > buffer->getNumIndexes()) {
            LOG_WARNING("Index data of submesh %i of '%s' reaches beyond its buffer; skipped.", int(i),
                        mesh->getName().c_str());
            continue;
        }
        const bool use32 = buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
        Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
        const size_t limit = source.data->vertexCount;
        for (size_t k = 0; k < count; ++k) {
            const size_t at = indexData->indexStart + k;
            size_t value = use32 ? static_cast<const Ogre::uint32*>(lock.pData)[at]
                                 : static_cast<const Ogre::uint16*>(lock.pData)[at];
            if (value >= limit)
                value = 0;  // a broken index must not read outside the vertex array
            out.indices.push_back(static_cast<Ogre::uint32>(value + source.offset));
        }
    }

    if (useSkinned)
        entity->removeSoftwareAnimationRequest(false);
    return true;
}

void CollectMesh(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices, Ogre::Vector2** coords,
                 size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                 const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, bool animated)
{
    vertexCount = 0;
    indexCount = 0;
    vertices = nullptr;
    indices = nullptr;
    if (coords)
        *coords = nullptr;
    st_MeshTriangles triangles;
    if (!ReadTriangles(entity, coords != nullptr, animated, triangles))
        return;
    vertexCount = triangles.positions.size();
    indexCount = triangles.indices.size();
    vertices = new Ogre::Vector3[vertexCount];
    // One matrix for the whole mesh: cheaper than turning every vertex by the quaternion.
    Ogre::Matrix3 rotation;
    orientation.ToRotationMatrix(rotation);
    for (size_t j = 0; j < vertexCount; ++j)
        vertices[j] = rotation * (triangles.positions[j] * scale) + position;
    if (coords) {
        *coords = new Ogre::Vector2[vertexCount];
        std::copy(triangles.coords.begin(), triangles.coords.end(), *coords);
    }
    indices = new Ogre::uint32[indexCount];
    std::copy(triangles.indices.begin(), triangles.indices.end(), indices);
}

// What picking keeps of a mesh between rays (shared by its unskinned entities) or of one
// skinned entity. Entities hold it in their user bindings, so it goes with the last of them.
struct st_PickCache {
    // The geometry the triangles were read from: the mesh, how often it changed state
    // (reloads) and the vertex and index data of its submeshes.
    const Ogre::Mesh* mesh = nullptr;
    size_t meshState = 0;
    std::vector<std::uintptr_t> layout;
    st_MeshTriangles triangles;
    bool valid = false;
    // The positions are a skinned pose, not the mesh's own.
    bool skinnedPositions = false;
    // The tree fits the current positions.
    bool fitted = false;
    // Over the mesh-space positions; built once for the triangles, refitted to each new pose.
    cl_PickTree tree;
};

const char* const kPickCacheKey = "ruvo.picktriangles";

void AddVertexLayout(const Ogre::VertexData* data, std::vector<std::uintptr_t>& layout)
{
    layout.push_back(reinterpret_cast<std::uintptr_t>(data));
    if (!data)
        return;
    layout.push_back(data->vertexStart);
    layout.push_back(data->vertexCount);
    layout.push_back(reinterpret_cast<std::uintptr_t>(data->vertexDeclaration));
    for (const auto& binding : data->vertexBufferBinding->getBindings()) {
        layout.push_back(binding.first);
        layout.push_back(reinterpret_cast<std::uintptr_t>(binding.second.get()));
    }
}

void MeshLayout(const Ogre::Mesh* mesh, std::vector<std::uintptr_t>& layout)
{
    layout.clear();
    AddVertexLayout(mesh->sharedVertexData, layout);
    for (unsigned short i = 0; i < mesh->getNumSubMeshes(); ++i) {
        const Ogre::SubMesh* subMesh = mesh->getSubMesh(i);
        layout.push_back(subMesh->useSharedVertices);
        if (!subMesh->useSharedVertices)
            AddVertexLayout(subMesh->vertexData, layout);
        const Ogre::IndexData* indexData = subMesh->indexData;
        layout.push_back(reinterpret_cast<std::uintptr_t>(indexData));
        if (indexData) {
            layout.push_back(indexData->indexStart);
            layout.push_back(indexData->indexCount);
            layout.push_back(reinterpret_cast<std::uintptr_t>(indexData->indexBuffer.get()));
        }
    }
}

const char* const kPickPoseKey = "ruvo.pickpose";

std::shared_ptr<st_PickCache>* HeldCache(Ogre::Entity* entity, const char* key)
{
    Ogre::UserObjectBindings& bindings = entity->getUserObjectBindings();
    const Ogre::Any& stored = bindings.getUserAny(key);
    return const_cast<std::shared_ptr<st_PickCache>*>(Ogre::any_cast<std::shared_ptr<st_PickCache>>(&stored));
}

void HoldCache(Ogre::Entity* entity, const char* key, const std::shared_ptr<st_PickCache>& cache)
{
    entity->getUserObjectBindings().setUserAny(key, Ogre::Any(cache));
}

// Still read from the mesh as it is now, with coordinates when they are needed.
bool FitsMesh(const st_PickCache& cache, const Ogre::Mesh* mesh, bool withCoords)
{
    if (!cache.valid || cache.mesh != mesh || cache.meshState != mesh->getStateCount() ||
        (withCoords && !cache.triangles.hasCoords))
        return false;
    std::vector<std::uintptr_t> layout;
    MeshLayout(mesh, layout);
    return cache.layout == layout;
}

bool ReadInto(st_PickCache& cache, Ogre::Entity* entity, bool withCoords, bool skinned)
{
    const Ogre::MeshPtr& mesh = entity->getMesh();
    cache.tree.Clear();
    cache.valid = false;
    if (!ReadTriangles(entity, withCoords, skinned, cache.triangles))
        return false;
    cache.mesh = mesh.get();
    cache.meshState = mesh->getStateCount();
    MeshLayout(mesh.get(), cache.layout);
    cache.valid = true;
    cache.skinnedPositions = skinned;
    cache.tree.Build(cache.triangles.positions, cache.triangles.indices);
    cache.fitted = true;
    return true;
}

// Triangles and trees of unskinned meshes, shared by every entity of the mesh. The entities
// hold them; an entry goes when its last entity goes.
std::map<const Ogre::Mesh*, std::weak_ptr<st_PickCache>>& SharedMeshCaches()
{
    static std::map<const Ogre::Mesh*, std::weak_ptr<st_PickCache>> caches;
    return caches;
}

// The entity's triangles and the tree over them, in mesh space. An unskinned mesh reads its
// buffers and builds its tree once for all its entities; a software-skinned entity keeps its
// own copy, reads each new pose's positions and refits its tree to them.
struct st_PickGeometry {
    const st_MeshTriangles* triangles = nullptr;
    const cl_PickTree* tree = nullptr;
};

st_PickGeometry PickGeometry(Ogre::Entity* entity, bool withCoords, bool animated)
{
    st_PickGeometry geometry;
    const Ogre::MeshPtr& mesh = entity->getMesh();
    if (!mesh)
        return geometry;
    std::shared_ptr<st_PickCache> cache;
    if (animated && entity->hasSkeleton()) {
        std::shared_ptr<st_PickCache>* held = HeldCache(entity, kPickPoseKey);
        cache = held ? *held : nullptr;
        if (cache && FitsMesh(*cache, mesh.get(), withCoords)) {
            // A new pose of the same triangles.
            const size_t count = cache->triangles.positions.size();
            if (!ReadTriangles(entity, false, true, cache->triangles, true) ||
                cache->triangles.positions.size() != count) {
                cache->valid = false;
                return geometry;
            }
            cache->tree.Refit(cache->triangles.positions, cache->triangles.indices);
        } else {
            cache = std::make_shared<st_PickCache>();
            if (!ReadInto(*cache, entity, withCoords, true))
                return geometry;
            HoldCache(entity, kPickPoseKey, cache);
        }
    } else {
        std::shared_ptr<st_PickCache>* held = HeldCache(entity, kPickCacheKey);
        cache = held ? *held : nullptr;
        if (!cache || !FitsMesh(*cache, mesh.get(), withCoords)) {
            auto& caches = SharedMeshCaches();
            cache = caches[mesh.get()].lock();
            if (!cache || !FitsMesh(*cache, mesh.get(), withCoords)) {
                cache = std::make_shared<st_PickCache>();
                if (!ReadInto(*cache, entity, withCoords, false))
                    return geometry;
                for (auto it = caches.begin(); it != caches.end();)
                    it = it->second.expired() ? caches.erase(it) : std::next(it);
                caches[mesh.get()] = cache;
            }
            HoldCache(entity, kPickCacheKey, cache);
        }
    }
    geometry.triangles = &cache->triangles;
    geometry.tree = &cache->tree;
    return geometry;
}

// Nearest triangle of one entity; coords interpolated when asked for (front faces only then).
// The ray is taken into the mesh's own space, where the triangles and their tree are kept:
// the ray's parameter, and so the distance, stays the same under the affine map.
bool EntityNearest(Ogre::Entity* entity, const Ogre::Ray& ray, bool animated, Ogre::Vector2* coord, float& distance)
{
    Ogre::Node* node = entity ? entity->getParentNode() : nullptr;
    if (!node)
        return false;
    // The world scale: a puppet's body hangs below the node that carries the character's scale.
    const Ogre::Vector3 scale = node->_getDerivedScale();
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f)
        return false;  // flattened to nothing: no triangle can be hit
    const st_PickGeometry geometry = PickGeometry(entity, coord != nullptr, animated);
    if (!geometry.triangles)
        return false;
    const Ogre::Quaternion inverse = node->_getDerivedOrientation().Inverse();
    const Ogre::Ray local((inverse * (ray.getOrigin() - node->_getDerivedPosition())) / scale,
                          (inverse * ray.getDirection()) / scale);
    // A mirroring scale turns front faces into back faces in mesh space.
    const bool mirrored = scale.x * scale.y * scale.z < 0.0f;
    const std::vector<Ogre::Vector3>& vertices = geometry.triangles->positions;
    const std::vector<Ogre::uint32>& indices = geometry.triangles->indices;
    size_t i = 0;
    if (!geometry.tree->Nearest(local, vertices, indices, coord ? (mirrored ? 2 : 1) : 3, distance, i))
        return false;
    if (coord) {
        const Ogre::Vector3& k = vertices[indices[i]];
        const Ogre::Vector3& l = vertices[indices[i + 1]];
        const Ogre::Vector3& m = vertices[indices[i + 2]];
        const Ogre::Vector3 p = local.getPoint(distance);
        const Ogre::Real area = (l - k).crossProduct(m - k).length();
        if (area > 0.0f) {
            const std::vector<Ogre::Vector2>& coords = geometry.triangles->coords;
            const Ogre::Real wK = (l - p).crossProduct(m - p).length() / area;
            const Ogre::Real wL = (m - k).crossProduct(p - k).length() / area;
            *coord = coords[indices[i]] * wK + coords[indices[i + 1]] * wL + coords[indices[i + 2]] * (1.0f - wK - wL);
        }
    }
    return true;
}

st_HitResult HitTestImpl(Ogre::RaySceneQuery* query, Ogre::Vector2* coord, bool animated)
{
    st_HitResult result;
    if (!query)
        return result;
    const Ogre::Ray ray = query->getRay();
    Ogre::RaySceneQueryResult& hits = query->execute();

    Ogre::Real closest = -1.0f;
    for (const Ogre::RaySceneQueryResultEntry& entry : hits) {
        if (closest >= 0.0f && closest < entry.distance)
            break;
        if (!entry.movable || entry.movable->getMovableType() != "Entity")
            continue;
        Ogre::Entity* entity = static_cast<Ogre::Entity*>(entry.movable);
        Ogre::Vector2 entityCoord;
        float distance = 0.0f;
        if (!EntityNearest(entity, ray, animated, coord ? &entityCoord : nullptr, distance))
            continue;
        if (closest >= 0.0f && distance >= closest)
            continue;
        closest = distance;
        result.entity = entity;
        if (coord)
            *coord = entityCoord;
    }
    if (result.entity) {
        result.position = ray.getPoint(closest);
        result.hit = true;
    }
    return result;
}

}  // namespace

bool ReadMeshTriangles(Ogre::Entity* entity, bool withCoords, bool animated, st_MeshTriangles& out, bool positionsOnly)
{
    return ReadTriangles(entity, withCoords, animated, out, positionsOnly);
}

void ReadMeshLayout(const Ogre::Mesh* mesh, std::vector<std::uintptr_t>& layout)
{
    MeshLayout(mesh, layout);
}

void GetMeshInformation(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices,
                        size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                        const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, bool animated)
{
    CollectMesh(entity, vertexCount, vertices, nullptr, indexCount, indices, position, orientation, scale, animated);
}

void GetMeshInformationWithCoords(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices,
                                  Ogre::Vector2*& coords, size_t& indexCount, Ogre::uint32*& indices,
                                  const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                  const Ogre::Vector3& scale, bool animated)
{
    CollectMesh(entity, vertexCount, vertices, &coords, indexCount, indices, position, orientation, scale, animated);
}

st_HitResult PerTriangleHitTest(Ogre::RaySceneQuery* query, bool animated)
{
    return HitTestImpl(query, nullptr, animated);
}

st_HitResult PerTriangleHitTestWithCoords(Ogre::RaySceneQuery* query, Ogre::Vector2& coord, bool animated)
{
    return HitTestImpl(query, &coord, animated);
}

bool NearestTriangleHit(Ogre::Entity* entity, const Ogre::Ray& ray, bool animated, float& distance)
{
    return EntityNearest(entity, ray, animated, nullptr, distance);
}
