#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include "graphics/puppet/cl_PuppetControl.h"

class cl_PuppetAnimation;

// Runs an authored graph of animation groups, steered by the puppet's visual state. Every
// animation names the group its follow-up comes from; per visual state a group may be
// entered from outside, may be left for good, and may or may not fit the state. Follow-ups
// are chosen at random by frequency; when none fits, the fastest route through the graph
// is taken, and the graph is only left through an exit.
class cl_AutoAnimationControl : public cl_PuppetControl {
public:
    static const int PRIORITY = 3;
    static const int CHANNELS = 100;

    struct st_Animation {
        int frequency = 1;
        int minRepeat = -1;
        int maxRepeat = -1;
        bool abortable = false;
        bool optional = false;
        float fixedTime = -1.0f;  // -1 plays, -2 the last frame frozen, >= 0 that frame frozen
        std::string path;
        std::string nextGroup;
    };
    struct st_VisualState {
        bool exit = false;
        bool enter = false;
        bool supported = true;
    };
    struct st_AnimationGroup {
        std::vector<st_Animation> animations;  // document order
        std::map<std::string, st_VisualState> visualStates;
    };
    using AnimationList = std::vector<const st_Animation*>;
    // Seconds to reach the end of an entry on the fastest route, and the entry before it on
    // that route (none for a route's first entry).
    struct st_Distance {
        float seconds = 0.0f;
        const st_Animation* predecessor = nullptr;
    };
    using DistanceMap = std::unordered_map<const st_Animation*, st_Distance>;
    // Gives a pseudo-random integer; std::rand unless replaced.
    using RandomSource = std::function<int()>;

    // Seconds an abortable step costs on a route, whatever its length.
    static constexpr float ABORTABLE_COST = 0.25f;

    cl_AutoAnimationControl();

    bool FromXml(TiXmlElement* element) override;
    void SetEnabled(bool enabled) override;
    void Reset() override;
    bool OnUpdate(float dt) override;
    void OnDeactivated() override;
    void OnActivated(const ActivationRequest& request) override;

    bool IsGroupValid(const std::string& group, const std::string& visualState, bool needExit, bool needEnter,
                      bool needSupported) const;
    bool IsGroupValid() const;
    bool IsExitPossible() const;
    void GetIdleModes(std::set<std::string>& modes) const;

    // The animations of a group; none for a group that does not exist.
    AnimationList ExtractAnimPtrs(const std::string& group) const;
    void ApplyRepeatConstraint(AnimationList& candidates) const;
    // Fastest times from the starts to every entry of the groups they reach (starts that are
    // no entry of a group are left out).
    void BuildDistanceMap(const AnimationList& starts, DistanceMap& distances) const;
    // The first step of the fastest route from one of the starts to one of the targets.
    const st_Animation* GetExpedientAnimation(const AnimationList& targets, const AnimationList& starts) const;
    bool StartExpedientAnimation(const AnimationList& targets, const AnimationList& starts);
    bool FindEnterAnimations(AnimationList& out) const;
    const st_Animation* GetRandomAnimation(const AnimationList& list) const;
    bool StartRandomAnimation(const AnimationList& list);
    bool StartAnimation(const st_Animation& entry);
    bool ChooseStart();
    bool ChooseFollowUp();
    void ExitLog() const;

    void SetRandomSource(RandomSource source);
    const std::map<std::string, st_AnimationGroup>& GetGroups() const { return m_Groups; }
    const st_Animation& GetCurrent() const { return m_Current; }
    cl_PuppetAnimation* GetCurrentAnimation() const { return m_CurrentAnimation; }

private:
    // The groups as numbers for route planning, rebuilt whenever the groups are read: every
    // entry of every group (groups by name, entries in document order), the entry's next
    // group (-1: none of that name) and the number of its path among the distinct paths.
    struct st_Graph {
        std::vector<const st_Animation*> entries;
        std::vector<int> nextGroup;
        std::vector<int> pathId;
        std::vector<int> groupFirst;  // the first entry of each group, then the entry count
        std::vector<const std::string*> paths;
        std::unordered_map<const st_Animation*, int> index;
    };
    // Fastest times (negative: not reached) and predecessors (-1: none) by entry number.
    struct st_Routes {
        std::vector<float> seconds;
        std::vector<int> predecessor;
    };
    void IndexGraph();
    void PlanRoutes(const AnimationList& starts, st_Routes& routes) const;
    void LoadVisualStatesFromXml(st_AnimationGroup& group, TiXmlElement* element);
    void LoadAnimationsFromXml(st_AnimationGroup& group, TiXmlElement* element);
    // Every animation of every group whose next group passes the test, groups by name.
    AnimationList AnimationsLeadingTo(const std::function<bool(const std::string&)>& test) const;
    bool Supports(const std::string& group, const std::string& visualState) const;
    bool IsExit(const std::string& group, const std::string& visualState) const;
    bool TakeFollowUpStep();

    std::map<std::string, st_AnimationGroup> m_Groups;
    st_Graph m_Graph;
    st_Animation m_Current;
    cl_PuppetAnimation* m_CurrentAnimation = nullptr;
    RandomSource m_Random;
};
