/*
 * Emits particles from the surface of a named entity's mesh. For each batch, _getEmissionCount
 * sets m_Rebuild and calls UpdateTriangles, which finds the entity and re-reads its triangles if
 * its pose has changed. _initParticle then draws one triangle per particle through m_Order, takes
 * a point and normal from it, and converts them from world space to the particle system's node.
 * The corners and their order are therefore shared state that must be current before particles are
 * placed.
 */
#include "graphics/cl_EntityEmitterFactory.h"
#include <algorithm>
#include <utility>
#include <vector>
#include <Ogre.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/Seam.h"
#include "graphics/IScenePuppets.h"
#include "graphics/MeshPicking.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {

// The order must match EntitySurfaceDistribution, because setProperty casts a word's place to the
// enum and setDistribution indexes this table by the enum. "vertex" stands at place 3, so it is
// stored as value 3.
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

// Typed members are updated first, then the text goes to the base class, which also handles names
// not matched here.
void cl_EntityEmitter::setProperty(const std::string& name, const std::string& value)
{
    if (name == "entity_name") {
        m_EntityName = value;
        m_Rebuild = true;
        m_FailureLogged = false;
    } else if (name == "entity_distribution") {
        const auto* word = std::find(std::begin(kDistributionWords), std::end(kDistributionWords), value);
        if (word == std::end(kDistributionWords))
            return; // an unknown word leaves the distribution (and its text) as it was
        m_Distribution = static_cast<EntitySurfaceDistribution>(word - std::begin(kDistributionWords));
        // The pose key does not include the distribution, so an unchanged pose would otherwise
        // keep the old triangle order. The new order is made at the next check that m_Rebuild lets
        // through.
        m_Built = false;
    } else if (name == "entity_scale") {
        Ogre::StringConverter::parse(value, m_Scale);
    } else if (name == "auto_direction") {
        m_AutoDirection = Ogre::StringConverter::parseBool(value, false);
    }
    ParticleKit::ParticleEmitter::setProperty(name, value);
}

// Goes through the text property so that the stored word, m_Distribution and m_Built change
// together. Values outside the enum's range are ignored.
void cl_EntityEmitter::setDistribution(EntitySurfaceDistribution distribution)
{
    if (distribution >= ESD_HOMOGENEOUS && distribution <= ESD_EDGE)
        setProperty("entity_distribution", kDistributionWords[distribution]);
}

void cl_EntityEmitter::setScale(const Ogre::Vector3& scale)
{
    setProperty("entity_scale", Ogre::StringConverter::toString(scale));
}

// Tries the scene's own entities with the full name first, then a puppet's sub-mesh. The name
// splits at its first full stop: "door.handle" gives object "door" and sub-mesh "handle", while
// plain "door" serves as both. Returns null when there is no puppet either.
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
    return entity == other.entity && mesh == other.mesh && position == other.position &&
           orientation == other.orientation && scale == other.scale && animationFrame == other.animationFrame;
}

// Collects what decides the world-space triangles, so that two equal keys mean the cached corners
// still hold. A null entity gives a key with its other fields at their defaults.
cl_EntityEmitter::st_PoseKey cl_EntityEmitter::PoseOf(Ogre::Entity* entity) const
{
    st_PoseKey key;
    key.entity = entity;
    if (!entity)
        return key;
    key.mesh = entity->getMesh().get();
    if (Ogre::SceneNode* node = entity->getParentSceneNode()) {
        key.position = node->_getDerivedPosition();
        key.orientation = node->_getDerivedOrientation();
        key.scale = node->getScale();
    }
    if (const Ogre::AnimationStateSet* states = entity->getAllAnimationStates())
        key.animationFrame = states->getDirtyFrameNumber();
    return key;
}

