/*
 * Draws a blob shadow as a flat rectangle of four vertices, with positions, texture coordinates
 * and colours in separate buffers so that one can be rewritten without the others. SetTexture
 * gives the pane a material of its own with the texture blended out entirely, so the shadow shows
 * once SetAlpha is called after it. The blend runs between the texture and the vertex colour, and
 * the result is multiplied into the picture behind. The material carries a name prefix by which
 * later calls and the destructor recognise it as the pane's own.
 */
#include "graphics/characters/cl_ShadowPane.h"
#include <algorithm>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"

// Shared by all panes and counted up for each material made, so names are not reused after a pane
// has gone.
int cl_ShadowPane::s_MaterialCount = 0;

namespace {
const char* const kMaterialPrefix = "blobshadowmat_";

// A NaN comes out as 1, because std::min keeps its first argument when the comparison is false.
float Clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }

// The first texture unit of the first pass of the material's best technique, or null.
Ogre::TextureUnitState* FirstTextureUnit(const Ogre::MaterialPtr& material)
{
    if (!material)
        return nullptr;
    // Null when the material has no supported technique or is not compiled yet; the first declared
    // technique then takes its place, so settings still reach the material.
    Ogre::Technique* technique = material->getBestTechnique();
    if (!technique)
        technique = material->getNumTechniques() ? material->getTechnique(0) : nullptr;
    Ogre::Pass* pass = technique && technique->getNumPasses() ? technique->getPass(0) : nullptr;
    return pass && pass->getNumTextureUnitStates() ? pass->getTextureUnitState(0) : nullptr;
}
}  // namespace

cl_ShadowPane::cl_ShadowPane(float width, float height)
{
    mRenderOp.vertexData = OGRE_NEW Ogre::VertexData();
    mRenderOp.vertexData->vertexStart = 0;
    mRenderOp.vertexData->vertexCount = 4;
    // Without indexes the strip makes two triangles from the four vertices, 0-1-2 and 1-2-3, so
    // the corner order in SetDimensions matters.
    mRenderOp.operationType = Ogre::RenderOperation::OT_TRIANGLE_STRIP;
    mRenderOp.useIndexes = false;
    Ogre::VertexDeclaration* declaration = mRenderOp.vertexData->vertexDeclaration;
    declaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    declaration->addElement(1, 0, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES);
    declaration->addElement(2, 0, Ogre::VET_COLOUR, Ogre::VES_DIFFUSE);
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    const auto usage = Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY;
    // Each source holds one element, so its vertex size is that element's: 12, 8 and 4 bytes, or
    // 48, 32 and 16 for the four vertices.
    m_Positions = buffers.createVertexBuffer(declaration->getVertexSize(0), 4, usage);
    m_TexCoords = buffers.createVertexBuffer(declaration->getVertexSize(1), 4, usage);
    m_Colours = buffers.createVertexBuffer(declaration->getVertexSize(2), 4, usage);
    Ogre::VertexBufferBinding* binding = mRenderOp.vertexData->vertexBufferBinding;
    binding->setBinding(0, m_Positions);
    binding->setBinding(1, m_TexCoords);
    binding->setBinding(2, m_Colours);
    SetTextureCoords(0, 0, 1, 1);
    SetDimensions(width, height);
    SetColor(1, 1, 1, 1);
    m_Alpha = 1.0f;
}

cl_ShadowPane::~cl_ShadowPane()
{
    // The material SetTexture made is this pane's alone; left behind, every reload adds more.
    const Ogre::MaterialPtr& material = getMaterial();
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    // The lookup confirms that the manager still holds this very material under the name, not a
    // successor or nothing at all.
    if (materials && material && material->getName().compare(0, std::strlen(kMaterialPrefix), kMaterialPrefix) == 0 &&
        materials->getByName(material->getName(), material->getGroup()) == material)
        materials->remove(material);
    OGRE_DELETE mRenderOp.vertexData;
    mRenderOp.vertexData = nullptr;
}

