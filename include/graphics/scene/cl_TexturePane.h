#pragma once
#include <OgreSimpleRenderable.h>

// A textured quad from (0, 0) to (-width, -height) in its node's space, drawn as a triangle
// strip with its own render queue group and priority; never picked.
class cl_TexturePane : public Ogre::SimpleRenderable {
public:
    cl_TexturePane(float width, float height);
    ~cl_TexturePane() override;

    void SetTextureCoords(float uL, float vT, float uR, float vB);
    void SetDimensions(float width, float height);
    void SetRenderOrder(Ogre::uint8 group, Ogre::uint16 priority);

    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    Ogre::uint8 GetRenderGroup() const { return m_Group; }
    Ogre::uint16 GetRenderPriority() const { return m_Priority; }
    // Texture coordinates as last written: left, top, right, bottom.
    const float* GetTextureCoords() const { return m_Coords; }

    Ogre::Real getBoundingRadius() const override { return 0.0f; }
    Ogre::Real getSquaredViewDepth(const Ogre::Camera*) const override { return 0.0f; }
    void _updateRenderQueue(Ogre::RenderQueue* queue) override;

private:
    Ogre::HardwareVertexBufferSharedPtr m_Positions;
    Ogre::HardwareVertexBufferSharedPtr m_TexCoords;
    Ogre::uint8 m_Group = 0;
    Ogre::uint16 m_Priority = 100;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    float m_Coords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};
