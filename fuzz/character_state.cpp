// A character's saved state comes from save games: any XML must load into a character over the
// demo hero with its controls, save again and load what was saved, without crashing. Uses the
// demo hero's files beside the fuzzer when built.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_TurnControl.h"
#include "support/st_FuzzOgre.h"

namespace {

// With a "bench" node for saved states that sit the hero down.
struct st_CharacterOgre : st_FuzzHeroOgre {
    st_CharacterOgre() : st_FuzzHeroOgre("fuzz_character_state.log", "FuzzCharacter")
    {
        scene->getSceneNode("_game")->createChildSceneNode("bench");
    }
};

st_CharacterOgre& SharedOgre()
{
    static st_CharacterOgre ogre;
    return ogre;
}

template <class T>
T* Add(cl_Character& character, const std::string& name)
{
    auto control = std::make_unique<T>();
    T* added = control.get();
    character.GetControlledPuppet()->AddControl(name, std::move(control));
    added->SetResultListener(&character);
    return added;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    st_CharacterOgre& ogre = SharedOgre();
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    if (!ParseXml(document, text, "fuzz input", TIXML_DEFAULT_ENCODING, false) || !document.RootElement())
        return 0;
    cl_Character character(ogre.scene, "char_hero");
    character.GetControlledPuppet()->FromXml(ogre.hero.RootElement());
    ogre.scene->getSceneNode("_game")->addChild(character.GetSceneNode());
    character.SetMovementControl(Add<cl_MovementControl>(character, "move"));
    character.SetTurnControl(Add<cl_TurnControl>(character, "turn"));
    character.SetFocusTargetControl(Add<cl_FocusTargetControl>(character, "focus"));
    character.SetFaceControl(Add<cl_FaceControl>(character, "face"));
    character.SetState(cl_Character::STATE_INACTIVE);
    character.SetActive(true);
    character.LoadState(document.RootElement());
    character.Update(0.1f);
    TiXmlElement saved("char_hero");
    character.SaveState(&saved);
    TiXmlElement dump("dump");
    character.CurrentStateToXml(&dump);
    character.LoadState(&saved);
    character.SetScale(2.0f, 0.5f);
    character.Update(0.3f);
    character.SetActive(false);
    return 0;
}
