// The script commands of the receiver "poolmanager".
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_AssetPool.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_TopicAsset.h"
#include "common/Command.h"
#include "common/cl_CommandTable.h"
#include "common/Logger.h"
#include "common/XmlParse.h"

namespace {

// Script arguments that pass through here are parameter keys of the addressed asset, not ids. With
// a parameter "door" mapped to "item_7", the key "door" gives "item_7", while "item_7" itself
// gives an empty string unless it is a key too. A null asset, an asset without logic and an
// unknown key all give the same empty string, so callers that must tell them apart check the asset
// and its logic first.
std::string Resolve(cl_Asset* asset, const std::string& key)
{
    cl_AssetLogic* logic = asset ? asset->GetLogic() : nullptr;
    return logic ? logic->ResolveParameter(key) : std::string();
}

// The cast turns an asset of another class into null, just like a failed lookup, so callers need
// one null check.
cl_CharacterAsset* Character(cl_PoolManager& pools, const std::string& id)
{
    return dynamic_cast<cl_CharacterAsset*>(pools.GetCharacterPool()->GetAsset(id));
}

cl_TopicAsset* Topic(cl_PoolManager& pools, const std::string& id)
{
    return pools.GetTopicPool()->GetTopicAsset(id);
}

// A script number may arrive as an integer or a double, and both are accepted: 2 becomes 2.0f. An
// argument of another type counts as no delay.
float DelayOf(const cl_Argument& argument)
{
    if (argument.GetType() == cl_Argument::TYPE_DOUBLE)
        return static_cast<float>(argument.GetDouble());
    if (argument.GetType() == cl_Argument::TYPE_INT)
        return static_cast<float>(argument.GetInt());
    return 0.0f;
}

// The game components refresh the text under the mouse when an item's texts change.
void NotifyItemChanged(cl_ItemAsset* item)
{
    // Without a hub the notification is dropped, but the item keeps its new texts, since callers
    // change it before they call this.
    if (IGameComponentsHub* game = cl_Seam<IGameComponentsHub>::Get())
        game->NotifyItemChanged(item);
}

// The item is named by a parameter key of the asset, while the condition is passed on as written.
// A key that does not resolve becomes an empty item id, which the logic ignores.
bool AddItemToInteractionList(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (asset && asset->GetLogic())
        asset->GetLogic()->AddItemToInteractionList(Resolve(asset, args.Str(1)), args.Str(2));
    return true;
}

// Links two assets in both directions. The second one is found through a parameter of the first,
// so only the first must have logic for the command to go on.
bool AddItemToInteractionListCrossreferenced(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (!asset || !asset->GetLogic())
        return true;
    cl_ItemAsset* other = pools.GetItemOrCharacter(Resolve(asset, args.Str(1)));
    if (!other)
        return true;
    // Both sides store the same condition, but CanInteractWith tests it on the partner: the first
    // asset's entry asks for the state of the other, and the other's entry asks for the state of
    // the first.
    const std::string condition = args.Str(2);
    asset->GetLogic()->AddItemToInteractionList(other->GetId(), condition);
    if (other->GetLogic())
        other->GetLogic()->AddItemToInteractionList(asset->GetId(), condition);
    return true;
}

bool ClearInteractionList(cl_PoolManager& pools, cl_CommandArgs& args)
{
    const std::string id = args.Str(0);
    cl_Asset* asset = pools.GetItemPool()->GetAsset(id);
    // Characters are looked up only when the item pool has no asset of this id, so an item wins if
    // both pools use it.
    if (!asset)
        asset = Character(pools, id);
    if (asset && asset->GetLogic())
        asset->GetLogic()->ClearInteractionList();
    return true;
}

// A result is added on every path. It stays -1 when the asset, its logic or the character is
// missing, so a script can tell "not known" from a count of 0. Only the missing character is
// logged.
bool GetActiveSubTopicCount(cl_PoolManager& pools, cl_CommandArgs& args)
{
    int count = -1;
    cl_Asset* asset = pools.GetAsset(args.Str(0));
    if (asset && asset->GetLogic()) {
        const std::string characterId = Resolve(asset, args.Str(1));
        const std::string parentKey = args.Str(2);
        if (cl_CharacterAsset* character = Character(pools, characterId)) {
            // An empty third argument skips the lookup and passes null as the parent. A key that
            // is given is resolved through the asset's parameters first, like the character's.
            cl_TopicAsset* parent = parentKey.empty() ? nullptr : Topic(pools, Resolve(asset, parentKey));
            cl_GameState* state = cl_GameState::GetSingleton();
            // Without a game state the count is asked for with an empty current character id.
            count = character->GetActiveSubTopicCount(parent, state ? state->GetCurrentCharacterId() : "");
        } else {
            LOG_ERROR("character with id '%s' not found", characterId.c_str());
        }
    }
    args.AddResult()->SetInt(count);
    return true;
}

bool GetCurrentSceneOfCharacter(cl_PoolManager& pools, cl_CommandArgs& args)
{
    // This value reaches the script only if the character is not found. A found character's own
    // value replaces it, even an empty one.
    std::string result = "none";
    if (cl_CharacterAsset* character = Character(pools, args.Str(0)))
        result = character->GetCurrentScene();
    args.AddResult()->SetString(result);
    return true;
}

// The logic removes an entry only if item and condition both match. An entry added with the
// condition "open" therefore stays when the removal gives no condition.
bool RemoveItemFromInteractionList(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (asset && asset->GetLogic())
        asset->GetLogic()->RemoveItemFromInteractionList(Resolve(asset, args.Str(1)), args.StrAt(2, 3));
    return true;
}

// Takes back a link in both directions. The condition must be the one used for adding, because
// each side matches its entry on it. A partner without logic is skipped, and the first asset still
// loses its entry.
bool RemoveItemFromInteractionListCrossreferenced(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (!asset)
        return true;
    cl_ItemAsset* other = pools.GetItemOrCharacter(Resolve(asset, args.Str(1)));
    if (!other)
        return true;
    const std::string condition = args.StrAt(2, 3);
    if (asset->GetLogic())
        asset->GetLogic()->RemoveItemFromInteractionList(other->GetId(), condition);
    if (other->GetLogic())
        other->GetLogic()->RemoveItemFromInteractionList(asset->GetId(), condition);
    return true;
}

// Gives the script the text form that the asset's pool produces. An unknown id is logged and adds
// no result, while an asset that belongs to no pool gives an empty string.
bool GetAsset(cl_PoolManager& pools, cl_CommandArgs& args)
{
    const std::string id = args.Str(0);
    cl_Asset* asset = pools.GetAsset(id);
    if (!asset) {
        LOG_ERROR("Asset '%s' not found.", id.c_str());
        return true;
    }
    args.AddResult()->SetString(asset->GetPool() ? asset->GetPool()->GetAssetAsString(asset) : std::string());
    return true;
}

// Values that are not strings are skipped without a message, so a mixed table or list contributes
// just its strings.
void AppendStringValue(const cl_Argument& value, std::vector<std::string>& ids)
{
    if (value.GetType() == cl_Argument::TYPE_STRING)
        ids.push_back(value.GetString());
}

// The optional second argument supplies ids to start from, as a table or a list; another type is
// ignored and the vector stays empty. The same vector carries these ids into the pool manager and
// the answer out of it.
bool GetTaggedAssets(cl_PoolManager& pools, cl_CommandArgs& args)
{
    std::vector<std::string> ids;
    if (args.Count() > 1) {
        const cl_Argument& start = args.Arg(1);
        if (start.GetType() == cl_Argument::TYPE_TABLE) {
            const cl_ArgTable* table = start.GetTable();
            // Only the values of the table count as ids; its keys are ignored.
            for (int i = 0; i < table->GetCount(); ++i)
                AppendStringValue(table->Get(i)->second, ids);
        } else if (start.GetType() == cl_Argument::TYPE_LIST) {
            const cl_ArgList* list = start.GetList();
            for (int i = 0; i < list->GetCount(); ++i)
                AppendStringValue(*list->Get(i), ids);
        }
    }
    pools.GetTaggedAssets(args.Str(0), ids);
    cl_Argument* out = args.AddResult();
    out->SetTable();
    // Each id is both key and value in the result, so a script can test for an id by key. An id
    // that occurs twice shares one entry: "a", "b", "a" gives two.
    for (const std::string& id : ids)
        out->GetTable()->GetValue(id)->SetString(id);
    return true;
}

// The receiver is an asset id and not a parameter key, since no asset is at hand here whose logic
// could resolve one. The delay is fixed at 0.0f.
bool SendToAsset(cl_PoolManager& pools, cl_CommandArgs& args)
{
    pools.SendToAsset(args.Str(0), args.Str(1), args.Arg(2), 0.0f);
    return false;
}

// Does the same as SendToAsset when the fourth argument is not a number, because DelayOf then
// gives 0.0f.
bool SendToAssetDelayed(cl_PoolManager& pools, cl_CommandArgs& args)
{
    const std::string receiver = args.Str(0);
    const std::string event = args.Str(1);
    pools.SendToAsset(receiver, event, args.Arg(2), DelayOf(args.Arg(3)));
    return false;
}

bool SendToAssetDelayedOnce(cl_PoolManager& pools, cl_CommandArgs& args)
{
    const std::string receiver = args.Str(0);
    const std::string event = args.Str(1);
    // The removal must come before the new send, or it would match that one as well. It goes by
    // receiver and event alone, so a pending send with a different argument is replaced too.
    // Asking for a delay of 5 and then of 2 leaves the second request in place of the first.
    pools.RemoveDelayedSendToAsset(receiver, event);
    pools.SendToAsset(receiver, event, args.Arg(2), DelayOf(args.Arg(3)));
    return false;
}

// Counterpart of GetAsset: the pool reads the XML text back into an asset that already exists. An
// unknown id is logged, and no asset is created for it.
bool SetAsset(cl_PoolManager& pools, cl_CommandArgs& args)
{
    const std::string id = args.Str(0);
    cl_Asset* asset = pools.GetAsset(id);
    if (!asset) {
        LOG_ERROR("Asset '%s' not found.", id.c_str());
        return true;
    }
    TiXmlDocument document;
    ParseXml(document, args.Str(1), "the asset text of '" + id + "'");
    // Text without a top-level "asset" element changes nothing. The asset must also belong to a
    // pool, because the pool does the update.
    if (TiXmlElement* element = document.FirstChildElement("asset")) {
        if (asset->GetPool())
            asset->GetPool()->UpdateAsset(asset, element);
    }
    return true;
}

// The new name is looked up as a parameter of the character. An unknown key is not filtered out,
// so the name is then set to an empty string.
bool SetCurrentCharacterName(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_CharacterAsset* character = Character(pools, args.Str(0));
    if (character && character->GetLogic())
        character->SetName(Resolve(character, args.Str(1)));
    return true;
}

bool SetCurrentMouseOverText(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (!asset || !asset->GetLogic())
        return true;
    // Text and partner id are parameter keys, while the condition is taken as written.
    const std::string text = Resolve(asset, args.Str(1));
    const std::string other = Resolve(asset, args.Str(2));
    asset->SetCurrentMouseOverText(text, other, args.Str(3));
    // The hub is told after the texts are set, so a refresh made during the call finds the new
    // ones.
    NotifyItemChanged(asset);
    return true;
}

// Gives two assets the same text for each other. The text comes from the first asset's parameters
// alone; the second asset's own parameters are not asked, and it needs no logic.
bool SetCurrentMouseOverTextCrossreferenced(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (!asset || !asset->GetLogic())
        return true;
    const std::string text = Resolve(asset, args.Str(1));
    const std::string otherId = Resolve(asset, args.Str(2));
    const std::string condition = args.Str(3);
    cl_ItemAsset* other = pools.GetItemOrCharacter(otherId);
    // Nothing has been changed up to here, so a missing partner leaves the first asset's text as
    // it was.
    if (!other)
        return true;
    asset->SetCurrentMouseOverText(text, otherId, condition);
    other->SetCurrentMouseOverText(text, asset->GetId(), condition);
    // Both assets are changed before either is announced, so a refresh for the first already sees
    // the second one's text.
    NotifyItemChanged(asset);
    NotifyItemChanged(other);
    return true;
}

// The scene is given as a parameter key of the character; GetCurrentSceneOfCharacter returns the
// resolved value and not that key.
bool SetCurrentSceneOfCharacter(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_CharacterAsset* character = Character(pools, args.Str(0));
    if (character && character->GetLogic())
        character->SetCurrentScene(Resolve(character, args.Str(1)));
    return true;
}

// The flags are taken directly from the argument, so the asset needs no logic. The number is
// handed over whole and not merged here with earlier flags.
bool SetInteractionFlags(cl_PoolManager& pools, cl_CommandArgs& args)
{
    if (cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0)))
        asset->SetInteractionFlags(args.Arg(1).GetInt());
    return true;
}

