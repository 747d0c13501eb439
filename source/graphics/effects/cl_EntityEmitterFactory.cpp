/*
 * Emits particles from the surface of an entity's mesh in its current pose. When particles are
 * due, _getEmissionCount refreshes the triangles, and _initParticle then places each particle on a
 * triangle picked according to the distribution. Property changes only store values and mark
 * cached data as outdated; the mesh is read at the next emission. Triangles stay in mesh space and
 * are moved to world space one at a time when picked. The factory creates the emitters and records
 * them in its list.
 */
#include "graphics/effects/cl_EntityEmitterFactory.h"
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include <Ogre.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/Seam.h"
#include "graphics/scene/IScenePuppets.h"
#include "graphics/scene/MeshPicking.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {

// The order must match EntitySurfaceDistribution, since a word's place is cast to the enum and the
// enum is used as an index.
const char* const kDistributionWords[] = {"homogeneous", "heterogeneous_1", "heterogeneous_2", "vertex", "edge"};

} // namespace

cl_EntityEmitter::cl_EntityEmitter(Ogre::ParticleSystem* system) : ParticleKit::ParticleEmitter(system, "Entity")
{
    declareProperty("entity_name", "Entity, or scene object and sub-mesh joined by a full stop, that emits.");
    declareProperty("entity_distribution",
                    "homogeneous, heterogeneous_1, heterogeneous_2, vertex or edge: where particles start.");
    declareProperty("entity_scale", "Stored scale of the emitting surface.");
    declareProperty("auto_direction", "true: particles leave along the surface normal.");
}

void cl_EntityEmitter::setProperty(const std::string& name, const std::string& value)
{
    if (name == "entity_name") {
        m_EntityName = value;
        // m_Built can stay set: if the new name leads to the same entity in the same pose, the
        // triangles still hold. Clearing the failure flag lets a bad new name be logged once.
        m_Rebuild = true;
        m_FailureLogged = false;
    } else if (name == "entity_distribution") {
        const auto* word = std::find(std::begin(kDistributionWords), std::end(kDistributionWords), value);
        if (word == std::end(kDistributionWords))
            return; // an unknown word leaves the distribution (and its text) as it was
        m_Distribution = static_cast<EntitySurfaceDistribution>(word - std::begin(kDistributionWords));
        // A new distribution may need another ranking although the pose is the same, so the pose
        // comparison in UpdateTriangles has to be bypassed.
        m_Built = false;
    } else if (name == "entity_scale") {
        Ogre::StringConverter::parse(value, m_Scale);
    } else if (name == "auto_direction") {
        m_AutoDirection = Ogre::StringConverter::parseBool(value, false);
    }
    ParticleKit::ParticleEmitter::setProperty(name, value);
}

void cl_EntityEmitter::setDistribution(EntitySurfaceDistribution distribution)
{
    // The range check protects the array index from values cast into the enum. Going through
    // setProperty keeps the stored text and the member in step.
    if (distribution >= ESD_HOMOGENEOUS && distribution <= ESD_EDGE)
        setProperty("entity_distribution", kDistributionWords[distribution]);
}

void cl_EntityEmitter::setScale(const Ogre::Vector3& scale)
{
    setProperty("entity_scale", Ogre::StringConverter::toString(scale));
}

// The whole name is tried as a scene entity first, even if it contains a full stop. Otherwise it
// is split at the first one: "a.b.c" means object "a" and sub-mesh "b.c". Without a full stop the
// same name serves as both. Null means nothing was found.
Ogre::Entity* cl_EntityEmitter::ResolveEntity(const std::string& name) const
{
    Ogre::SceneManager* scene = mParent ? mParent->_getManager() : nullptr;
    if (scene && scene->hasEntity(name))
        return scene->getEntity(name);
    const std::size_t dot = name.find('.');
    const std::string objectId = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string subMesh = dot == std::string::npos ? name : name.substr(dot + 1);
    IScenePuppets* puppets = cl_Seam<IScenePuppets>::Get();
    cl_Puppet* puppet = puppets ? puppets->GetScenePuppet(objectId) : nullptr;
    return puppet ? puppet->GetSubMesh(subMesh).entity : nullptr;
}

bool cl_EntityEmitter::st_PoseKey::operator==(const st_PoseKey& other) const
{
    // Exact comparison is enough, as a tiny difference costs no more than one extra read of the
    // mesh.
    return entity == other.entity && mesh == other.mesh && position == other.position &&
           orientation == other.orientation && scale == other.scale && animationFrame == other.animationFrame;
}

