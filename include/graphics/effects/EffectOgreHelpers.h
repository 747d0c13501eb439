#pragma once
#include <functional>
#include <set>
#include <string>
#include <OgreGpuProgramParams.h>

namespace Ogre {
class Pass;
class SceneManager;
class SceneNode;
}

// The node an effect hangs on: the named one, else (logged) "_game"; null when neither exists.
Ogre::SceneNode* FindEffectParentNode(Ogre::SceneManager* sceneManager, const std::string& name);

// Runs an effect's loading step; an OGRE exception (a missing mesh, a broken texture) is logged
// as "<what> '<id>' cannot be made: ..." and counts as failure, so the caller can unload.
bool LoadEffectOrLog(const char* what, const std::string& id, const std::function<bool()>& load);

// Sets a named program constant when the program has it; a missing program or name is a
// warning naming `owner`, never an exception. Answers whether the constant was set.
bool SetVertexConstant(Ogre::Pass* pass, const std::string& name, const Ogre::Matrix4& value, const std::string& owner);
bool SetVertexConstant(Ogre::Pass* pass, const std::string& name, float value, const std::string& owner);
bool SetFragmentConstant(Ogre::Pass* pass, const std::string& name, float value, const std::string& owner);
bool SetFragmentConstant(Ogre::Pass* pass, const std::string& name, const Ogre::Vector3& value,
                         const std::string& owner);
bool SetFragmentConstant(Ogre::Pass* pass, const std::string& name, const Ogre::ColourValue& value,
                         const std::string& owner);

// The same on parameters at hand (null parameters count as a missing program). With
// `warned`, each owner and name is warned about once only (for constants set every frame).
template <typename T>
bool SetProgramConstant(const Ogre::GpuProgramParametersSharedPtr& params, const std::string& name, const T& value,
                        const std::string& owner, std::set<std::string>* warned = nullptr);
// Parameters of a pass's programs; null when the pass has no such program.
Ogre::GpuProgramParametersSharedPtr VertexProgramParameters(Ogre::Pass* pass);
Ogre::GpuProgramParametersSharedPtr FragmentProgramParameters(Ogre::Pass* pass);

namespace Ogre {
class Camera;
class RenderTarget;
class Viewport;
}

// The camera the game is seen through (the scene camera's OGRE camera); null without one.
Ogre::Camera* EffectGameCamera();

// An extra camera of an effect, on its own unnamed node under the root, and its removal.
Ogre::Camera* CreateEffectCamera(Ogre::SceneManager* sceneManager, const std::string& name);
void DestroyEffectCamera(Ogre::SceneManager* sceneManager, Ogre::Camera*& camera);
// Places an effect camera where the given camera is in the world.
void PlaceEffectCamera(Ogre::Camera* camera, const Ogre::Camera* like);

// A whole-texture viewport of an effect's render texture: cleared every frame to `clear`,
// visibility `mask`, without overlays, skies or shadows.
Ogre::Viewport* AddEffectViewport(Ogre::RenderTarget* target, Ogre::Camera* camera, Ogre::uint32 mask,
                                  const Ogre::ColourValue& clear);

namespace Ogre {
class ResourceManager;
}
// Removes a resource an effect made, by name, when it and its manager still exist (any group).
void RemoveEffectResource(Ogre::ResourceManager* manager, const std::string& name);