bool SetInteractionMode(cl_PoolManager& pools, cl_CommandArgs& args)
{
    if (cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0)))
        asset->SetInteractionMode(args.Str(1));
    return true;
}

// The first value is passed on as written and only the sequence is resolved, which is why logic is
// required here and not in SetInteractionMode.
bool SetInteractionSequence(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (asset && asset->GetLogic())
        asset->SetInteractionSequence(args.Str(1), Resolve(asset, args.Str(2)));
    return true;
}

bool SetNotAllowedInteractionSequence(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_CharacterAsset* character = Character(pools, args.Str(0));
    if (character && character->GetLogic())
        character->SetNotAllowedInteractionSequence(Resolve(character, args.Str(1)));
    return true;
}

// Exactly two arguments are required. Another count is ignored without a message, so a missing
// flag does not switch the topic off.
bool SetTopicActive(cl_PoolManager& pools, cl_CommandArgs& args)
{
    if (args.Count() != 2)
        return true;
    if (cl_TopicAsset* topic = Topic(pools, args.Str(0)))
        topic->SetActive(args.Arg(1).GetBool());
    return true;
}

// The sequence is a parameter key of the topic itself, not of the character who offers it.
bool SetTopicSequence(cl_PoolManager& pools, cl_CommandArgs& args)
{
    if (args.Count() != 2)
        return true;
    cl_TopicAsset* topic = Topic(pools, args.Str(0));
    if (topic && topic->GetLogic())
        topic->SetCurrentSeqeunce(Resolve(topic, args.Str(1)));
    return true;
}

