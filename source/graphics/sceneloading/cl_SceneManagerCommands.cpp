// The "scenemanager" commands that scripts send: scene changes, where items and characters are
// in the game state, and the nodes, lights, patches, materials and fog of the scene shown.
#include <cstdint>
#include <OgreAny.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreUserObjectBindings.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "common/Logger.h"
#include "common/Seam.h"
#include "common/cl_CommandTable.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {

typedef cl_SceneManager Manager;

// ---- Look-ups ----

cl_Asset* PoolAsset(cl_AssetPool* (*pool)(cl_PoolManager&), const std::string& id)
{
    // A missing pool manager or pool gives null here, so callers need just one null test. The pool
    // getter comes in as a function because it can only be called once the manager is known to
    // exist.
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_AssetPool* found = pools ? pool(*pools) : nullptr;
    return found ? found->GetAsset(id) : nullptr;
}

cl_AssetPool* Items(cl_PoolManager& pools) { return pools.GetItemPool(); }
cl_AssetPool* Characters(cl_PoolManager& pools) { return pools.GetCharacterPool(); }
cl_AssetPool* Scenes(cl_PoolManager& pools) { return pools.GetScenePool(); }

// The cast turns null into null and an asset of another class into null as well. Callers therefore
// can't tell a wrong kind of asset from a missing one, and treat both as nothing to do.
cl_ItemAsset* ItemAsset(const std::string& id) { return dynamic_cast<cl_ItemAsset*>(PoolAsset(Items, id)); }
// Characters have a pool of their own but are handled as cl_ItemAsset, which lets Place work on
// both kinds through one pointer type.
cl_ItemAsset* CharacterAsset(const std::string& id)
{
    return dynamic_cast<cl_ItemAsset*>(PoolAsset(Characters, id));
}
cl_SceneAsset* SceneAsset(const std::string& id) { return dynamic_cast<cl_SceneAsset*>(PoolAsset(Scenes, id)); }

// The asset id the asset's logic keeps under the key; "" without logic or key.
std::string Resolve(const cl_Asset* asset, const std::string& key)
{
    const cl_AssetLogic* logic = asset ? asset->GetLogic() : nullptr;
    return logic ? logic->ResolveParameter(key) : std::string();
}

// The id of the scene shown (its scene asset's), "" when none. Unlike GetCurrentSceneName this
// holds during a change too, so that the new scene's enter scripts find their own scene.
std::string CurrentSceneId(Manager& manager)
{
    cl_Scene* scene = manager.GetCurrentScene();
    cl_SceneAsset* asset = scene ? scene->GetSceneAsset() : nullptr;
    return asset ? asset->GetId() : std::string();
}

// Null when no scene is shown. The node commands test the result and do nothing in that case.
Ogre::SceneNode* Node(Manager& manager, const std::string& name)
{
    cl_Scene* scene = manager.GetCurrentScene();
    return scene ? scene->GetSceneNode(name) : nullptr;
}

cl_Patch* Patch(Manager& manager, const std::string& id)
{
    cl_Scene* scene = manager.GetCurrentScene();
    return scene ? scene->GetPatchByName(id) : nullptr;
}

// A patch that isn't animated gives null, so the animation commands leave it alone and still
// return true.
cl_AnimatedPatch* AnimatedPatch(Manager& manager, const std::string& id)
{
    return dynamic_cast<cl_AnimatedPatch*>(Patch(manager, id));
}

// A light of the scene shown.
Ogre::Light* Light(Manager& manager, const std::string& name)
{
    cl_Scene* scene = manager.GetCurrentScene();
    Ogre::SceneManager* ogre = scene ? scene->GetOgreSceneManager() : nullptr;
    // OGRE's getLight throws for an unknown name instead of returning null, so hasLight has to be
    // asked first.
    return ogre && ogre->hasLight(name) ? ogre->getLight(name) : nullptr;
}

