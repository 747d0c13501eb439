// The "charactermanager" commands that scripts send.
#include "assets/IGameComponentsHub.h"
#include "common/Logger.h"
#include "common/Seam.h"
#include "common/cl_CommandTable.h"
#include "graphics/characters/cl_BlobShadow.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_Puppet.h"

namespace {

// Turns a script command into calls on the characters that a cl_CharacterManager holds. ExecuteCmd
// passes the command to s_Commands, which pairs a command name with a handler taking the manager
// and the arguments. A handler checks its arguments first, then in the usual case looks up a
// character by the first one and acts on it, its puppet or its blob shadow. The handlers keep no
// state of their own between commands. What the returned bool means differs: some answer true only
// when the change was made, others as soon as the arguments were enough.
typedef cl_CharacterManager Manager;

// The live character named by the first argument; logs `missing` when there is none.
cl_Character* Live(Manager& manager, cl_CommandArgs& args, const char* missing)
{
    cl_Character* character = manager.GetCharacter(args.Str(0));
    // A caller that passes nullptr for the message writes its own error, so one failure is not
    // reported twice. The text goes through "%s" so that it is never read as a format itself.
    if (!character && missing)
        LOG_ERROR("%s", missing);
    return character;
}

// The leading arguments that must be strings, each with the message for a wrong kind.
bool StringsGiven(cl_CommandArgs& args, std::initializer_list<const char*> messages)
{
    int index = 0;
    for (const char* message : messages) {
        // The place in the list is the argument's index, and the first wrong kind ends the check.
        // For {kFirstIsCharacter, kSecondIsSubMesh} and a number as second argument, index 1 fails
        // and the submesh message is logged. Arguments beyond the list are not looked at.
        if (args.Type(index) != cl_Argument::TYPE_STRING) {
            LOG_ERROR(message, args.GetId().c_str());
            return false;
        }
        ++index;
    }
    return true;
}

// StringsGiven uses these three texts as log formats: each must hold exactly one %s, which
// receives the command's id.
const char* const kFirstIsCharacter = "The first parameter in a '%s' command needs to be a character id.";
const char* const kSecondIsSubMesh = "The second parameter in a '%s' command needs to be a submesh name.";
const char* const kSecondIsSlave = "The second parameter in a '%s' command needs to be a slave name.";

bool AddCharacter(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    if (args.Count() == 2)
        manager.AddCharacter(args.Str(0), args.Str(1));
    return true;
}

bool RemoveCharacter(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    manager.RemoveCharacter(args.Str(0));
    return true;
}

// With exactly one argument the navmesh of that character is toggled, and an unknown id fails.
// With any other count it is the avatar's; when there is no hub, avatar or navmesh, nothing is
// toggled and the answer is still true.
bool ToggleNavMesh(Manager& manager, cl_CommandArgs& args)
{
    cl_Character* character = nullptr;
    if (args.Count() == 1) {
        character = manager.GetCharacter(args.Str(0));
        if (!character) {
            LOG_ERROR("Character width id '%s' couldn't be found.", args.Str(0).c_str());
            return false;
        }
    } else if (IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get()) {
        character = components->GetAvatar();
    }
    if (character && character->GetNavmesh())
        character->GetNavmesh()->ToggleDebugView(manager.GetOgreSceneManager());
    return true;
}

// Does the work for HideSubMesh and ShowSubMesh, which only fix the flag, since a table row takes
// a handler without one. A missing character, a missing puppet and a refusal by the puppet all end
// in the same error and false.
bool SubMeshVisibility(Manager& manager, cl_CommandArgs& args, bool visible)
{
    if (!StringsGiven(args, {kFirstIsCharacter, kSecondIsSubMesh}))
        return false;
    cl_Character* character = Live(manager, args, nullptr);
    cl_Puppet* puppet = character ? character->GetPuppet() : nullptr;
    if (puppet && puppet->SetSubMeshVisible(args.Str(1), visible))
        return true;
    LOG_ERROR("Changing visibility of submesh '%s' of character '%s' failed.", args.Str(1).c_str(),
              args.Str(0).c_str());
    return false;
}

bool SlaveVisibility(Manager& manager, cl_CommandArgs& args, bool visible)
{
    if (!StringsGiven(args, {kFirstIsCharacter, kSecondIsSlave}))
        return false;
    cl_Character* character = Live(manager, args, nullptr);
    cl_Puppet* puppet = character ? character->GetPuppet() : nullptr;
    if (puppet && puppet->SetSlaveObjectVisible(args.Str(1), visible))
        return true;
    LOG_ERROR("Changing visibility of slave '%s' of character '%s' failed.", args.Str(1).c_str(),
              args.Str(0).c_str());
    return false;
}

bool HideSubMesh(Manager& manager, cl_CommandArgs& args) { return SubMeshVisibility(manager, args, false); }
bool ShowSubMesh(Manager& manager, cl_CommandArgs& args) { return SubMeshVisibility(manager, args, true); }
bool HideSlave(Manager& manager, cl_CommandArgs& args) { return SlaveVisibility(manager, args, false); }
bool ShowSlave(Manager& manager, cl_CommandArgs& args) { return SlaveVisibility(manager, args, true); }

bool ChangeCertainSlaveMaterial(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(4))
        return false;
    if (cl_Character* character = Live(manager, args, nullptr))
        character->ChangeSlaveMaterial(args.Str(1), static_cast<unsigned>(args.Int(2)), args.Str(3));
    return false;
}