cl_EntityEmitter::st_PoseKey cl_EntityEmitter::PoseOf(Ogre::Entity* entity) const
{
    st_PoseKey key;
    key.entity = entity;
    // Two keys for a missing entity are equal, so an unresolved name does not count as a change on
    // every emission.
    if (!entity)
        return key;
    key.mesh = entity->getMesh().get();
    if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
        key.position = node->_getDerivedPosition();
        key.orientation = node->_getDerivedOrientation();
        key.scale = node->_getDerivedScale();
    }
    // OGRE advances this number when an animation state changes, which reveals a new pose without
    // looking at vertices.
    if (const Ogre::AnimationStateSet* states = entity->getAllAnimationStates())
        key.animationFrame = states->getDirtyFrameNumber();
    return key;
}

bool cl_EntityEmitter::ReadPose(Ogre::Entity* entity)
{
    const Ogre::Mesh* mesh = entity->getMesh().get();
    const bool animated = entity->hasSkeleton();
    // The state count goes up when OGRE reloads a resource, so a mesh at the same address with new
    // contents is not mistaken for the known one.
    if (mesh && mesh == m_IndicesMesh && mesh->getStateCount() == m_IndicesMeshState) {
        ReadMeshLayout(mesh, m_LayoutNow);
        if (m_LayoutNow == m_IndicesLayout) {
            // The same triangles in a new pose.
            const size_t vertexCount = m_Mesh.positions.size();
            // The kept indices were filtered against the earlier vertex count. If the count
            // differs they may point past the end, so the full read below takes over.
            if (ReadMeshTriangles(entity, false, animated, m_Mesh, true) && m_Mesh.positions.size() == vertexCount)
                return true;
        }
    }
    // Forgotten before the full read, so that a failure cannot leave old indices marked as
    // belonging to this mesh.
    m_IndicesMesh = nullptr;
    m_Mesh.indices.clear();
    if (!mesh || !ReadMeshTriangles(entity, false, animated, m_Mesh))
        return false;
    // Triangles naming a vertex the mesh lacks are left out.
    const size_t vertexCount = m_Mesh.positions.size();
    std::vector<Ogre::uint32>& indices = m_Mesh.indices;
    size_t kept = 0;
    // Good triangles are moved forward in place; kept never overtakes i, so nothing unread is
    // overwritten. If the first of two triangles is bad, the second moves to places 0 to 2 and the
    // list shrinks to three indices.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
            continue;
        indices[kept++] = indices[i];
        indices[kept++] = indices[i + 1];
        indices[kept++] = indices[i + 2];
    }
    indices.resize(kept);
    m_IndicesMesh = mesh;
    m_IndicesMeshState = mesh->getStateCount();
    ReadMeshLayout(mesh, m_IndicesLayout);
    return true;
}

