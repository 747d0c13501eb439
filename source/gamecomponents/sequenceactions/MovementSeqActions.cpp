/*
 * Ties the keywords of the sequence actions that focus, turn, walk, animate and place things to
 * functions that build the matching classes. One table drives both registering and unregistering,
 * so the two cannot drift apart.
 */
#include "gamecomponents/sequenceactions/MovementSeqActions.h"
#include <memory>
#include "assets/SeqActionKinds.h"
#include "gamecomponents/sequenceactions/CharacterSeqActions.h"
#include "gamecomponents/sequenceactions/MoveToSeqActions.h"
#include "gamecomponents/sequenceactions/PlaceSeqActions.h"
#include "gamecomponents/sequenceactions/cl_PlayAnimationAction.h"

namespace {

// Gives every action class a plain function of the same signature, so that its address fits the
// creator column. T must derive from cl_SeqAction and be constructible from the element pointer.
template <class T>
std::unique_ptr<cl_SeqAction> Create(TiXmlElement* element)
{
    return std::make_unique<T>(element);
}

struct st_Kind {
    const char* keyword;
    SeqActionCreator creator;
};

// A new kind needs only a row here. Several keywords may share a class, as the three animation
// keywords do.
const st_Kind KINDS[] = {
    {"FocusAction", &Create<cl_FocusSeqAction>},
    {"UnFocusAction", &Create<cl_UnFocusSeqAction>},
    {"TurnToAction", &Create<cl_TurnToSeqAction>},
    {"EmotionAction", &Create<cl_EmotionSeqAction>},
    {"MoveToInteractionTargetAction", &Create<cl_MoveToInteractionTargetSeqAction>},
    {"MoveToAction", &Create<cl_MoveToSeqAction>},
    {"MoveToCharacterAction", &Create<cl_MoveToCharacterSeqAction>},
    {"MoveToPositionAction", &Create<cl_MoveToPositionSeqAction>},
    {"MoveToAnimoAction", &Create<cl_MoveToAnimoSeqAction>},
    {"PlayAnimationAction", &Create<cl_PlayAnimationAction>},
    {"PlayItemAnimationAction", &Create<cl_PlayAnimationAction>},
    {"PlayCharacterAnimationAction", &Create<cl_PlayAnimationAction>},
    {"PlaceAction", &Create<cl_PlaceAction>},
    {"PlaceAtAnimoAction", &Create<cl_PlaceAtAnimoAction>},
};

}  // namespace

void RegisterMovementSeqActions()
{
    for (const st_Kind& kind : KINDS)
        RegisterSeqActionKind(kind.keyword, kind.creator);
}

void UnregisterMovementSeqActions()
{
    for (const st_Kind& kind : KINDS)
        UnregisterSeqActionKind(kind.keyword);
}
