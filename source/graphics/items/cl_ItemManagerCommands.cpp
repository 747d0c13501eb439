// The "itemmanager" commands that scripts send.
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "common/Logger.h"
#include "common/cl_CommandTable.h"
#include "graphics/items/cl_Item.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {

typedef cl_ItemManager Manager;

// The second argument is optional and picks the two-string overload of the manager's AddItem.
bool AddItem(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    if (args.Count() == 2)
        manager.AddItem(args.Str(0), args.Str(1));
    else if (args.Count() == 1)
        manager.AddItem(args.Str(0));
    return true;
}

bool RemoveItem(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    manager.RemoveItem(args.Str(0));
    return true;
}

// Turns the script's bool into 1 or 0, the same two values the scene item loader derives from the
// "pickable" attribute.
bool SetItemPickable(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    manager.SetItemPickFlag(args.Str(0), args.Bool(1) ? 1 : 0);
    return true;
}

// Returns false on every path, so the result does not tell whether the item was loaded.
bool PreloadItem(Manager& manager, cl_CommandArgs& args)
{
    if (args.Require(1))
        manager.LoadItem(args.Str(0));
    return false;
}

// Goes through LoadItem, whereas StopItemAnimation uses GetItem. An item that has a scene item is
// played as such, and the patch item is asked for only when there is none. The result is false on
// every path, including after a successful start.
bool PlayItemAnimation(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    cl_Item* item = manager.LoadItem(args.Str(0));
    if (!item)
        return false;
    // Nobody waits for these animations: no initiator.
    if (cl_SceneItem* body = item->GetSceneItem()) {
        // A third argument names a position, either "avatar" or a scene node, which cl_SceneItem
        // looks up. The item is put there without offset or rotation. With two arguments it plays
        // where it is, and a patch item ignores the third argument.
        if (args.Count() == 3)
            body->PlayAnimation(args.Str(1), args.Str(2), Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, nullptr);
        else
            body->PlayAnimation(args.Str(1), nullptr);
    } else if (cl_PatchItem* face = item->GetPatchItem()) {
        face->PlayAnimation(args.Str(1), nullptr);
    }
    return false;
}

// For a patch item this also reports an interruption to a waiting initiator. For a scene item it
// only passes the stop on to the special control.
bool StopItemAnimation(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    cl_Item* item = manager.GetItem(args.Str(0));
    if (!item)
        return false;
    if (cl_SceneItem* body = item->GetSceneItem())
        body->StopAnimation();
    else if (cl_PatchItem* face = item->GetPatchItem())
        face->StopAnimation();
    return true;
}

// Counts the arguments itself instead of calling Require, so that it can log its own message. Only
// scene items can be scaled, and the script's double is narrowed to float.
bool Scale(Manager& manager, cl_CommandArgs& args)
{
    if (args.Count() < 2) {
        LOG_ERROR("Scaling item failed. Insufficient arguments.");
        return false;
    }
    cl_SceneItem* body = manager.GetSceneItem(args.Str(0));
    if (!body) {
        LOG_ERROR("Scaling item '%s' failed.", args.Str(0).c_str());
        return false;
    }
    body->SetScale(static_cast<float>(args.Double(1)));
    return true;
}

// Expects item id, a string, an index and a second string. The index must not be negative, because
// the cast would turn -1 into the largest unsigned value. Returns false on every path.
bool ChangeCertainMaterial(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(4))
        return false;
    if (cl_SceneItem* body = manager.GetSceneItem(args.Str(0)))
        body->ChangeMaterial(args.Str(1), static_cast<unsigned>(args.Int(2)), args.Str(3));
    return false;
}

// Takes the same four arguments as ChangeCertainMaterial, with the same rule for the index, but
// calls ChangeSlaveMaterial.
bool ChangeCertainSlaveMaterial(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(4))
        return false;
    if (cl_SceneItem* body = manager.GetSceneItem(args.Str(0)))
        body->ChangeSlaveMaterial(args.Str(1), static_cast<unsigned>(args.Int(2)), args.Str(3));
    return false;
}

// Shared body of HideSubMesh and ShowSubMesh. It checks argument types, not just their number, and
// puts the command's own id in the message so that the log shows which of the two failed.
bool SubMeshVisibility(Manager& manager, cl_CommandArgs& args, bool visible)
{
    if (args.Type(0) != cl_Argument::TYPE_STRING) {
        LOG_ERROR("The first parameter in a '%s' command needs to be an item id.", args.GetId().c_str());
        return false;
    }
    if (args.Type(1) != cl_Argument::TYPE_STRING) {
        LOG_ERROR("The second parameter in a '%s' command needs to be a submesh name.", args.GetId().c_str());
        return false;
    }
    cl_SceneItem* body = manager.GetSceneItem(args.Str(0));
    // A missing item, an item without a puppet and a submesh the puppet refuses all end in the one
    // error message below.
    cl_Puppet* puppet = body ? body->GetPuppet() : nullptr;
    if (puppet && puppet->SetSubMeshVisible(args.Str(1), visible))
        return true;
    LOG_ERROR("Changing visibility of submesh '%s' of item '%s' failed.", args.Str(1).c_str(), args.Str(0).c_str());
    return false;
}

// Table rows hold handlers with two parameters, so these wrappers supply the third one.
bool HideSubMesh(Manager& manager, cl_CommandArgs& args) { return SubMeshVisibility(manager, args, false); }
bool ShowSubMesh(Manager& manager, cl_CommandArgs& args) { return SubMeshVisibility(manager, args, true); }

// A new command needs a handler with the signature used above and a row here. The string is the
// name scripts send.
const st_CommandRow<Manager> s_Rows[] = {
    {"AddItem", AddItem},
    {"RemoveItem", RemoveItem},
    {"SetItemPickable", SetItemPickable},
    {"PreloadItem", PreloadItem},
    {"PlayItemAnimation", PlayItemAnimation},
    {"StopItemAnimation", StopItemAnimation},
    {"Scale", Scale},
    {"ChangeCertainMaterial", ChangeCertainMaterial},
    {"ChangeCertainSlaveMaterial", ChangeCertainSlaveMaterial},
    {"HideSubMesh", HideSubMesh},
    {"ShowSubMesh", ShowSubMesh},
};
const cl_CommandTable<Manager> s_Commands("itemmanager", s_Rows, OTHERCMD_IGNORED);

} // namespace

// Passes this manager to the handlers, which are free functions and so work through its accessible
// interface.
bool cl_ItemManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