// Where materials and fog live: the OGRE scene manager scenes are loaded into.
Ogre::SceneManager* OgreScene(Manager& manager)
{
    // The manager's own OGRE scene manager comes first and the shown scene's is only the fallback,
    // so materials and fog can be reached without a scene being shown. Light, by contrast, goes
    // through the shown scene only.
    if (Ogre::SceneManager* ogre = manager.GetOgreSceneManager())
        return ogre;
    cl_Scene* scene = manager.GetCurrentScene();
    return scene ? scene->GetOgreSceneManager() : nullptr;
}

// Light masks use all 32 bits; scripts hand the upper ones over as doubles, which the plain
// int reading would cut to the int range.
unsigned Mask(cl_CommandArgs& args, int index)
{
    // Only doubles take the long way. For example 2147483648.0, which is bit 31 alone, is one
    // above the largest int, but comes out here as 0x80000000.
    if (args.Type(index) == cl_Argument::TYPE_DOUBLE) {
        const double value = args.Double(index);
        // NaN and numbers beyond 64 bits have no bits to keep.
        if (!(value > -9.0e18 && value < 9.0e18))
            return 0;
        // The step through 64 bits matters: converting a negative or too large double straight to
        // unsigned is undefined, while an integer wraps modulo 2^32. So -1.0 becomes -1 and then
        // 0xFFFFFFFF, and 4294967296.0 becomes 0. The limits above lie just inside the 64-bit
        // range, about 9.22e18, which keeps the first cast defined. Fractions are cut off.
        return static_cast<unsigned>(static_cast<std::int64_t>(value));
    }
    // A negative int wraps in the same way, so -1 sets all 32 bits.
    return static_cast<unsigned>(args.Int(index));
}

float Float(cl_CommandArgs& args, int index) { return static_cast<float>(args.Double(index)); }

// ---- Scene changes ----

bool ActivateBackdrop(Manager& manager, cl_CommandArgs& args)
{
    // Too few arguments make a command return false. Having no scene to act on is no failure: the
    // command does nothing and returns true. The handlers below keep to the same pattern.
    if (!args.Require(1))
        return false;
    if (cl_Scene* scene = manager.GetCurrentScene())
        scene->ActivateBackdrop(args.Str(0));
    return true;
}

// A change to a scene that does not exist, or to an overlay scene, never happens: nothing may
// be recorded or set up for it.
bool ChangeableScene(Manager& manager, cl_CommandArgs& args)
{
    // Reads the first argument without checking the count, so callers must have passed Require(1)
    // before.
    const std::string& id = args.Str(0);
    cl_Scene* scene = manager.GetScene(id);
    TiXmlElement* description = scene ? scene->GetSceneDescription() : nullptr;
    // A scene counts as an overlay if either its own flag or its description says so. In the
    // description only the exact text "true" counts; "True" or "1" does not. Attribute returns
    // null when the attribute is absent, and a std::string must not be built from null, hence the
    // test before the comparison.
    const char* overlay = description ? description->Attribute("isOverlay") : nullptr;
    if (scene && !scene->IsOverlay() && !(overlay && std::string(overlay) == "true"))
        return true;
    LOG_ERROR("The command '%s' can't change to the scene '%s': there is no such scene, or it is an overlay scene.",
              args.GetId().c_str(), id.c_str());
    return false;
}

bool GoToScene(Manager& manager, cl_CommandArgs& args)
{
    // The order of the two tests matters: || stops at the first failure, so ChangeableScene reads
    // the scene id only once it is known to be there.
    if (!args.Require(1) || !ChangeableScene(manager, args))
        return false;
    const std::string& id = args.Str(0);
    cl_GameState* state = cl_GameState::GetSingleton();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    // The current character's asset is given its new scene before the change starts. Without a
    // game state, a pool manager or such a character only this record is skipped; the scene still
    // changes.
    if (state && pools)
        if (cl_ItemAsset* character = pools->GetItemOrCharacter(state->GetCurrentCharacterId()))
            character->SetCurrentScene(id);
    // Exactly one of the two calls is made: a leave that was already requested is given its target
    // scene, otherwise an ordinary fade starts.
    if (manager.IsLeaveRequested())
        manager.LeaveToScene(id);
    else
        manager.FadeToScene(id);
    return true;
}