void cl_EntityEmitter::UpdateTriangles()
{
    if (!m_Rebuild)
        return;
    // Cleared at once, so the calls from _initParticle for the rest of the burst return
    // immediately.
    m_Rebuild = false;
    Ogre::Entity* entity = ResolveEntity(m_EntityName);
    const st_PoseKey key = PoseOf(entity);
    // The mesh is read again only when the object, its place or its pose changed.
    if (m_Built && key == m_BuiltFrom)
        return;
    m_BuiltFrom = key;
    m_Built = true;
    // Reset before anything can fail; a missing entity or a failed read then leaves an emitter
    // without triangles instead of with outdated ones.
    m_TriangleCount = 0;
    m_Sorted = false;
    if (!entity)
        return;
    ++m_RebuildCount;
    const bool read = ReadPose(entity);
    // Reading a skinned pose marks the animation dirty; remember the state after the read.
    m_BuiltFrom = PoseOf(entity);
    if (!read)
        return;
    key.orientation.ToRotationMatrix(m_Rotation);
    m_Position = key.position;
    m_NodeScale = key.scale;
    m_TriangleCount = m_Mesh.indices.size() / 3;
    // Only the two distributions with a Gaussian choice need an order by area; the others draw
    // evenly from the mesh order.
    if (m_Distribution != ESD_HOMOGENEOUS && m_Distribution != ESD_HETEROGENEOUS_1)
        return;
    if (m_TriangleCount == 0)
        return;
    // Areas in world space without moving a vertex there: the rotation keeps lengths, and the
    // node's scale scales a cross product's components by the products of the other two axes'
    // scales. The squared cross product is four times the squared area, found without roots;
    // only the order counts here.
    const Ogre::Vector3 crossScale(key.scale.y * key.scale.z, key.scale.x * key.scale.z, key.scale.x * key.scale.y);
    // A float that is not negative orders as its bits do; flipping them puts the largest first.
    // Equal areas keep their mesh order, as a stable sort would, through the triangle's number
    // in the low half.
    const std::uint32_t flip = m_Distribution == ESD_HOMOGENEOUS ? ~std::uint32_t(0) : 0;
    const Ogre::Vector3* positions = m_Mesh.positions.data();
    const Ogre::uint32* corner = m_Mesh.indices.data();
    const std::uint32_t count = static_cast<std::uint32_t>(m_TriangleCount);
    m_Ranked.resize(count);
    std::uint64_t* ranked = m_Ranked.data();
    for (std::uint32_t t = 0; t < count; ++t, corner += 3) {
        const Ogre::Vector3 k = positions[corner[0]];
        // With scale (2, 3, 4) the factors are (12, 8, 6). Edges (1, 0, 0) and (0, 1, 0) have the
        // cross product (0, 0, 1), which becomes (0, 0, 6), the same as crossing the scaled edges
        // (2, 0, 0) and (0, 3, 0).
        const Ogre::Vector3 cross = (positions[corner[1]] - k).crossProduct(positions[corner[2]] - k) * crossScale;
        const float area = cross.squaredLength();
        std::uint32_t bits = 0;
        // Copying the bytes reads the float's bits without breaking the aliasing rules.
        std::memcpy(&bits, &area, sizeof(bits));
        // The area fills the high half and so decides first. Areas 1 and 2 have the bits
        // 0x3F800000 and 0x40000000; flipped they are 0xC07FFFFF and 0xBFFFFFFF, which puts the
        // larger area in front.
        ranked[t] = (std::uint64_t(bits ^ flip) << 32) | t;
    }
    // The choice only ever reads five places of the sorted list (getRandomTriangleIndex), so only
    // those are looked for.
    const float last = static_cast<float>(m_TriangleCount - 1);
    // For 101 triangles the places are 0, 25, 50, 75 and 100. Small meshes repeat places: two
    // triangles give 0, 0, 0, 0 and 1.
    for (int k = 0; k < kSortedPlaces; ++k)
        m_Places[k] = static_cast<size_t>(float(k) * last / 4.0f);
    std::uint64_t chosen[kSortedPlaces];
    m_Selector.Select(m_Ranked.data(), m_Ranked.size(), m_Places, kSortedPlaces, chosen);
    // The cast drops the area and leaves the triangle's number.
    for (int k = 0; k < kSortedPlaces; ++k)
        m_PlaceTriangles[k] = static_cast<Ogre::uint32>(chosen[k]);
    m_Sorted = true;
}

// With a ranking, an index equal to one of the chosen places stands for the triangle ranked there;
// any other index is taken in mesh order. An index out of range gives a default Triangle.
Triangle cl_EntityEmitter::getTriangle(size_t index) const
{
    Triangle triangle;
    if (index >= m_TriangleCount)
        return triangle;
    size_t t = index;
    for (int k = 0; m_Sorted && k < kSortedPlaces; ++k) {
        if (m_Places[k] == index) {
            t = m_PlaceTriangles[k];
            break;
        }
    }
    const Ogre::uint32* corner = &m_Mesh.indices[3 * t];
    // Scale, then rotation, then translation, the order in which OGRE applies a node's transform.
    const auto toWorld = [this](const Ogre::Vector3& p) { return m_Rotation * (p * m_NodeScale) + m_Position; };
    triangle.K = toWorld(m_Mesh.positions[corner[0]]);
    triangle.L = toWorld(m_Mesh.positions[corner[1]]);
    triangle.M = toWorld(m_Mesh.positions[corner[2]]);
    // Area and normals are worked out from the world-space corners, so they have to follow the
    // three assignments.
    triangle.calculateSquareSurface();
    triangle.calculateSurfaceNormal();
    triangle.calculateEdgeNormals();
    return triangle;
}

size_t cl_EntityEmitter::getRandomTriangleIndex() const
{
    if (m_TriangleCount == 0)
        return 0;
    const float last = static_cast<float>(m_TriangleCount - 1);
    float value;
    if (m_Distribution == ESD_HOMOGENEOUS || m_Distribution == ESD_HETEROGENEOUS_1)
        value = getGaussianRandom(last, 4.0f);
    else
        value = Ogre::Math::RangeRandom(0.0f, last);
    // Written as a negation so that NaN is caught along with negative values, neither of which may
    // be cast to size_t.
    if (!(value > 0.0f))
        return 0;
    // Above 16777216 a float no longer holds every whole number, so the last index may have been
    // rounded up; the limit keeps it in range.
    return std::min(static_cast<size_t>(value), m_TriangleCount - 1);
}

