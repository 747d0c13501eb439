/*
 * Registers the sequence actions for speech, text, sound, fades, camera, visual state and movies.
 * Each class names its own keyword through GetStaticType, KindOf pairs that with a creator, and
 * both registering and unregistering walk the resulting list.
 */
#include "gamecomponents/sequenceactions/PresentationSeqActions.h"
#include <memory>
#include <string>
#include <vector>
#include "assets/SeqActionKinds.h"
#include "gamecomponents/sequenceactions/CameraSeqAction.h"
#include "gamecomponents/sequenceactions/CurtainSeqActions.h"
#include "gamecomponents/sequenceactions/FadeSeqActions.h"
#include "gamecomponents/sequenceactions/MovieSeqAction.h"
#include "gamecomponents/sequenceactions/SoundSeqActions.h"
#include "gamecomponents/sequenceactions/SpeechSeqActions.h"
#include "gamecomponents/sequenceactions/StateSeqActions.h"

namespace {

template <class T>
std::unique_ptr<cl_SeqAction> Create(TiXmlElement* element)
{
    return std::make_unique<T>(element);
}

struct st_Kind {
    // Held as a string of its own, so the keyword stays valid whatever GetStaticType returns.
    std::string keyword;
    SeqActionCreator creator;
};

template <class T>
st_Kind KindOf()
{
    return {T::GetStaticType(), &Create<T>};
}

// The list is built on the first call and kept from then on. Being local to the function, it does
// not run GetStaticType during static initialisation, when strings defined in other source files
// might not exist yet.
const std::vector<st_Kind>& Kinds()
{
    static const std::vector<st_Kind> kinds = {
        KindOf<cl_SpeachSeqAction>(),     KindOf<cl_OnScreenTextSeqAction>(), KindOf<cl_PlaySoundAction>(),
        KindOf<cl_FadePatchAction>(),     KindOf<cl_FadeObjectAction>(),      KindOf<cl_StopSoundAction>(),
        KindOf<cl_CameraControlAction>(), KindOf<cl_VisualStateSeqAction>(),  KindOf<cl_SpeachPositionAction>(),
        KindOf<cl_EyeSweepAction>(),      KindOf<cl_FadeFromBlackAction>(),   KindOf<cl_FadeToBlackAction>(),
        KindOf<cl_PlayMovieAction>(),
    };
    return kinds;
}

} // namespace

void RegisterPresentationSeqActions()
{
    for (const st_Kind& kind : Kinds())
        RegisterSeqActionKind(kind.keyword, kind.creator);
}

void UnregisterPresentationSeqActions()
{
    for (const st_Kind& kind : Kinds())
        UnregisterSeqActionKind(kind.keyword);
}
