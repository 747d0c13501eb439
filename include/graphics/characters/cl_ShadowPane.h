#pragma once
#include <string>
#include <OgreSimpleRenderable.h>

// A textured quad in the node's x-y plane for blob shadows: four vertices drawn as a strip,
// positions, texture coordinates and colours in three static buffers. Its strength is a
// manual blend between white (alpha 0) and the texture (alpha 1).
class cl_ShadowPane : public Ogre::SimpleRenderable {
public:
    cl_ShadowPane(float width, float height);
    ~cl_ShadowPane() override;

    Ogre::Real getBoundingRadius() const override { return 0.0f; }
    Ogre::Real getSquaredViewDepth(const Ogre::Camera*) const override { return 0.0f; }

    void SetDimensions(float width, float height);
    void SetTextureCoords(float uA, float vA, float uB, float vB);
    void SetColor(float r, float g, float b, float a);
    // Stored squared, clamped to 0..1.
    void SetAlpha(float alpha);
    void SetTexture(const std::string& name);

    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    float GetAlpha() const { return m_Alpha; }

private:
    void ApplyAlpha();

    float m_Width = 0.0f;
    float m_Height = 0.0f;
    float m_Alpha = 1.0f;
    Ogre::HardwareVertexBufferSharedPtr m_Positions;
    Ogre::HardwareVertexBufferSharedPtr m_TexCoords;
    Ogre::HardwareVertexBufferSharedPtr m_Colours;

    static int s_MaterialCount;
};