// Differs from GoToScene in that the current character's asset keeps the scene it had, and a
// requested leave is not looked at.
bool SwitchToScene(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1) || !ChangeableScene(manager, args))
        return false;
    // Set before the fade, so that the flag is in place when the change begins, and after the
    // checks, so that a refused change doesn't leave it behind.
    manager.SetKeepAvatar(true);
    manager.FadeToScene(args.Str(0));
    return true;
}

// ---- Where things are in the game state ----

// Puts an item or a character into the scene its asset's logic names, at the place it names.
bool Place(cl_CommandArgs& args, bool character)
{
    if (!args.Require(3))
        return false;
    // Require only sets a lower limit. Surplus arguments are caught here, and the command then
    // does nothing but still returns true.
    if (args.Count() != 3)
        return true;
    const std::string& id = args.Str(0);
    cl_ItemAsset* asset = character ? CharacterAsset(id) : ItemAsset(id);
    if (!asset)
        return true;
    // The second and third arguments are keys, not ids: the scene and the location are whatever
    // the asset's own logic keeps under them. The same command can therefore put two assets into
    // different scenes.
    const std::string sceneId = Resolve(asset, args.Str(1));
    // Two records have to agree: the asset knows which scene it is in, and the scene asset knows
    // where in the scene it is. The first is written even when the id leads to no scene asset;
    // then no location is recorded.
    asset->SetCurrentScene(sceneId);
    if (cl_SceneAsset* scene = SceneAsset(sceneId)) {
        const std::string location = Resolve(asset, args.Str(2));
        if (character)
            scene->SetLocationOfCharacter(id, location, true);
        else
            scene->SetLocationOfItem(id, location, true);
    }
    return true;
}

// The table's rows take handlers with exactly these two parameters, so the flag that tells the
// variants apart is fixed in small wrappers like these.
bool SetLocation(Manager&, cl_CommandArgs& args) { return Place(args, false); }
bool SetLocationOfCharacter(Manager&, cl_CommandArgs& args) { return Place(args, true); }

bool RemoveCharacterFromScene(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    // The scene shown is the default. With exactly two arguments the second is a key that the
    // character's logic resolves to another scene. An unknown character keeps the default, but a
    // known one whose key yields nothing replaces it with "", so there is no falling back to the
    // scene shown.
    std::string sceneId = CurrentSceneId(manager);
    if (args.Count() == 2)
        if (cl_ItemAsset* character = CharacterAsset(args.Str(0)))
            sceneId = Resolve(character, args.Str(1));
    if (cl_SceneAsset* scene = SceneAsset(sceneId))
        scene->RemovePuppet(args.Str(0), true);
    return true;
}

bool RemoveCharacterFromAllScenes(Manager&, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_AssetPool* scenes = pools ? pools->GetScenePool() : nullptr;
    if (!scenes)
        return true;
    // Each scene asset in the pool is asked to remove the puppet, whether or not it holds one.
    // Assets of other classes are skipped by the cast.
    cl_AssetPool::AssetList all;
    scenes->GetAllAssets(all);
    for (cl_Asset* asset : all)
        if (cl_SceneAsset* scene = dynamic_cast<cl_SceneAsset*>(asset))
            scene->RemovePuppet(args.Str(0), true);
    return true;
}

bool RemoveItemFromScene(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    // The scene is chosen as in RemoveCharacterFromScene, but the key is resolved by an asset from
    // the item pool, and a scene object is removed instead of a puppet.
    std::string sceneId = CurrentSceneId(manager);
    if (args.Count() == 2)
        if (cl_ItemAsset* item = ItemAsset(args.Str(0)))
            sceneId = Resolve(item, args.Str(1));
    if (cl_SceneAsset* scene = SceneAsset(sceneId))
        scene->RemoveSceneObject(args.Str(0), true);
    return true;
}

