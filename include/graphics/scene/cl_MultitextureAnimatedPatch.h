#pragma once
#include <vector>
#include "graphics/scene/cl_AnimatedPatch.h"

// An animated patch whose frames are spread over several textures ("name0.png", "name1.png" ...).
class cl_MultitextureAnimatedPatch : public cl_AnimatedPatch {
public:
    using cl_AnimatedPatch::cl_AnimatedPatch;
    ~cl_MultitextureAnimatedPatch() override;

    Ogre::MaterialPtr GetMaterial() override;
    void UpdateMaterial() override;
    void UpdateFrame() override;

    // Textures named by the base (before the first ".") with 0 .. count - 1 and the extension.
    void SetMultiTexture(const std::string& name, int count);
    void SetFramesPerTexture(int frames) { m_FramesPerTexture = frames; }
    int GetFramesPerTexture() const { return m_FramesPerTexture; }
    size_t GetTextureCount() const { return m_FrameMaterials.size(); }
    const Ogre::MaterialPtr& GetFrameMaterial(size_t index) const { return m_FrameMaterials[index]; }

    // Which texture shows the frame; 0 before a frame is chosen or without frames per texture.
    static int TextureOfFrame(int frame, int framesPerTexture, int textureCount);
    static std::string TextureName(const std::string& name, int index);

private:
    void SelectFrameMaterial();
    void ClearFrameMaterials();

    int m_FramesPerTexture = 0;
    std::vector<Ogre::MaterialPtr> m_FrameMaterials;
};
