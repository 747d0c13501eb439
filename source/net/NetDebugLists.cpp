// The list answers of the debug link: each one XML line with one root element.
#include <tinyxml.h>
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "common/Logger.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "net/NetDebug.h"
#include "sound/Sound.h"
#include "sound/SoundPool.h"

namespace {

// The document's root, or null when it cannot be inserted.
TiXmlElement* AddRoot(TiXmlDocument& document, const char* name)
{
    // InsertEndChild stores a copy, so the root has to be fetched from the document, and it is
    // valid only as long as the document lives.
    return document.InsertEndChild(TiXmlElement(name)) ? document.RootElement() : nullptr;
}

// One line, no declaration.
cl_NetNotification* Finish(TiXmlDocument& document, en_NotificationType type)
{
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    document.Accept(&printer);
    // The caller owns the result until SendMessage takes it over.
    return new cl_NetNotification(printer.Str(), type);
}

cl_Scene* CurrentScene()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurrentScene() : nullptr;
}

// The scene object of the name (loaded when needed), null without a world to ask.
cl_SceneObject* FindSceneObject(const std::string& name)
{
    // One of the two managers is enough to go on.
    if (!cl_CharacterManager::GetSingleton() && !cl_ItemManager::GetSingleton())
        return nullptr;
    cl_SceneObject* object = cl_SceneObjectManager::GetSceneObject(name);
    return object ? object : cl_SceneObjectManager::LoadSceneObject(name);
}

cl_PatchItem* FindPatchItem(const std::string& name)
{
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    if (!items)
        return nullptr;
    // As with scene objects, a query for an item that is not there yet tries to load it, so asking
    // for a list can change what is loaded.
    cl_PatchItem* patch = items->GetPatchItem(name);
    return patch ? patch : items->LoadPatchItem(name);
}

} // namespace

// A null asset or a file hash of 0 gives "untouched", and that test comes first because without a
// hash there is nothing to compare. Otherwise IsHashOkay decides between "okay" and "changed".
// OnSequenceStarted sends the same words.
std::string cl_NetDebug::HashState(cl_Asset* asset)
{
    if (!asset || asset->GetFileHash() == 0)
        return "untouched";
    return asset->IsHashOkay() ? "okay" : "changed";
}

// Lists the sequences of the pool, running or not, in the form that OnSequenceStarted sends, with
// -1 in place of a channel: "intro" with a matching hash gives "-1:okay#intro". Without a pool the
// list is empty but is still sent.
cl_NetNotification* cl_NetDebug::GetSeqListMsg()
{
    TiXmlDocument document;
    TiXmlElement* root = AddRoot(document, "seqlist");
    if (!root)
        return nullptr;
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    if (pools && pools->GetSequencePool()) {
        cl_AssetPool::AssetList sequences;
        pools->GetSequencePool()->GetAllAssets(sequences);
        for (cl_Asset* sequence : sequences) {
            TiXmlElement seq("seq");
            // As a text node the ID is escaped when printed, so a character such as & does not
            // break the XML. The insert below copies the element, so the local one may end with
            // the loop step.
            seq.InsertEndChild(TiXmlText("-1:" + HashState(sequence) + "#" + sequence->GetId()));
            root->InsertEndChild(seq);
        }
    }
    return Finish(document, NT_SEQ_LIST);
}

// The player writes the entries itself. A missing player gives an empty list, not null, so the
// tool still gets its answer.
cl_NetNotification* cl_NetDebug::GetActiveSeqListMsg()
{
    TiXmlDocument document;
    TiXmlElement* root = AddRoot(document, "activeseqlist");
    if (!root)
        return nullptr;
    cl_GameComponents* components = cl_GameComponents::GetSingleton();
    if (components && components->GetSequencePlayer())
        components->GetSequencePlayer()->AddActiveSeqToList(root);
    return Finish(document, NT_ACTIVE_SEQ_LIST);
}