// ---- Scene objects ----

bool SetToSceneNode(Manager&, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    if (args.Count() == 2)
        if (cl_SceneObject* object = cl_SceneObjectManager::LoadSceneObject(args.Str(0)))
            object->SetLocation(args.Str(1));
    return true;
}

bool SetLightMask(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    if (args.Count() != 2)
        return true;
    const unsigned mask = Mask(args, 1);
    // A name may be both an object's and a light's.
    if (cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(args.Str(0)))
        object->SetLightMask(mask);
    if (Ogre::Light* light = Light(manager, args.Str(0)))
        light->setLightMask(mask);
    return true;
}

bool ChangeLightMask(Manager& manager, cl_CommandArgs& args, bool add)
{
    if (!args.Require(2))
        return false;
    if (args.Count() != 2)
        return true;
    // The first argument names the object, the second the light whose mask is added or taken away.
    // The light is only read, and its mask is taken as it is now. Both must be found, or nothing
    // changes.
    cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(args.Str(0));
    Ogre::Light* light = Light(manager, args.Str(1));
    if (object && light) {
        if (add)
            object->AddLightMask(light->getLightMask());
        else
            object->RemoveLightMask(light->getLightMask());
    }
    return true;
}

bool AddLightMask(Manager& manager, cl_CommandArgs& args) { return ChangeLightMask(manager, args, true); }
bool RemoveLightMask(Manager& manager, cl_CommandArgs& args) { return ChangeLightMask(manager, args, false); }

bool SetVisualState(Manager&, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    if (args.Count() != 2)
        return true;
    // One id may be known in three places: as an asset in the pools, as a scene object and as a
    // patch item. Each is looked up and set on its own, so one that is missing doesn't keep the
    // others from changing.
    const std::string& id = args.Str(0);
    const std::string& state = args.Str(1);
    if (cl_PoolManager* pools = cl_PoolManager::GetSingleton())
        if (cl_ItemAsset* asset = pools->GetItemOrCharacter(id))
            asset->SetVisualState(state);
    if (cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(id))
        object->SetVisualState(state);
    if (cl_ItemManager* items = cl_ItemManager::GetSingleton())
        if (cl_PatchItem* patchItem = items->GetPatchItem(id))
            patchItem->SetVisualState(state);
    return true;
}

bool ScaleSceneObject(Manager&, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(args.Str(0));
    cl_Puppet* puppet = object ? object->GetPuppet() : nullptr;
    if (puppet && puppet->GetSceneNode()) {
        // The factor is absolute, since setScale replaces the old scale: sending 2 twice leaves
        // the puppet at 2, not 4. It applies to all three axes. Objects without a puppet or
        // without a scene node are left alone.
        const float factor = Float(args, 1);
        puppet->GetSceneNode()->setScale(factor, factor, factor);
    }
    return true;
}

// ---- Patches ----

bool SetPatchVisible(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    if (cl_Patch* patch = Patch(manager, args.Str(0))) {
        if (args.Bool(1))
            patch->Show();
        else
            patch->Hide();
    }
    return true;
}

bool GetPatchVisible(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    // An unknown patch adds no result at all, so a script gets nothing back rather than false.
    if (cl_Patch* patch = Patch(manager, args.Str(0)))
        args.AddResult()->SetBool(patch->IsVisible());
    return true;
}

bool SetPatchPosition(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(3))
        return false;
    if (cl_Patch* patch = Patch(manager, args.Str(0)))
        patch->SetPosition(Ogre::Vector2(Float(args, 1), Float(args, 2)));
    return true;
}

bool StartPatchAnimation(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    // Only switches the animation on; the time position is a separate matter for
    // SetPatchAnimationTimePosition.
    if (cl_AnimatedPatch* patch = AnimatedPatch(manager, args.Str(0)))
        patch->SetEnabled(true);
    return true;
}