bool SetTopicTitle(cl_PoolManager& pools, cl_CommandArgs& args)
{
    if (args.Count() != 2)
        return true;
    cl_TopicAsset* topic = Topic(pools, args.Str(0));
    if (topic && topic->GetLogic())
        topic->SetCurrentTitle(Resolve(topic, args.Str(1)));
    return true;
}

// The partner and the sequence are both parameter keys of the asset. The partner is passed on as
// an id and not looked up here, so it need not exist at this point.
bool SetUsedByInteractionSequence(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (asset && asset->GetLogic())
        asset->SetUsedByInteractionSequence(Resolve(asset, args.Str(1)), Resolve(asset, args.Str(2)),
                                            args.StrAt(3, 4));
    return true;
}

// Registers one sequence for both orders of use: the first asset gets the partner's id and the
// partner gets the first asset's. Unlike the one-way command, this needs the partner to exist, and
// changes neither asset otherwise.
bool SetUsedByInteractionSequenceCrossreferenced(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_ItemAsset* asset = pools.GetItemOrCharacter(args.Str(0));
    if (!asset || !asset->GetLogic())
        return true;
    const std::string otherId = Resolve(asset, args.Str(1));
    cl_ItemAsset* other = pools.GetItemOrCharacter(otherId);
    if (!other)
        return true;
    const std::string sequence = Resolve(asset, args.Str(2));
    const std::string condition = args.StrAt(3, 4);
    asset->SetUsedByInteractionSequence(otherId, sequence, condition);
    other->SetUsedByInteractionSequence(asset->GetId(), sequence, condition);
    return true;
}

