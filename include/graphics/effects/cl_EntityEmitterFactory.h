#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <OgreMatrix3.h>
#include <OgreMatrix4.h>
#include "common/cl_RankSelector.h"
#include "common/cl_Triangle.h"
#include "graphics/scene/MeshPicking.h"
#include "graphics/particlekit/ParticleKit.h"

namespace Ogre {
class Entity;
class Mesh;
}

// Where an Entity emitter starts its particles on the object's surface.
enum EntitySurfaceDistribution : std::int32_t {
    ESD_HOMOGENEOUS = 0,     // a few of the largest triangles, largest most often
    ESD_HETEROGENEOUS_1 = 1, // a few of the smallest triangles
    ESD_HETEROGENEOUS_2 = 2, // any triangle, uniformly
    ESD_VERTEX = 3,          // triangle corners
    ESD_EDGE = 4,            // triangle edges
};

// Emits particles from the surface of a live entity, or of one sub-mesh of a scene
// object's puppet ("object.submesh"), following it as it moves and animates.
class cl_EntityEmitter : public ParticleKit::ParticleEmitter {
public:
    explicit cl_EntityEmitter(Ogre::ParticleSystem* system);

    void setProperty(const std::string& name, const std::string& value) override;

    unsigned short _getEmissionCount(Ogre::Real timeElapsed) override;
    void _initParticle(Ogre::Particle* particle) override;

    const std::string& getEntityName() const { return m_EntityName; }
    void setEntityName(const std::string& name) { setProperty("entity_name", name); }
    EntitySurfaceDistribution getDistribution() const { return m_Distribution; }
    void setDistribution(EntitySurfaceDistribution distribution);
    const Ogre::Vector3& getScale() const { return m_Scale; }
    void setScale(const Ogre::Vector3& scale);
    bool getAutoDirection() const { return m_AutoDirection; }
    void setAutoDirection(bool on) { setProperty("auto_direction", on ? "true" : "false"); }

    // The entity of that name in the system's scene manager, else the sub-mesh entity of a
    // scene object's puppet; null when neither exists.
    Ogre::Entity* ResolveEntity(const std::string& name) const;
    // Rebuilds the triangle list when the object or its pose changed since the last build.
    void UpdateTriangles();
    size_t getRandomTriangleIndex() const;
    PositionAndNormal getRandomPositionAndNormal() const;

    size_t getTriangleCount() const { return m_TriangleCount; }
    // The triangle at that place of the distribution's order, with its normals worked out. For the
    // sorted distributions only the places the choice can hit (0, n/4, n/2, 3n/4, n - 1) are in
    // order; other places give the triangle of that number in the mesh.
    Triangle getTriangle(size_t index) const;
    // How often the triangle list was built (for tests of the rebuild policy).
    unsigned getRebuildCount() const { return m_RebuildCount; }

private:
    // What the triangle list was built from; a change means a rebuild.
    struct st_PoseKey {
        Ogre::Entity* entity = nullptr;
        const Ogre::Mesh* mesh = nullptr;
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
        Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
        unsigned long animationFrame = 0;
        bool operator==(const st_PoseKey& other) const;
    };
    st_PoseKey PoseOf(Ogre::Entity* entity) const;
    // Reads the entity's current pose into m_Mesh, its indices only when its geometry changed.
    bool ReadPose(Ogre::Entity* entity);

    bool m_Rebuild = true;
    std::string m_EntityName;
    Ogre::Vector3 m_Scale = Ogre::Vector3::UNIT_SCALE;
    // The object's triangles as its mesh holds them: positions in mesh space (the current pose of a
    // skinned mesh) and three indices a triangle. A triangle is completed and placed in the world
    // only when a particle starts on it; between poses only the positions are read again.
    st_MeshTriangles m_Mesh;
    size_t m_TriangleCount = 0;
    // What the indices were read from; while it stays the same they are kept.
    const Ogre::Mesh* m_IndicesMesh = nullptr;
    size_t m_IndicesMeshState = 0;
    std::vector<std::uintptr_t> m_IndicesLayout;
    std::vector<std::uintptr_t> m_LayoutNow;
    // Mesh space to world space: the node's world rotation, position and scale.
    Ogre::Matrix3 m_Rotation = Ogre::Matrix3::IDENTITY;
    Ogre::Vector3 m_Position = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_NodeScale = Ogre::Vector3::UNIT_SCALE;
    // The sorted distributions: an area key of every triangle (the area in the high half, the
    // triangle in the low half), the places of the sorted list the choice can hit and the
    // triangles found there.
    static const int kSortedPlaces = 5;
    std::vector<std::uint64_t> m_Ranked;
    cl_RankSelector m_Selector;
    size_t m_Places[kSortedPlaces] = {};
    Ogre::uint32 m_PlaceTriangles[kSortedPlaces] = {};
    bool m_Sorted = false;
    bool m_DirectionSet = false;
    EntitySurfaceDistribution m_Distribution = ESD_HOMOGENEOUS;
    bool m_AutoDirection = false;
    st_PoseKey m_BuiltFrom;
    bool m_Built = false;
    bool m_FailureLogged = false;
    unsigned m_RebuildCount = 0;
};

// The factory of the emitter type "Entity"; OGRE keeps it for the program's life.
class cl_EntityEmitterFactory : public ParticleKit::ParticleEmitterFactory {
public:
    Ogre::String getName() const override { return "Entity"; }
    Ogre::ParticleEmitter* createEmitter(Ogre::ParticleSystem* system) override;
};
