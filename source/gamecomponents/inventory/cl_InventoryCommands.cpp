// The "inventory" commands that scripts send.
#include "assets/cl_Asset.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_AssetPool.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "common/Logger.h"
#include "common/cl_CommandTable.h"
#include "gamecomponents/inventory/cl_Inventory.h"

namespace {

// The character id that the asset's logic keeps under the key; "" (logged) when the asset, its logic
// or the key is missing. what names the asset kinds that were searched.
std::string ResolveOwner(const cl_Asset* asset, const cl_CommandArgs& args, const char* what)
{
    const std::string& assetId = args.Str(0);
    const std::string& key = args.Str(1);
    if (!asset) {
        LOG_ERROR("Inventory command '%s': there is no %s '%s' to resolve '%s'.", args.GetId().c_str(), what,
                  assetId.c_str(), key.c_str());
        return std::string();
    }
    const cl_AssetLogic* logic = asset->GetLogic();
    if (!logic) {
        LOG_ERROR("Inventory command '%s': '%s' has no logic to resolve '%s'.", args.GetId().c_str(), assetId.c_str(),
                  key.c_str());
        return std::string();
    }
    const std::string owner = logic->ResolveParameter(key);
    if (owner.empty())
        LOG_ERROR("Inventory command '%s': the logic of '%s' has no parameter '%s'.", args.GetId().c_str(),
                  assetId.c_str(), key.c_str());
    return owner;
}

// The item id of the first argument and the character the command is meant for: the current
// one, or the one a logic parameter names. False (logged) when either is missing.
template <class FindAsset>
bool ItemAndOwner(cl_Inventory& inventory, cl_CommandArgs& args, FindAsset find, const char* what,
                  std::string& owner)
{
    if (args.Count() != 1 && args.Count() != 2) {
        LOG_ERROR("Inventory command '%s' takes 1 or 2 arguments, %d given.", args.GetId().c_str(), args.Count());
        return false;
    }
    if (args.Str(0).empty()) {
        LOG_ERROR("Inventory command '%s' needs an item id.", args.GetId().c_str());
        return false;
    }
    if (args.Count() == 1) {
        owner = inventory.GetCurrentCharacter();
        if (owner.empty())
            LOG_ERROR("Inventory command '%s': there is no current character for '%s'.", args.GetId().c_str(),
                      args.Str(0).c_str());
    } else {
        cl_PoolManager* pools = cl_PoolManager::GetSingleton();
        owner = ResolveOwner(pools ? find(*pools, args.Str(0)) : nullptr, args, what);
    }
    return !owner.empty();
}

// A character, else an item, resolves the key.
cl_Asset* ItemOrCharacter(cl_PoolManager& pools, const std::string& id)
{
    return pools.GetItemOrCharacter(id);
}

cl_Asset* Item(cl_PoolManager& pools, const std::string& id)
{
    return pools.GetItemPool() ? pools.GetItemPool()->GetAsset(id) : nullptr;
}

bool AddItem(cl_Inventory& inventory, cl_CommandArgs& args)
{
    std::string owner;
    if (ItemAndOwner(inventory, args, ItemOrCharacter, "item or character", owner))
        inventory.AddItem(args.Str(0), owner);
    return true;
}

bool ClearInventory(cl_Inventory& inventory, cl_CommandArgs& args)
{
    // The id is a character's own, never a parameter key.
    if (args.Count() == 0)
        inventory.Clear(inventory.GetCurrentCharacter());
    else if (args.Count() == 1)
        inventory.Clear(args.Str(0));
    else
        LOG_ERROR("Inventory command '%s' takes 0 or 1 arguments, %d given.", args.GetId().c_str(), args.Count());
    return true;
}

bool RemoveItem(cl_Inventory& inventory, cl_CommandArgs& args)
{
    std::string owner;
    if (ItemAndOwner(inventory, args, Item, "item", owner))
        inventory.RemoveItem(args.Str(0), owner);
    return true;
}

bool SetItemIconTag(cl_Inventory& inventory, cl_CommandArgs& args)
{
    if (args.Require(2))
        inventory.SetItemTag(args.Str(0), args.Str(1));
    return true;
}

const st_CommandRow<cl_Inventory> s_Rows[] = {
    {"AddItem", AddItem},
    {"ClearInventory", ClearInventory},
    {"RemoveItem", RemoveItem},
    {"SetItemIconTag", SetItemIconTag},
};
const cl_CommandTable<cl_Inventory> s_Commands("inventory", s_Rows, OTHERCMD_IGNORED);

}  // namespace

bool cl_Inventory::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