bool SetNoTopicSequence(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_CharacterAsset* character = Character(pools, args.Str(0));
    if (!character || !character->GetLogic())
        return true;
    const std::string sequence = Resolve(character, args.Str(1));
    // The third argument is optional. It is read only if there are exactly three; with another
    // count the second sequence is empty.
    const std::string player = args.Count() == 3 ? Resolve(character, args.Str(2)) : std::string();
    character->SetNoTopicSequence(sequence, player);
    return true;
}

// An unknown key gives an empty string as the result, but an unknown asset or one without logic
// adds no result at all.
bool GetParam(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_Asset* asset = pools.GetAsset(args.Str(0));
    if (asset && asset->GetLogic())
        args.AddResult()->SetString(asset->GetLogic()->ResolveParameter(args.Str(1)));
    return true;
}

// An asset whose logic has no state chart answers false. No result is added if the asset or its
// logic is missing.
bool AssetInState(cl_PoolManager& pools, cl_CommandArgs& args)
{
    cl_Asset* asset = pools.GetAsset(args.Str(0));
    if (asset && asset->GetLogic())
        args.AddResult()->SetBool(asset->GetLogic()->InState(args.Str(1)));
    return true;
}

// The type comes from a virtual method of the asset, so this works for assets without logic. An
// unknown id adds no result.
bool GetAssetType(cl_PoolManager& pools, cl_CommandArgs& args)
{
    if (cl_Asset* asset = pools.GetAsset(args.Str(0)))
        args.AddResult()->SetString(asset->GetAssetType());
    return false;
}