void cl_EntityEmitter::UpdateTriangles()
{
    // Lets the check run once per batch: _getEmissionCount sets the flag, and the later calls from
    // _initParticle return here at once.
    if (!m_Rebuild)
        return;
    m_Rebuild = false;
    Ogre::Entity* entity = ResolveEntity(m_EntityName);
    const st_PoseKey key = PoseOf(entity);
    // The mesh is read again only when the object, its place or its pose changed.
    if (m_Built && key == m_BuiltFrom)
        return;
    // Recorded even for a null entity, so a missing object leaves the lists empty and is not
    // processed again until the key changes.
    m_BuiltFrom = key;
    m_Built = true;
    m_Corners.clear();
    m_Order.clear();
    if (!entity)
        return;
    ++m_RebuildCount;
    size_t vertexCount = 0, indexCount = 0;
    Ogre::Vector3* vertices = nullptr;
    Ogre::uint32* indices = nullptr;
    GetMeshInformation(entity, vertexCount, vertices, indexCount, indices, key.position, key.orientation, key.scale,
                       entity->hasSkeleton());
    m_Corners.reserve(indexCount);
    m_Order.reserve(indexCount / 3);
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        // A triangle that points past the vertex array is dropped whole. Numbering by corners
        // stored so far keeps m_Order in step: if the second of three triangles is dropped, the
        // others become 0 and 1.
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
            continue;
        m_Order.push_back(static_cast<Ogre::uint32>(m_Corners.size() / 3));
        m_Corners.push_back(vertices[indices[i]]);
        m_Corners.push_back(vertices[indices[i + 1]]);
        m_Corners.push_back(vertices[indices[i + 2]]);
    }
    // Both arrays are filled in by GetMeshInformation and released here, once the corners have
    // been copied.
    delete[] vertices;
    delete[] indices;
    // Reading a skinned pose marks the animation dirty; remember the state after the read.
    m_BuiltFrom = PoseOf(entity);
    if (m_Distribution != ESD_HOMOGENEOUS && m_Distribution != ESD_HETEROGENEOUS_1)
        return;
    if (m_Order.empty())
        return;
    std::vector<std::pair<float, Ogre::uint32>> byArea;
    byArea.reserve(m_Order.size());
    // The squared cross product is four times the squared area, found without roots; only the
    // order counts here.
    for (Ogre::uint32 t : m_Order) {
        const Ogre::Vector3& k = m_Corners[3 * t];
        // A right triangle with legs 3 and 4 has area 6 and yields 144, four times 36.
        byArea.emplace_back((m_Corners[3 * t + 1] - k).crossProduct(m_Corners[3 * t + 2] - k).squaredLength(), t);
    }
    // Equal areas keep their mesh order, as a stable sort would.
    const bool largestFirst = m_Distribution == ESD_HOMOGENEOUS;
    const auto before = [largestFirst](const std::pair<float, Ogre::uint32>& a, const std::pair<float, Ogre::uint32>& b) {
        if (a.first != b.first)
            return largestFirst ? a.first > b.first : a.first < b.first;
        return a.second < b.second;
    };
    // The choice only ever reads the places 0, n/4, n/2, 3n/4 and n - 1 of the sorted list, so
    // only those are put in order.
    const size_t last = byArea.size() - 1;
    auto from = byArea.begin();
    // Each pass puts the right element at its place and leaves only later ones behind it, so the
    // next pass can start just after. Nine triangles give places 0, 2, 4, 6 and 8; two give 0, 0,
    // 0, 0 and 1, where the repeats are skipped.
    for (size_t place : {size_t(0), last / 4, last / 2, 3 * last / 4, last}) {
        if (byArea.begin() + place < from)
            continue;
        std::nth_element(from, byArea.begin() + place, byArea.end(), before);
        from = byArea.begin() + place + 1;
    }
    for (size_t i = 0; i < byArea.size(); ++i)
        m_Order[i] = byArea[i].second;
}

