// Looking at things, idling and talking: the focus initiator's answers, locking, following an
// object, idle blocks and the idle timer, the avatar's idle draw, talking with the face.
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "graphics/characters/CharacterTestSupport.h"
#include "graphics/items/cl_SceneItem.h"
#include "common/XmlParse.h"

namespace {

class cl_AvatarHub : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
};

const Ogre::Vector3 POINT(300, 0, 250);

using CharacterFocusTest = CharacterTest;

TEST_F(CharacterFocusTest, TheFocusInitiatorHearsOnceHowTheLookEnded)
{
    cl_RecordingInitiator a("a", record), b("b", record);
    // A second focus replaces the first; unfocusing ends the second.
    hero->Focus(POINT, false, Ogre::Degree(40), Ogre::Degree(0), &a);
    hero->Focus(POINT, false, Ogre::Degree(40), Ogre::Degree(0), &b);
    hero->UnFocus();
    EXPECT_EQ("a:start;a:done1;b:start;b:done1;", record);
    EXPECT_FALSE(FocusControl()->IsFocusTargetSet());

    // A look that does not settle within two seconds fails; the target stays.
    record.clear();
    hero->Focus(POINT, false, Ogre::Degree(40), Ogre::Degree(0), &a);
    for (int i = 0; i < 19; ++i)
        hero->Update(0.1f);
    EXPECT_EQ("a:start;", record);
    hero->Update(0.1f);
    hero->Update(0.1f);
    EXPECT_EQ("a:start;a:done2;", record);
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_WARNING, "Focus failed!"));
    EXPECT_TRUE(FocusControl()->IsFocusTargetSet());

    // A target cleared by someone else ends the wait as superseded.
    record.clear();
    hero->Focus(POINT, false, Ogre::Degree(40), Ogre::Degree(0), &a);
    FocusControl()->ClearFocusTarget();
    hero->Update(0.1f);
    EXPECT_EQ("a:start;a:done1;", record);

    // No object to look at: the look ends at once.
    record.clear();
    hero->Focus(static_cast<cl_SceneObject*>(nullptr), false, Ogre::Degree(40), Ogre::Degree(0), &a);
    EXPECT_EQ("a:start;a:done0;", record);
}

TEST_F(CharacterFocusTest, AFocusWithoutEyesFailsAtOnce)
{
    cl_RecordingInitiator a("a", record);
    FocusControl()->SetEnabled(false);
    hero->Focus(POINT, false, Ogre::Degree(40), Ogre::Degree(0), &a);
    EXPECT_EQ("a:start;a:done2;", record);
    EXPECT_EQ(nullptr, hero->GetFocusInitiator());
    hero->SetFocusTargetControl(nullptr);
    hero->Focus(POINT, false, Ogre::Degree(40), Ogre::Degree(0), &a);
    EXPECT_EQ("a:start;a:done2;a:start;a:done2;", record);
}

TEST_F(CharacterFocusTest, ALockedFocusSurvivesActionsAnUnlockedOneDoesNot)
{
    hero->Focus(POINT, false, Ogre::Degree(40), Ogre::Degree(0), nullptr);
    EXPECT_TRUE(hero->IsFocusLocked());
    hero->TurnTo(Ogre::Vector3(0, 0, 300), Ogre::Degree(5), nullptr);
    hero->LookAtPosition(Ogre::Vector3(0, 0, 300), nullptr);
    EXPECT_EQ(POINT, FocusControl()->GetFocusTarget());
    hero->UnFocus();
    hero->LookAtPosition(Ogre::Vector3(0, 0, 300), nullptr);
    EXPECT_EQ(Ogre::Vector3(0, 0, 300), FocusControl()->GetFocusTarget());
    hero->TurnTo(POINT, Ogre::Degree(5), nullptr);
    EXPECT_FALSE(FocusControl()->IsFocusTargetSet());
}