bool SetSubMeshAssetRef(Manager& manager, cl_CommandArgs& args)
{
    if (!StringsGiven(args, {kFirstIsCharacter, kSecondIsSubMesh,
                             "The second parameter in a '%s' command needs to be the assetRef."}))
        return false;
    cl_Character* character = Live(manager, args, nullptr);
    cl_Puppet* puppet = character ? character->GetPuppet() : nullptr;
    if (puppet && puppet->SetSubMeshAssetRef(args.Str(1), args.Str(2)))
        return true;
    LOG_ERROR("Changing assetref of submesh '%s' of character '%s' failed.", args.Str(1).c_str(),
              args.Str(0).c_str());
    return false;
}

// An unknown character and one without a blob shadow are treated alike: the shadow pointer is null
// and the error is logged. A later SetLocation on the character shows or hides the shadow again by
// its parent, so what is set here lasts only until then.
bool BlobShadow(Manager& manager, cl_CommandArgs& args, bool show)
{
    if (!StringsGiven(args, {kFirstIsCharacter}))
        return false;
    cl_Character* character = Live(manager, args, nullptr);
    cl_BlobShadow* shadow = character ? character->GetBlobShadow() : nullptr;
    if (!shadow)
        LOG_ERROR(show ? "Showing BlobShadow of character '%s' failed." : "Hiding BlobShadow of character '%s' failed.",
                  args.Str(0).c_str());
    else if (show)
        shadow->Show();
    else
        shadow->Hide();
    // Scripts have always been told false here, success or not.
    return false;
}

bool ShowBlobShadow(Manager& manager, cl_CommandArgs& args) { return BlobShadow(manager, args, true); }
bool HideBlobShadow(Manager& manager, cl_CommandArgs& args) { return BlobShadow(manager, args, false); }

// An unknown character is logged, yet the answer is true: false here means only that Require
// rejected the arguments. SetSpeachPosition, SetCustomOP and SetExamineDistance answer in the same
// way.
bool SetFocusTarget(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    cl_Character* character = Live(manager, args, "Could not set focus target - character not found!");
    if (character)
        character->SetFocusTarget(args.Str(1), args.StrAt(2, 3));
    return true;
}

bool SetSpeachPosition(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    if (cl_Character* character = Live(manager, args, "Could not set speach position - character not found!"))
        character->SetSpeachPosition(args.Str(1));
    return true;
}

bool SetCustomOP(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    if (cl_Character* character = Live(manager, args, "Could not set custom off position - character not found!"))
        character->SetCustomOffpositionName(args.Str(1));
    return true;
}

bool SetExamineDistance(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    // cl_Character::GetExamineDistance reads a stored distance of 0 or below as its default of
    // 280.
    if (cl_Character* character = Live(manager, args, "Could not set examine distance - character not found!"))
        character->SetExamineDistance(static_cast<float>(args.Double(1)));
    return true;
}

bool Scale(Manager& manager, cl_CommandArgs& args)
{
    if (args.Count() < 2) {
        LOG_ERROR("Scaling character failed. Insufficient arguments.");
        return false;
    }
    cl_Character* character = manager.GetCharacter(args.Str(0));
    if (!character) {
        LOG_ERROR("Scaling character '%s' failed.", args.Str(0).c_str());
        return false;
    }
    // A missing third argument means 0 seconds. The two-argument SetScale is used even then, so
    // the character is not resized inside this command but later, by PuppetUpdateScale. The
    // arguments (id, 2, 3) bring it to scale 2 over 3 seconds.
    const float seconds = args.Count() >= 3 ? static_cast<float>(args.Double(2)) : 0.0f;
    // SetScale logs and drops a scale that is not finite or not above 0; the command still answers
    // true.
    character->SetScale(static_cast<float>(args.Double(1)), seconds);
    return true;
}

bool MapSpeaker(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(2))
        return false;
    manager.MapSpeaker(args.Str(0), args.Str(1));
    return true;
}

bool StopCharacterAnimation(Manager& manager, cl_CommandArgs& args)
{
    if (!args.Require(1))
        return false;
    cl_Character* character = manager.GetCharacter(args.Str(0));
    if (!character)
        return false;
    character->StopAnimation();
    return true;
}

// A new command needs a handler with this signature and a row here. The array stands before
// s_Commands, which is built from it, because objects in one file are initialised in the order
// they are written.
const st_CommandRow<Manager> s_Rows[] = {
    {"AddCharacter", AddCharacter},
    {"RemoveCharacter", RemoveCharacter},
    {"ToggleNavMesh", ToggleNavMesh},
    {"HideSubMesh", HideSubMesh},
    {"ShowSubMesh", ShowSubMesh},
    {"HideSlave", HideSlave},
    {"ShowSlave", ShowSlave},
    {"ChangeCertainSlaveMaterial", ChangeCertainSlaveMaterial},
    {"SetSubMeshAssetRef", SetSubMeshAssetRef},
    {"ShowBlobShadow", ShowBlobShadow},
    {"HideBlobShadow", HideBlobShadow},
    {"SetFocusTarget", SetFocusTarget},
    {"SetSpeachPosition", SetSpeachPosition},
    {"SetCustomOP", SetCustomOP},
    {"SetExamineDistance", SetExamineDistance},
    {"Scale", Scale},
    {"MapSpeaker", MapSpeaker},
    {"StopCharacterAnimation", StopCharacterAnimation},
};
const cl_CommandTable<Manager> s_Commands("charactermanager", s_Rows, OTHERCMD_IGNORED);

} // namespace

bool cl_CharacterManager::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