PositionAndNormal cl_EntityEmitter::getRandomPositionAndNormal() const
{
    if (m_TriangleCount == 0)
        return PositionAndNormal(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
    const Triangle triangle = getTriangle(getRandomTriangleIndex());
    switch (m_Distribution) {
    case ESD_HOMOGENEOUS:
    case ESD_HETEROGENEOUS_1:
    case ESD_HETEROGENEOUS_2:
        return PositionAndNormal(triangle.getRandomTrianglePosition(), triangle.surfaceNormal);
    case ESD_VERTEX:
        // Corner normals are not read from the mesh; a corner takes its face's normal.
        return PositionAndNormal(triangle.getRandomVertexAndNormal().first, triangle.surfaceNormal);
    case ESD_EDGE:
        return triangle.getRandomEdgePositionAndNormal();
    }
    return PositionAndNormal(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
}

unsigned short cl_EntityEmitter::_getEmissionCount(Ogre::Real timeElapsed)
{
    const unsigned short count = genConstantEmissionCount(timeElapsed);
    // Leaving here means that a frame without new particles neither resolves the entity nor reads
    // the mesh.
    if (count == 0)
        return 0;
    // Requests a check on each emitting call; whether the mesh is really read again depends on the
    // pose comparison.
    m_Rebuild = true;
    UpdateTriangles();
    if (m_TriangleCount == 0) {
        // Nothing to stand on: emit nothing rather than pile particles up at the origin.
        if (!m_FailureLogged) {
            LOG_ERROR("Entity emitter: '%s' names no entity with triangles; it emits nothing",
                      m_EntityName.c_str());
            m_FailureLogged = true;
        }
        return 0;
    }
    // After a success, a later loss of the entity is logged again, once.
    m_FailureLogged = false;
    return count;
}

void cl_EntityEmitter::_initParticle(Ogre::Particle* particle)
{
    Ogre::ParticleEmitter::_initParticle(particle);
    UpdateTriangles();
    const PositionAndNormal placed = getRandomPositionAndNormal();
    m_DirectionSet = false;
    Ogre::Vector3 direction;
    if (m_AutoDirection) {
        // Script angles are taken as radians here, as the emitters' data was tuned that way.
        const Ogre::Radian angle(mAngle.valueDegrees());
        // A zero angle takes the normal exactly; otherwise the direction is spread at random
        // around it.
        direction = angle != Ogre::Radian(0) ? placed.second.randomDeviant(angle, mUp) : placed.second;
        m_DirectionSet = true;
    }
    // The system places new particles relative to its node; undo that so they start in world space.
    Ogre::Vector3 position = placed.first;
    Ogre::Node* node = mParent ? mParent->getParentNode() : nullptr;
    const bool localSpace = mParent && mParent->getKeepParticlesInLocalSpace();
    if (node && !localSpace) {
        const Ogre::Quaternion inverse = node->_getDerivedOrientation().Inverse();
        // Undoes the node's transform in reverse order. For an unrotated node at (10, 0, 0) with
        // scale 2, the world position (14, 0, 0) becomes (2, 0, 0), which the system turns back
        // into 2 * 2 + 10 = 14.
        position = (inverse * (position - node->_getDerivedPosition())) / node->_getDerivedScale();
        direction = inverse * direction;
    }
    particle->mPosition = position;
    if (m_DirectionSet)
        particle->mDirection = direction;
    else
        genEmissionDirection(particle->mPosition, particle->mDirection);
    // Multiplies the direction by the speed, so the direction must be final by now.
    genEmissionVelocity(particle->mDirection);
    // Both times start equal, as affectors tell a particle's age from the difference between them.
    particle->mTimeToLive = particle->mTotalTimeToLive = genEmissionTTL();
    genEmissionColour(particle->mColour);
}

Ogre::ParticleEmitter* cl_EntityEmitterFactory::createEmitter(Ogre::ParticleSystem* system)
{
    Ogre::ParticleEmitter* emitter = new cl_EntityEmitter(system);
    // OGRE's factory base class deletes the emitters in this list, so one left out would never be
    // freed by it.
    mEmitters.push_back(emitter);
    return emitter;
}