TEST_F(CharacterFocusTest, TheLookFollowsAFocusedObject)
{
    auto other = MakeCharacter("char_sage", false);
    hero->Focus(other.get(), false, Ogre::Degree(40), Ogre::Degree(0), nullptr);
    EXPECT_EQ(other.get(), hero->GetFocusObject());
    other->GetSceneNode()->setPosition(120, 0, 80);
    ogre->getRootSceneNode()->_update(true, false);
    hero->Update(0.1f);
    EXPECT_EQ(Ogre::Vector3(120, 0, 80), FocusControl()->GetFocusTarget());
}

// A character or an item unloaded while looked at: the look lets go of it and stays where it
// last was.
TEST_F(CharacterFocusTest, AFocusedObjectThatGoesAwayIsLetGo)
{
    const std::function<std::unique_ptr<cl_SceneObject>()> makers[] = {
        [&] { return std::unique_ptr<cl_SceneObject>(MakeCharacter("char_sage", false)); },
        [&] {
            auto item = std::make_unique<cl_SceneItem>(ogre, "items_box");
            cl_HeroDocument doc;
            EXPECT_TRUE(item->GetControlledPuppet()->FromXml(doc.Element()));
            game->addChild(item->GetSceneNode());
            return std::unique_ptr<cl_SceneObject>(std::move(item));
        },
    };
    for (const auto& make : makers) {
        std::unique_ptr<cl_SceneObject> other = make();
        SCOPED_TRACE(other->GetId());
        hero->Focus(other.get(), false, Ogre::Degree(40), Ogre::Degree(0), nullptr);
        other->GetSceneNode()->setPosition(120, 0, 80);
        hero->Update(0.1f);
        other.reset();
        EXPECT_EQ(nullptr, hero->GetFocusObject());
        hero->Update(0.1f);
        EXPECT_EQ(Ogre::Vector3(120, 0, 80), FocusControl()->GetFocusTarget());
        hero->UnFocus();
    }
    // A looker that goes first takes its registration along.
    auto sage = MakeCharacter("char_sage", false);
    hero->Focus(sage.get(), false, Ogre::Degree(40), Ogre::Degree(0), nullptr);
    hero.reset();
    sage.reset();
}

TEST_F(CharacterFocusTest, AnIdleCharacterTurnsTowardAnUnreachedFocus)
{
    hero->Focus(POINT, true, Ogre::Degree(25), Ogre::Degree(0), nullptr);
    hero->Update(0.1f);
    EXPECT_TRUE(Turn()->IsTurnPending());
    EXPECT_EQ(TURNTYPE_STAND, Turn()->GetTurnType());
    EXPECT_FALSE(Turn()->IsResultPending()) << "outside any action";
    // Not while an action runs.
    Turn()->Reset();
    hero->PlayAnimation("skeletal/special/wave", nullptr);
    hero->Update(0.1f);
    EXPECT_FALSE(Turn()->IsTurnPending());
}

using CharacterIdleTest = CharacterTest;

TEST_F(CharacterIdleTest, IdleBlocks)
{
    hero->AddIdleBlock();
    hero->AddIdleBlock();
    hero->RemoveIdleBlock();
    EXPECT_EQ(1, hero->GetIdleBlocks());
    auto other = MakeCharacter("char_sage");
    hero->TransferIdleBlocks(other.get());
    EXPECT_EQ(0, hero->GetIdleBlocks());
    EXPECT_EQ(1, other->GetIdleBlocks());
    // Removing more than were added leaves none, not a block for ever.
    hero->RemoveIdleBlock();
    EXPECT_EQ(0, hero->GetIdleBlocks());
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_WARNING, "an idle block was removed that was never added"));
    other->RemoveAllIdleBlocks();
    EXPECT_EQ(0, other->GetIdleBlocks());
}