void cl_ShadowPane::SetDimensions(float width, float height)
{
    m_Width = width;
    m_Height = height;
    const float w = width / 2, h = height / 2;
    // The pane is centred on its origin at z 0: a width of 4 and a height of 2 give (2,1), (2,-1),
    // (-2,1), (-2,-1).
    const float positions[12] = {w, h, 0, w, -h, 0, -w, h, 0, -w, -h, 0};
    m_Positions->writeData(0, sizeof(positions), positions, true);
    // Culling goes by this box, so it must change with the corners. A negative size would turn its
    // minimum and maximum round.
    setBoundingBox(Ogre::AxisAlignedBox(-w, -h, 0, w, h, 0));
}

void cl_ShadowPane::SetTextureCoords(float uA, float vA, float uB, float vB)
{
    // In the corner order of SetDimensions: uA belongs to the +x side and vA to the +y side.
    const float coords[8] = {uA, vA, uA, vB, uB, vA, uB, vB};
    m_TexCoords->writeData(0, sizeof(coords), coords, true);
}

void cl_ShadowPane::SetColor(float r, float g, float b, float a)
{
    // Packing leaves eight bits for a channel, so values outside 0 to 1 would not fit. Opaque red
    // packs to 0xFF0000FF.
    const Ogre::ColourValue colour(Clamp01(r), Clamp01(g), Clamp01(b), Clamp01(a));
    Ogre::RGBA packed[4];
    for (Ogre::RGBA& p : packed)
        p = colour.getAsABGR();
    m_Colours->writeData(0, sizeof(packed), packed, true);
}

void cl_ShadowPane::SetAlpha(float alpha)
{
    // Squaring makes the shadow fade faster than the value given: 0.5 becomes 0.25. It also drops
    // the sign, so -0.5 gives 0.25 too.
    m_Alpha = Clamp01(alpha * alpha);
    ApplyAlpha();
}

void cl_ShadowPane::ApplyAlpha()
{
    // The factor weighs the texture and its remainder the vertex colour. With white vertices, a
    // texel of 0.2 and m_Alpha 0.25 the result is 0.05 + 0.75 = 0.8, which leaves the ground at 80
    // percent.
    if (Ogre::TextureUnitState* unit = FirstTextureUnit(getMaterial()))
        unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                                   Ogre::ColourValue::White, Ogre::ColourValue::White, m_Alpha);
}

void cl_ShadowPane::SetTexture(const std::string& name)
{
    const Ogre::MaterialPtr& current = getMaterial();
    // A material without the prefix may be shared with other objects, so it is replaced and not
    // edited.
    if (!current || current->getName().compare(0, std::strlen(kMaterialPrefix), kMaterialPrefix) != 0) {
        Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
        if (materials) {
            Ogre::MaterialPtr material = materials->create(
                string_format("%s%i", kMaterialPrefix, s_MaterialCount++), Ogre::RGN_DEFAULT);
            Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
            pass->createTextureUnitState();
            material->setLightingEnabled(false);
            // The pane must not hide what is drawn later just behind it.
            material->setDepthWriteEnabled(false);
            material->setSceneBlending(Ogre::SBT_MODULATE);
            // A shadow of its own does not receive other shadows.
            material->setReceiveShadows(false);
            setMaterial(material);
        }
    }
    Ogre::TextureUnitState* unit = FirstTextureUnit(getMaterial());
    if (!unit) {
        LOG_ERROR("ShadowBlob material could not be created!");
        return;
    }
    unit->setTextureName(name, Ogre::TEX_TYPE_2D);
    // The factor 0 leaves just the vertex colour, and m_Alpha is not changed to match, so SetAlpha
    // or ApplyAlpha has to follow.
    unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                               Ogre::ColourValue::White, Ogre::ColourValue::White, 0.0f);
    // Groups are drawn in ascending order and Ogre's default group is 50, so the pane comes before
    // ordinary objects.
    setRenderQueueGroup(40);
}
