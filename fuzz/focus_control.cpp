// The look-at control's element comes from character files: any XML must give a control that
// follows a handful of targets on the demo hero, is switched off and reset, and goes, without
// crashing or leaving a bone behind. Uses the demo hero's files beside the fuzzer when built.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "support/st_FuzzOgre.h"

namespace {

st_FuzzHeroOgre& SharedOgre()
{
    static st_FuzzHeroOgre ogre("fuzz_focus_control.log", "FuzzFocus");
    return ogre;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    st_FuzzHeroOgre& ogre = SharedOgre();
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    if (!ParseXml(document, text, "fuzz input", TIXML_DEFAULT_ENCODING, false) || !document.RootElement())
        return 0;
    cl_ControlledPuppet puppet(ogre.scene);
    puppet.FromXml(ogre.hero.RootElement());
    ogre.scene->getSceneNode("_game")->addChild(puppet.GetSceneNode());
    auto control = std::make_unique<cl_FocusTargetControl>();
    cl_FocusTargetControl* focus = control.get();
    unsigned seed = static_cast<unsigned>(size);
    focus->SetRandomSource([&seed] { return static_cast<int>((seed = seed * 1103515245u + 12345u) >> 1); });
    focus->FromXml(document.RootElement());
    puppet.AddControl("focus", std::move(control));
    puppet.SetActive(true);
    const Ogre::Vector3 targets[] = {{0, 160, 1000}, {800, 300, 100}, {0, 160, -1000}, {0, 172, 10}, {0, 0, 0}};
    for (const Ogre::Vector3& target : targets) {
        focus->SetFocusTarget(target, Ogre::Degree(3));
        for (float dt : {0.0f, 0.03f, 0.4f, 1.7f, 0.03f})
            puppet.Update(dt);
        focus->IsFocused();
    }
    TiXmlElement dump("dump");
    focus->CurrentStateToXml(&dump);
    focus->SetEnabled(false);
    puppet.Update(0.5f);
    focus->Reset();
    focus->FromXml(document.RootElement());  // read again while bones may be held
    puppet.Update(0.1f);
    puppet.SetActive(false);
    return 0;
}