bool SetPatchAnimationTimePosition(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    if (cl_AnimatedPatch* patch = AnimatedPatch(manager, args.Str(0)))
        patch->SetTimePosition(Float(args, 1));
    return true;
}

bool StopPatchAnimation(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    if (cl_AnimatedPatch* patch = AnimatedPatch(manager, args.Str(0)))
        patch->SetEnabled(false);
    return true;
}

// ---- Debugging aids ----

bool ToggleDebugView(Manager& manager, cl_CommandArgs&)
{
    if (cl_Scene* scene = manager.GetCurrentScene())
        scene->ToggleDebugView();
    return true;
}

bool VisualizeSceneNode(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    if (cl_Scene* scene = manager.GetCurrentScene())
        scene->VisualizeSceneNode(args.Str(0));
    return true;
}

// ---- Scene nodes ----

bool GetSceneNodePosition(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    Ogre::SceneNode* node = Node(manager, args.Str(0));
    // This is the position in world space, with the parents' transforms applied. A node that isn't
    // found answers 0, 0, 0, so the script gets three results either way.
    const Ogre::Vector3 position = node ? node->_getDerivedPosition() : Ogre::Vector3::ZERO;
    for (int axis = 0; axis < 3; ++axis)
        args.AddResult()->SetDouble(position[axis]);
    return true;
}

bool SetSceneNodePosition(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(4))
        return false;
    // setPosition is relative to the parent node, whereas GetSceneNodePosition answers in world
    // space. Under an unrotated, unscaled parent at (10, 0, 0), setting (1, 0, 0) is read back as
    // (11, 0, 0).
    if (Ogre::SceneNode* node = Node(manager, args.Str(0)))
        node->setPosition(Float(args, 1), Float(args, 2), Float(args, 3));
    return true;
}

bool MoveSceneNode(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(6))
        return false;
    Ogre::SceneNode* node = Node(manager, args.Str(0));
    if (!node)
        return true;
    const Ogre::Vector3 delta(Float(args, 1), Float(args, 2), Float(args, 3));
    // The fifth argument chooses the axes of the move: the node's own or the world's. With a node
    // turned 90 degrees about Y under an unrotated parent, a local move of (0, 0, 1) goes along
    // the world's X axis.
    node->translate(delta, args.Bool(4) ? Ogre::Node::TS_LOCAL : Ogre::Node::TS_WORLD);
    if (!args.Bool(5))
        return true;
    IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
    // The scene needs no null test here: Node finds nodes only through the scene shown, so a node
    // in hand means there is one.
    cl_Navmesh* navmesh = manager.GetCurrentScene()->GetNavmesh();
    // The move above stays in effect when the drop can't be done. An avatar must exist for the
    // drop, though its position plays no part in it.
    if (!components || !components->GetAvatar() || !navmesh)
        return true;
    // The navmesh lies in world space: the node's world position is dropped onto it.
    const st_NavmeshForcedHit hit = navmesh->ForceDrop(node->_getDerivedPosition(), Ogre::Vector3::NEGATIVE_UNIT_Y);
    // A negative triangle index means no hit, and the node then stays where the move put it. The
    // hit point is in world space, so it is set as the derived position, which OGRE converts to
    // the parent's space; setPosition would misplace a node under a moved parent.
    if (hit.triangle >= 0)
        node->_setDerivedPosition(hit.point);
    return true;
}

