#pragma once
#include <memory>
#include <string>
#include <vector>
#include <OgreVector.h>

class cl_Navmesh;
class cl_Puppet;
class cl_ShadowPane;
namespace Ogre {
class Bone;
class SceneManager;
class SceneNode;
}

// What one blob-shadow quad looks like for a bone at a height above the floor: the value
// handed to the pane's SetAlpha and the quad's size before the owner's scale.
struct st_BlobShadowLook {
    float alpha = 1.0f;
    float size = 1.0f;
};
// Equal distances give no growth: the base look.
st_BlobShadowLook ComputeBlobShadowLook(float height, float defaultDistance, float doubleDistance, float scale);

// One quad of a blob shadow, following one bone.
struct st_ShadowElement {
    Ogre::Bone* bone = nullptr;
    float defaultDistance = 0.0f;
    float doubleDistance = 0.0f;
    std::unique_ptr<cl_ShadowPane> pane;
    Ogre::SceneNode* node = nullptr;  // null while hidden
    Ogre::Vector3 offset = Ogre::Vector3::ZERO;
    float rotation = 0.0f;  // degrees about the world's vertical
    float scale = 1.0f;     // the owner's scale
    bool reportedDistances = false;
};

// Quads flat on the floor under bones of a puppet (typically the feet), larger and fainter
// as their bone rises. The owner updates it every frame while it is active, hands it the
// navmesh that gives the floor height (y = 0 without one) and its scale per element.
class cl_BlobShadow {
public:
    cl_BlobShadow(Ogre::SceneManager* sceneManager, cl_Puppet* puppet);
    virtual ~cl_BlobShadow();
    cl_BlobShadow(const cl_BlobShadow&) = delete;
    cl_BlobShadow& operator=(const cl_BlobShadow&) = delete;

    int AddShadowElement(int width, int height, const std::string& bone);
    // The element's quad leaves the scene with it.
    void RemoveShadowElement(int index);
    int GetShadowElementCount() const { return static_cast<int>(m_Elements.size()); }
    st_ShadowElement* GetShadowElementPtr(int index);

    void Show();
    void Hide();
    void Update(float seconds);
    void SetNavmesh(const cl_Navmesh* navmesh) { m_Navmesh = navmesh; }

private:
    Ogre::SceneNode* CreateNode(cl_ShadowPane* pane);
    void DestroyNode(st_ShadowElement& element);

    Ogre::SceneManager* m_SceneManager = nullptr;
    cl_Puppet* m_Puppet = nullptr;
    const cl_Navmesh* m_Navmesh = nullptr;
    std::vector<std::unique_ptr<st_ShadowElement>> m_Elements;
};