// The argument is ignored: the nodes come from the current scene. Without a scene the tool gets an
// empty list, and a warning is logged.
cl_NetNotification* cl_NetDebug::GetSNListMsg(const std::string&)
{
    TiXmlDocument document;
    TiXmlElement* root = AddRoot(document, "snlist");
    if (!root)
        return nullptr;
    if (cl_Scene* scene = CurrentScene())
        scene->AddSceneNodesToList(root);
    else
        LOG_WARNING("There is no Scene loaded to retrieve a list of SceneNodes from.");
    return Finish(document, NT_SN_LIST);
}

// The name alone does not tell a scene object from a patch item, so both are looked up, and loaded
// if needed. If both exist their entries share one root, the scene object's first. If neither
// does, the list stays empty without a warning.
cl_NetNotification* cl_NetDebug::GetVSListMsg(const std::string& name)
{
    TiXmlDocument document;
    TiXmlElement* root = AddRoot(document, "vslist");
    if (!root)
        return nullptr;
    cl_SceneObject* object = FindSceneObject(name);
    cl_PatchItem* patch = FindPatchItem(name);
    if (object)
        object->AddVisualStatesToList(root);
    if (patch)
        patch->AddVisualStatesToList(root);
    if (object && patch)
        LOG_WARNING("There is both a sceneobject and patchitem with the queried name. The visual state list will "
                    "contain the merged results.");
    return Finish(document, NT_VS_LIST);
}

// Finds and merges in the same way as GetVSListMsg, but collects animations.
cl_NetNotification* cl_NetDebug::GetAnimListMsg(const std::string& name)
{
    TiXmlDocument document;
    TiXmlElement* root = AddRoot(document, "animlist");
    if (!root)
        return nullptr;
    cl_SceneObject* object = FindSceneObject(name);
    cl_PatchItem* patch = FindPatchItem(name);
    if (object)
        object->AddAnimationsToList(root);
    if (patch)
        patch->AddAnimationsToList(root);
    if (object && patch)
        LOG_WARNING("There is both a sceneobject and patchitem with the queried name. The animationlist will "
                    "contain the merged results.");
    return Finish(document, NT_ANIM_LIST);
}

// Unlike the two lists above, this makes no separate attempt to load a character that is not
// found. An unknown character and one without a face control both give an empty list and the same
// warning.
cl_NetNotification* cl_NetDebug::GetEmoListMsg(const std::string& characterId)
{
    TiXmlDocument document;
    TiXmlElement* root = AddRoot(document, "emolist");
    if (!root)
        return nullptr;
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    cl_Character* character = characters ? characters->GetCharacter(characterId) : nullptr;
    if (character && character->GetFaceControl())
        character->GetFaceControl()->AddEmotionsToList(root);
    else
        LOG_WARNING("The queried character does not exist or has no facial expressions.");
    return Finish(document, NT_EMO_LIST);
}

// The ID may name a sequence or a scene, and sequences are tried first, so a sequence hides a
// scene with the same ID. Null is returned only when the root cannot be inserted.
cl_NetNotification* cl_NetDebug::GetThingListMsg(const std::string& id)
{
    TiXmlDocument document;
    TiXmlElement* root = AddRoot(document, "thinglist");
    if (!root)
        return nullptr;
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_SequenceAsset* sequence =
        pools && pools->GetSequencePool() ? pools->GetSequencePool()->GetSequenceAsset(id) : nullptr;
    // A sequence answers with its own things alone; camera, pools, items and sounds are left out.
    if (sequence) {
        sequence->AddThings(root);
        return Finish(document, NT_THING_LIST);
    }
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetScene(id) : nullptr;
    // An ID that fits neither falls back to the current scene, so an unknown ID is answered and
    // not refused.
    if (!scene)
        scene = CurrentScene();
    if (scene)
        scene->AddThings(root);
    // The sources from here on do not depend on the ID. Each adds to the same root if it exists,
    // so a missing manager only shortens the list.
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->AddThings(root);
    if (pools)
        pools->AddThings(root);
    if (cl_ItemManager* items = cl_ItemManager::GetSingleton())
        items->AddThings(root);
    if (cl_Sound* sound = cl_Sound::GetSingleton())
        if (sound->GetSoundPool())
            sound->GetSoundPool()->AddThings(root);
    return Finish(document, NT_THING_LIST);
}
