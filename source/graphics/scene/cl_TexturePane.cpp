/*
 * Draws a flat textured rectangle as a four-corner triangle strip. Positions and texture
 * coordinates live in two separate vertex buffers, so that each setter rewrites its own buffer
 * without touching the other. The constructor must create both buffers before it calls the
 * setters, which fill them for the first time. After that the render queue asks for the pane
 * through _updateRenderQueue, which files it under the stored group and priority.
 */
#include "graphics/scene/cl_TexturePane.h"
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreRenderQueue.h>

cl_TexturePane::cl_TexturePane(float width, float height)
{
    mRenderOp.vertexData = OGRE_NEW Ogre::VertexData();
    mRenderOp.vertexData->vertexStart = 0;
    mRenderOp.vertexData->vertexCount = 4;
    mRenderOp.operationType = Ogre::RenderOperation::OT_TRIANGLE_STRIP;
    mRenderOp.useIndexes = false;

    Ogre::VertexDeclaration* decl = mRenderOp.vertexData->vertexDeclaration;
    decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    decl->addElement(1, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    m_Positions = buffers.createVertexBuffer(decl->getVertexSize(0), 4, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    m_TexCoords = buffers.createVertexBuffer(decl->getVertexSize(1), 4, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
    mRenderOp.vertexData->vertexBufferBinding->setBinding(0, m_Positions);
    mRenderOp.vertexData->vertexBufferBinding->setBinding(1, m_TexCoords);

    // Query flags of 0 match no query mask, so masked scene queries pass over the pane.
    setQueryFlags(0);
    setVisibilityFlags(1);
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr()) {
        Ogre::MaterialPtr base = materials->getByName("BaseWhiteNoLighting");
        if (base)
            setMaterial(base);
    }
    SetTextureCoords(0.0f, 0.0f, 1.0f, 1.0f);
    SetDimensions(width, height);
}

cl_TexturePane::~cl_TexturePane()
{
    OGRE_DELETE mRenderOp.vertexData;
}

void cl_TexturePane::SetTextureCoords(float uL, float vT, float uR, float vB)
{
    m_Coords[0] = uL;
    m_Coords[1] = vT;
    m_Coords[2] = uR;
    m_Coords[3] = vB;
    // The corner order must match the one in SetDimensions: left top, left bottom, right top,
    // right bottom.
    const float coords[8] = {uL, vT, uL, vB, uR, vT, uR, vB};
    m_TexCoords->writeData(0, sizeof(coords), coords, true);
}

void cl_TexturePane::SetDimensions(float width, float height)
{
    m_Width = width;
    m_Height = height;
    // The pane hangs from its origin towards negative x and y: a 2 by 1 pane ends at (-2, -1, 0).
    // The left texture edge lies at x = 0, so the picture reads the right way round from the
    // negative z side.
    const float positions[12] = {0, 0, 0, 0, -height, 0, -width, 0, 0, -width, -height, 0};
    m_Positions->writeData(0, sizeof(positions), positions, true);
    // Ordered corners, also for a negative size from bad data.
    Ogre::AxisAlignedBox box;
    box.merge(Ogre::Vector3::ZERO);
    box.merge(Ogre::Vector3(-width, -height, 0.0f));
    setBoundingBox(box);
}

void cl_TexturePane::SetRenderOrder(Ogre::uint8 group, Ogre::uint16 priority)
{
    m_Group = group;
    m_Priority = priority;
}

void cl_TexturePane::_updateRenderQueue(Ogre::RenderQueue* queue)
{
    queue->addRenderable(this, m_Group, m_Priority);
}