bool RotateSceneNode(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(5))
        return false;
    Ogre::SceneNode* node = Node(manager, args.Str(0));
    if (!node)
        return true;
    const Ogre::Node::TransformSpace space = args.Bool(4) ? Ogre::Node::TS_LOCAL : Ogre::Node::TS_WORLD;
    // The turns add to the node's present orientation and their order counts. In local space each
    // turn is about an axis the earlier ones have already moved: for a node not yet rotated, after
    // 90 degrees about X its own Y axis points along its parent's Z.
    node->rotate(Ogre::Vector3::UNIT_X, Ogre::Degree(Float(args, 1)), space);
    node->rotate(Ogre::Vector3::UNIT_Y, Ogre::Degree(Float(args, 2)), space);
    node->rotate(Ogre::Vector3::UNIT_Z, Ogre::Degree(Float(args, 3)), space);
    return true;
}

bool SetSceneNodeVisible(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    // The second argument cascades to the child nodes. Objects attached further down change too,
    // including any that were shown or hidden one by one before.
    if (Ogre::SceneNode* node = Node(manager, args.Str(0)))
        node->setVisible(args.Bool(1), true);
    return true;
}

// ---- Curtain ----

bool FadeToBlack(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    manager.FadeToBlack(Float(args, 0));
    return true;
}

bool FadeFromBlack(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    manager.FadeFromBlack(Float(args, 0));
    return true;
}

// ---- Lights, materials, fog ----

bool ShowLight(Manager& manager, cl_CommandArgs& args, bool visible)
{
    if (!args.Require(1))
        return false;
    if (Ogre::Light* light = Light(manager, args.Str(0)))
        light->setVisible(visible);
    return true;
}

bool EnableLight(Manager& manager, cl_CommandArgs& args) { return ShowLight(manager, args, true); }
bool DisableLight(Manager& manager, cl_CommandArgs& args) { return ShowLight(manager, args, false); }

bool SetCookieTexture(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    // The texture name is stored as the light's unnamed user value, replacing an earlier one. It
    // is held as a std::string, and whatever reads it must cast to exactly that type. Lights of
    // other types are passed over without an error.
    Ogre::Light* light = Light(manager, args.Str(0));
    // The scene manager draws the cookie of spot lights only.
    if (light && light->getType() == Ogre::Light::LT_SPOTLIGHT)
        light->getUserObjectBindings().setUserAny(Ogre::Any(args.Str(1)));
    return true;
}

bool SwapMaterial(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    Ogre::SceneManager* ogre = OgreScene(manager);
    if (!ogre)
        return true;
    const std::string& from = args.Str(0);
    const std::string& to = args.Str(1);
    // With this group name OGRE searches all resource groups, so scripts give the material's name
    // alone.
    const std::string& anyGroup = Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME;
    // A material that does not exist would leave every entity of the old one plain white.
    if (!Ogre::MaterialManager::getSingleton().getByName(to, anyGroup)) {
        LOG_ERROR("The material '%s' can't replace '%s': there is no such material.", to.c_str(), from.c_str());
        return false;
    }
    // The collection is chosen by the type name "Entity", which is what makes the static_cast
    // below valid. It holds the entities of this scene manager whether they are visible or not.
    for (const auto& entry : ogre->getMovableObjects("Entity")) {
        Ogre::Entity* entity = static_cast<Ogre::Entity*>(entry.second);
        for (size_t i = 0; i < entity->getNumSubEntities(); ++i) {
            Ogre::SubEntity* sub = entity->getSubEntity(i);
            // The comparison is made for each sub-entity, so an entity with several materials
            // keeps the others: with A, B, A, swapping A for C gives C, B, C. The change is to
            // these sub-entities, not to their mesh, so an entity created later from the same mesh
            // starts with the mesh's material again.
            if (sub->getMaterialName() == from)
                sub->setMaterialName(to, anyGroup);
        }
    }
    return true;
}

bool GetScrollOffset(Manager& manager, cl_CommandArgs& args)
{
    cl_Scene* scene = manager.GetCurrentScene();
    cl_Backdrop* backdrop = scene ? scene->GetCurrentBackdrop() : nullptr;
    // Two results are given in any case, X before Y, and both are 0 when there is no scene or
    // backdrop.
    args.AddResult()->SetDouble(backdrop ? backdrop->GetShiftX() : 0.0);
    args.AddResult()->SetDouble(backdrop ? backdrop->GetShiftY() : 0.0);
    return true;
}