// The index is a place in m_Order, not a mesh triangle number; past the end, a default Triangle
// comes back.
Triangle cl_EntityEmitter::getTriangle(size_t index) const
{
    Triangle triangle;
    if (index >= m_Order.size())
        return triangle;
    const size_t t = m_Order[index];
    triangle.K = m_Corners[3 * t];
    triangle.L = m_Corners[3 * t + 1];
    triangle.M = m_Corners[3 * t + 2];
    triangle.calculateSquareSurface();
    triangle.calculateSurfaceNormal();
    triangle.calculateEdgeNormals();
    return triangle;
}

size_t cl_EntityEmitter::getRandomTriangleIndex() const
{
    if (m_Order.empty())
        return 0;
    const float last = static_cast<float>(m_Order.size() - 1);
    float value;
    if (m_Distribution == ESD_HOMOGENEOUS || m_Distribution == ESD_HETEROGENEOUS_1)
        value = getGaussianRandom(last, 4.0f);
    else
        value = Ogre::Math::RangeRandom(0.0f, last);
    // Also catches NaN, and keeps a negative draw from being cast to an unsigned type. With ten
    // triangles, -1.2 gives 0, 3.7 gives 3 and 12.4 is capped at 9.
    if (!(value > 0.0f))
        return 0;
    return std::min(static_cast<size_t>(value), m_Order.size() - 1);
}

PositionAndNormal cl_EntityEmitter::getRandomPositionAndNormal() const
{
    if (m_Order.empty())
        return PositionAndNormal(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO);
    const Triangle triangle = getTriangle(getRandomTriangleIndex());
    // The three face modes differ only in how the triangle was ordered and drawn, so they share
    // one placement.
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
    // Asked first, so frames that emit nothing never look up the entity or its pose.
    const unsigned short count = genConstantEmissionCount(timeElapsed);
    if (count == 0)
        return 0;
    m_Rebuild = true;
    UpdateTriangles();
    if (m_Order.empty()) {
        // Nothing to stand on: emit nothing rather than pile particles up at the origin.
        if (!m_FailureLogged) {
            LOG_ERROR("Entity emitter: '%s' names no entity with triangles; it emits nothing",
                      m_EntityName.c_str());
            // Limits the error to one line per run of failures; a successful batch or a new entity
            // name arms it again.
            m_FailureLogged = true;
        }
        return 0;
    }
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
        direction = angle != Ogre::Radian(0) ? placed.second.randomDeviant(angle, mUp) : placed.second;
        m_DirectionSet = true;
    }
    // The system places new particles relative to its node; undo that so they start in world space.
    Ogre::Vector3 position = placed.first;
    Ogre::Node* node = mParent ? mParent->getParentNode() : nullptr;
    const bool localSpace = mParent && mParent->getKeepParticlesInLocalSpace();
    if (node && !localSpace) {
        // With the node at (10,0,0), unrotated and scaled by 2, a surface point at (14,0,0)
        // becomes (2,0,0). The direction is only rotated, since moving or scaling it would alter
        // its meaning.
        const Ogre::Quaternion inverse = node->_getDerivedOrientation().Inverse();
        position = (inverse * (position - node->_getDerivedPosition())) / node->_getDerivedScale();
        direction = inverse * direction;
    }
    particle->mPosition = position;
    if (m_DirectionSet)
        particle->mDirection = direction;
    else
        genEmissionDirection(particle->mPosition, particle->mDirection);
    // Scales the direction by the emitter's speed, so the direction must be final by now.
    genEmissionVelocity(particle->mDirection);
    particle->mTimeToLive = particle->mTotalTimeToLive = genEmissionTTL();
    genEmissionColour(particle->mColour);
}

Ogre::ParticleEmitter* cl_EntityEmitterFactory::createEmitter(Ogre::ParticleSystem* system)
{
    Ogre::ParticleEmitter* emitter = new cl_EntityEmitter(system);
    // The Ogre factory base deletes the emitters in this list, so callers must not delete the
    // returned pointer themselves.
    mEmitters.push_back(emitter);
    return emitter;
}