// Scripts reach the handlers above only through these rows, so a new handler needs a row here. The
// string is the name that scripts use, and changing it breaks their calls.
const st_CommandRow<cl_PoolManager> s_Rows[] = {
    {"AddItemToInteractionList", AddItemToInteractionList},
    {"AddItemToInteractionListCrossreferenced", AddItemToInteractionListCrossreferenced},
    {"ClearInteractionList", ClearInteractionList},
    {"GetActiveSubTopicCount", GetActiveSubTopicCount},
    {"GetCurrentSceneOfCharacter", GetCurrentSceneOfCharacter},
    {"RemoveItemFromInteractionList", RemoveItemFromInteractionList},
    {"RemoveItemFromInteractionListCrossreferenced", RemoveItemFromInteractionListCrossreferenced},
    {"GetAsset", GetAsset},
    {"GetTaggedAssets", GetTaggedAssets},
    {"SendToAsset", SendToAsset},
    {"SendToAssetDelayed", SendToAssetDelayed},
    {"SendToAssetDelayedOnce", SendToAssetDelayedOnce},
    {"SetAsset", SetAsset},
    {"SetCurrentCharacterName", SetCurrentCharacterName},
    {"SetCurrentMouseOverText", SetCurrentMouseOverText},
    {"SetCurrentMouseOverTextCrossreferenced", SetCurrentMouseOverTextCrossreferenced},
    {"SetCurrentSceneOfCharacter", SetCurrentSceneOfCharacter},
    {"SetInteractionFlags", SetInteractionFlags},
    {"SetInteractionMode", SetInteractionMode},
    {"SetInteractionSequence", SetInteractionSequence},
    {"SetNotAllowedInteractionSequence", SetNotAllowedInteractionSequence},
    {"SetTopicActive", SetTopicActive},
    {"SetTopicSequence", SetTopicSequence},
    {"SetTopicTitle", SetTopicTitle},
    {"SetUsedByInteractionSequence", SetUsedByInteractionSequence},
    {"SetUsedByInteractionSequenceCrossreferenced", SetUsedByInteractionSequenceCrossreferenced},
    {"SetNoTopicSequence", SetNoTopicSequence},
    {"GetParam", GetParam},
    {"AssetInState", AssetInState},
    {"GetAssetType", GetAssetType},
};

// An id outside the table changes nothing.
const cl_CommandTable<cl_PoolManager> s_Commands("poolmanager", s_Rows, OTHERCMD_IGNORED);

}  // namespace

// The table holds no pool manager of its own; the handlers receive this object as their first
// parameter.
bool cl_PoolManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