bool SetFogParams(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(3))
        return false;
    Ogre::SceneManager* ogre = OgreScene(manager);
    if (!ogre)
        return true;
    // The colour in use stays unless exactly six arguments come; with four or five the extra ones
    // are ignored. A new colour takes over the old alpha, as scripts send only red, green and
    // blue.
    Ogre::ColourValue colour = ogre->getFogColour();
    if (args.Count() == 6)
        colour = Ogre::ColourValue(Float(args, 3), Float(args, 4), Float(args, 5), colour.a);
    // The first three arguments are density, start and end. Linear fog uses only the two
    // distances: with a start of 50 and an end of 150, something 100 away is half fogged. The
    // density is passed on but has no effect in this mode.
    ogre->setFog(Ogre::FOG_LINEAR, colour, Float(args, 0), Float(args, 1), Float(args, 2));
    return true;
}

bool BlockInteraction(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    manager.SetScriptBlock(args.Bool(0));
    return true;
}

// A handler can be reached by scripts only through a row here, since the functions are local to
// this file. A row needs the name scripts send and a function taking the manager and the
// arguments. Handlers return false for too few arguments, a refused scene or a missing replacement
// material, and true otherwise, even when there was nothing to act on.
const st_CommandRow<Manager> s_Rows[] = {
    {"ActivateBackdrop", ActivateBackdrop},
    {"GoToScene", GoToScene},
    {"SwitchToScene", SwitchToScene},
    {"SetLocation", SetLocation},
    {"SetLocationOfCharacter", SetLocationOfCharacter},
    {"SetToSceneNode", SetToSceneNode},
    {"SetLightMask", SetLightMask},
    {"AddLightMask", AddLightMask},
    {"RemoveLightMask", RemoveLightMask},
    {"SetVisualState", SetVisualState},
    {"RemoveCharacterFromScene", RemoveCharacterFromScene},
    {"RemoveCharacterFromAllScenes", RemoveCharacterFromAllScenes},
    {"RemoveItemFromScene", RemoveItemFromScene},
    {"SetPatchVisible", SetPatchVisible},
    {"GetPatchVisible", GetPatchVisible},
    {"SetPatchPosition", SetPatchPosition},
    {"StartPatchAnimation", StartPatchAnimation},
    {"SetPatchAnimationTimePosition", SetPatchAnimationTimePosition},
    {"StopPatchAnimation", StopPatchAnimation},
    {"ToggleDebugView", ToggleDebugView},
    {"VisualizeSceneNode", VisualizeSceneNode},
    {"GetSceneNodePosition", GetSceneNodePosition},
    {"SetSceneNodePosition", SetSceneNodePosition},
    {"MoveSceneNode", MoveSceneNode},
    {"RotateSceneNode", RotateSceneNode},
    {"SetSceneNodeVisible", SetSceneNodeVisible},
    {"FadeToBlack", FadeToBlack},
    {"FadeFromBlack", FadeFromBlack},
    {"EnableLight", EnableLight},
    {"DisableLight", DisableLight},
    {"SetCookieTexture", SetCookieTexture},
    {"SwapMaterial", SwapMaterial},
    {"ScaleSceneObject", ScaleSceneObject},
    {"GetScrollOffset", GetScrollOffset},
    {"SetFogParams", SetFogParams},
    {"BlockInteraction", BlockInteraction},
};
// Has to stand after s_Rows, because objects in one file are initialised in the order they are
// defined.
const cl_CommandTable<Manager> s_Commands("scenemanager", s_Rows, OTHERCMD_IGNORED);

} // namespace

bool cl_SceneManager::ExecuteCmd(cl_Command* command)
{
    // The table keeps no manager of its own; the one that received the command is handed over with
    // each call, so one constant table can serve any instance.
    return s_Commands.Execute(*this, command);
}
