/*
 * Builds small meshes in code, so that tests need no mesh files. The first function writes the
 * corners into a submesh with its own vertex and index buffers; the second starts from that mesh
 * and adds a one-bone skeleton with an animation. Both need a hardware buffer manager, and names
 * must not be in use yet.
 */
#pragma once
#include <string>
#include <vector>
#include <Ogre.h>

// Builds a position-only mesh from triangle corners (three per triangle, not shared).
inline Ogre::MeshPtr MakeTriangleMesh(const std::string& name, const std::vector<Ogre::Vector3>& corners)
{
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, Ogre::RGN_DEFAULT);
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->vertexData = new Ogre::VertexData();
    sub->vertexData->vertexCount = corners.size();
    sub->vertexData->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    auto vbuf = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        sizeof(float) * 3, corners.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    std::vector<float> data;
    Ogre::AxisAlignedBox bounds;
    for (const Ogre::Vector3& c : corners) {
        data.insert(data.end(), {c.x, c.y, c.z});
        bounds.merge(c);
    }
    vbuf->writeData(0, vbuf->getSizeInBytes(), data.data(), true);
    sub->vertexData->vertexBufferBinding->setBinding(0, vbuf);
    std::vector<Ogre::uint32> indices(corners.size());
    // No corner is shared, so the indices simply count up: six corners give 0 to 5, two triangles.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<Ogre::uint32>(i);
    auto ibuf = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, indices.size(), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    ibuf->writeData(0, ibuf->getSizeInBytes(), indices.data(), true);
    sub->indexData->indexBuffer = ibuf;
    sub->indexData->indexStart = 0;
    sub->indexData->indexCount = indices.size();
    mesh->_setBounds(bounds);
    // A generous radius around the mesh origin, not around the box centre. Corners (0,0,0),
    // (2,0,0) and (0,2,0) give 2 * 1.41 + 1.41 = 4.24, while the farthest point of the box is 2.83
    // away.
    mesh->_setBoundingSphereRadius(bounds.getHalfSize().length() * 2 + bounds.getCenter().length());
    mesh->load();
    return mesh;
}

// The same with one bone that every corner follows; its animation "lift" raises the bone
// steadily by ten units along z over one second.
inline Ogre::MeshPtr MakeLiftedTriangleMesh(const std::string& name, const std::vector<Ogre::Vector3>& corners)
{
    Ogre::MeshPtr mesh = MakeTriangleMesh(name, corners);
    Ogre::SkeletonPtr skeleton =
        Ogre::SkeletonManager::getSingleton().create(name + ".skeleton", Ogre::RGN_DEFAULT, true);
    skeleton->load(); // a skeleton frees its bones and animations only when it was loaded
    Ogre::Bone* bone = skeleton->createBone("bone", 0);
    // Key frames are offsets from this pose, so it is taken before the animation is made.
    skeleton->setBindingPose();
    Ogre::NodeAnimationTrack* track = skeleton->createAnimation("lift", 1.0f)->createNodeTrack(0, bone);
    track->createNodeKeyFrame(0.0f)->setTranslate(Ogre::Vector3::ZERO);
    // Between the two keys the offset is interpolated: at 0.5 seconds the bone stands 5 units up.
    track->createNodeKeyFrame(1.0f)->setTranslate(Ogre::Vector3(0, 0, 10));
    mesh->_notifySkeleton(skeleton);
    for (size_t v = 0; v < corners.size(); ++v) {
        Ogre::VertexBoneAssignment assignment;
        assignment.vertexIndex = static_cast<unsigned int>(v);
        assignment.boneIndex = 0;
        assignment.weight = 1.0f;
        mesh->getSubMesh(0)->addBoneAssignment(assignment);
    }
    mesh->_compileBoneAssignments();
    return mesh;
}
