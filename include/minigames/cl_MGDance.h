/*
 * Drops pairs of arrows through a hit zone while a dancer works through its own queue of
 * animations. Pairs made from the steps wait in m_Moves, and once hit or missed they pass to
 * m_Animations, where they play their leaving effect. Key events feed the judging, Update moves
 * the arrows, and OnDone brings word from the dancer, so the rhythm part and the ending run on
 * separate clocks.
 */
#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>
#include <OgreVector.h>
#include "common/Interfaces/IActionInitiator.h"
#include "minigames/DanceRules.h"
#include "minigames/cl_Minigame.h"

namespace Ogre {
class Overlay;
class OverlayContainer;
class OverlayElement;
class Material;
}
class cl_SceneObject;

// A rhythm game over the running scene: pairs of arrows fall through a hit zone and the player
// presses both arrow keys of the oldest pair while it is inside; meanwhile a character of the
// scene dances through a queue of animations, and the end of the last one decides the outcome.
class cl_MGDance : public cl_Minigame, public ISyncedActionInitiator {
public:
    static constexpr int kKeyEscape = 1;
    static constexpr float kMusicDelay = 2.0f;

    struct st_ListItem {
        std::string ID;
        int key = 0;
        float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
        float Width = 0, Height = 0;
        std::string image;
    };
    struct seqItem {
        std::string script;
        std::vector<std::string> arrowIds;
        std::string rightEvent;
        std::string wrongEvent;
        float timeToWait = 0.0f;
    };
    struct moveItem {
        // Borrowed from m_Arrows, which owns the definitions: clear the moves and the leaving
        // pairs before that list, or these pointers dangle.
        std::vector<const st_ListItem*> arrows;
        float x = 0.0f;
        float y = 0.0f;
        // Raw pointers, so destroying a moveItem frees neither panels nor materials; they must be
        // released before the item is dropped.
        std::vector<Ogre::OverlayElement*> panels;
        std::vector<Ogre::Material*> materials;
        float fade = 1.0f;
        // Ties the pair to the step it came from, since pairs of several steps can be falling at
        // once.
        int step = 0;
        bool reachedZone = false;  // logged once when it enters the hit zone
    };
    struct animation {
        // Sole owner of a pair that has left m_Moves; a pair can be in one of the two lists but
        // not in both.
        std::unique_ptr<moveItem> move;
        int kind = 0;
        float time = 0.0f;
    };

    cl_MGDance();
    ~cl_MGDance() override;

    bool Update(float seconds) override;
    void KeyPressed(int key) override;
    void KeyReleased(int key) override;
    void FromXml(TiXmlElement* element) override;
    void Unload() override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    // Called when the dancer's animation ends. This, not the last arrow, leads to the outcome, so
    // a dancer that never reports back would leave the run without an end from this side.
    void OnDone(en_ActionResult result) override;
    // Belongs to ISyncedActionInitiator and is a different function from OnStart(name), which
    // starts the game.
    void OnStart() override {}
    void TimeOut(float) override {}
    std::string GetName() override { return "mg_dance"; }

    int GetFaults() const { return m_Faults; }
    int GetFaultAllowance() const { return m_MaxFaults; }
    int GetEarlierFailures() const { return m_EarlierFailures; }
    int GetRightHits() const { return m_RightHits; }
    bool HasFailed() const { return m_Failed; }
    const std::list<std::unique_ptr<moveItem>>& GetMoves() const { return m_Moves; }
    size_t GetLeavingCount() const { return m_Animations.size(); }
    const std::list<std::string>& GetAnimationQueue() const { return m_AnimationQueue; }
    const std::vector<std::unique_ptr<seqItem>>& GetSteps() const { return m_Steps; }
    const std::vector<std::unique_ptr<st_ListItem>>& GetArrows() const { return m_Arrows; }
    float GetSpeed() const { return m_Speed; }
    bool IsInHitBound(const moveItem& move) const;

    static bool parseVector2(const char* text, Ogre::Vector2& out);

protected:
    // Looks the dancer up (false: there is none) and makes it dance; tests stand in for the
    // scene here.
    virtual bool FindDancer(const std::string& id);
    // An override can claim a dancer without a scene object, and cannot set m_SceneObject, which
    // is private. Code outside these two methods should therefore not take a null m_SceneObject to
    // mean that nobody dances.
    virtual bool PlayOnDancer(const std::string& animation);

private:
    void addToMoveListByID(const std::string& id1, const std::string& id2, int step);
    void doSequence(float dt);
    void moveMoveList(float dt);
    void chkAnimationList(float dt);
    void chkKeyDown();
    void rightHit(moveItem* move);
    void wrongHit(moveItem* move);
    void Fail();
    // Hands the pair's ownership over, so an iterator to its place in m_Moves is no longer usable
    // afterwards; iterators to other pairs stay valid in a std::list.
    void moveToAnimationList(moveItem* move, int kind);
    void removeMove(moveItem* move);
    void clearMovelist();
    void clearAnilist();
    void InitDance();
    void InitOverlays();
    void InitMaxFaultCount();
    void ShowMarker(int index);
    void Finish();
    void FinishWithoutDancer();
    void PlaceMove(moveItem& move, float widthLoss, float heightLoss);

    float m_Aspect = 1.0f;
    bool m_OverlaysScaled = false;
    Ogre::Vector2 m_HitBoundPosition = Ogre::Vector2::ZERO;
    Ogre::Vector2 m_HitBoundSize = Ogre::Vector2::ZERO;
    int m_RightHits = 0;
    bool m_Failed = false;
    std::list<std::unique_ptr<animation>> m_Animations;
    std::list<std::unique_ptr<moveItem>> m_Moves;
    std::list<std::string> m_AnimationQueue;
    float m_FadeInRate = 1.0f;
    float m_FadeOutRate = 1.0f;
    cl_SceneObject* m_SceneObject = nullptr;
    std::string m_SceneObjectId;
    std::vector<std::unique_ptr<seqItem>> m_Steps;
    cl_DanceSequencer m_Sequencer;
    float m_FirstWait = 0.0f;
    // A pair needs both its keys down together, so held keys are collected here instead of only
    // the latest press.
    std::vector<int> m_HeldKeys;
    float m_ViewportHeight = 0.0f;
    float m_ViewportWidth = 0.0f;
    float m_Speed = 0.0f;
    int m_Faults = 0;
    int m_MaxFaults = 3;
    int m_EarlierFailures = 0;
    int m_PanelCounter = 0;
    bool m_KeyToggle = false;
    std::string m_Picture;
    std::vector<std::unique_ptr<st_ListItem>> m_Arrows;
    float m_U = 1.0f;
    float m_V = 1.0f;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayContainer* m_Background = nullptr;
    std::string m_StartAnimation;
    std::string m_FailAnimation;
    std::vector<std::string> m_AnimationNames;
    float m_MusicTimer = -1.0f;
    // The run's final event has gone out; a run ends once.
    bool m_Finished = false;
    bool m_HasDancer = false;
    bool m_Running = false;
};