TEST_F(CharacterIdleTest, TheIdleTimerTriggersTheAutomaticAction)
{
    TiXmlDocument doc;
    ParseXml(doc, R"(<autoactionctrl auto="false" triggertime="9">
      <action type="animation" path="skeletal/auto/scratch"/></autoactionctrl>)", "test");
    cl_AutoActionControl* automatic = hero->GetAutoActionControl();
    ASSERT_TRUE(automatic->FromXml(doc.RootElement()));
    ASSERT_FALSE(automatic->IsAutoTrigger());

    // Blocked, the timer stands still.
    hero->AddIdleBlock();
    for (int i = 0; i < 100; ++i)
        hero->Update(0.1f);
    EXPECT_EQ(0.0f, hero->GetIdleTimer());
    EXPECT_FALSE(automatic->IsTriggered());
    hero->RemoveIdleBlock();
    for (int i = 0; i < 60; ++i)
        hero->Update(0.1f);
    EXPECT_FALSE(automatic->IsTriggered());
    hero->Update(0.1f);
    hero->Update(0.1f);
    EXPECT_TRUE(automatic->IsTriggered());
    EXPECT_LT(hero->GetIdleTimer(), 0.15f) << "restarted";
    EXPECT_EQ(9.0f, hero->GetIdleDelay()) << "not the avatar: the control's trigger time";

    // While talking the face keeps the automatic action off.
    automatic->Reset();
    hero->StartTalking();
    hero->StartIdleAction();
    EXPECT_FALSE(automatic->IsTriggered());
}

TEST_F(CharacterIdleTest, TheAvatarDrawsItsIdleAction)
{
    cl_AvatarHub hub;
    hub.avatar = hero.get();
    cl_SeamGuard<IGameComponentsHub> guard(&hub);
    UseScene();
    int draw = 0;
    hero->SetRandomSource([&] { return draw; });
    TiXmlDocument doc;
    ParseXml(doc, R"(<autoactionctrl auto="false" triggertime="9">
      <action type="animation" path="skeletal/auto/scratch"/></autoactionctrl>)", "test");
    cl_AutoActionControl* automatic = hero->GetAutoActionControl();
    ASSERT_TRUE(automatic->FromXml(doc.RootElement()));

    // 2: the automatic action, the delay stays at six seconds.
    draw = 2;
    hero->StartIdleAction();
    EXPECT_TRUE(automatic->IsTriggered());
    EXPECT_EQ(6.0f, hero->GetIdleDelay());
    // 0: something interesting, of which this scene has nothing: no automatic action.
    automatic->Reset();
    draw = 0;
    hero->StartIdleAction();
    EXPECT_FALSE(automatic->IsTriggered());
    // Off the navmesh there is no draw.
    hero->GetSceneNode()->setPosition(-100, 0, -100);
    hero->StartIdleAction();
    EXPECT_TRUE(automatic->IsTriggered());
    EXPECT_EQ(9.0f, hero->GetIdleDelay());
}

TEST_F(CharacterIdleTest, TalkingSwitchesTheMouthAndTheAutomaticActions)
{
    cl_FaceControl* face = hero->GetFaceControl();
    cl_AutoActionControl* automatic = hero->GetAutoActionControl();
    ASSERT_TRUE(automatic->IsAutoTrigger());
    hero->StartTalking();
    EXPECT_TRUE(hero->IsTalking());
    EXPECT_TRUE(face->IsTalking());
    EXPECT_FALSE(automatic->IsAutoTrigger());
    hero->SetTalkLevel(0.5f);
    EXPECT_EQ(0.5f, face->GetTalkLevel());
    hero->StopTalking();
    EXPECT_FALSE(hero->IsTalking());
    EXPECT_FALSE(face->IsTalking());
    EXPECT_TRUE(automatic->IsAutoTrigger());
    // A reset stops the talking too.
    hero->StartTalking();
    hero->Reset();
    EXPECT_FALSE(face->IsTalking());
    // Without controls nothing happens, and nothing breaks.
    hero->KillControls();
    hero->StartTalking();
    hero->SetTalkLevel(1.0f);
    hero->StopTalking();
    EXPECT_FALSE(hero->IsTalking());
}

}  // namespace
