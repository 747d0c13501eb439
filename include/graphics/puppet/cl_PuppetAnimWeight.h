/*
 * Holds one node of the weight tree and owns what hangs below it: children and animations sit in
 * unique_ptr members, so destroying a node destroys its subtree, while the parent and the
 * normalization group are plain pointers. Callers set a local weight, at once or as a fade, and
 * the update calls carry the frame time down. The inline getters return stored values and compute
 * nothing.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

class TiXmlElement;
class cl_Puppet;
class cl_PuppetMainAnimation;
class cl_PuppetSlaveAnimation;
struct st_NormalizationGroup;

// A node of a puppet's blend tree: a (fading) weight that multiplies down the tree, an
// optional main animation, slave animations and child nodes visited in name order.
class cl_PuppetAnimWeight {
public:
    cl_PuppetAnimWeight();
    explicit cl_PuppetAnimWeight(cl_PuppetAnimWeight* parent);
    virtual ~cl_PuppetAnimWeight();
    // An animation keeps a plain pointer to its node, so a copied node could not take over the
    // animations without leaving them tied to the old one.
    cl_PuppetAnimWeight(const cl_PuppetAnimWeight&) = delete;
    cl_PuppetAnimWeight& operator=(const cl_PuppetAnimWeight&) = delete;

    virtual void UpdateWeights(float dt);
    virtual void UpdateAnimations(float dt);
    virtual void UpdateSyncedTime();

    bool FromXml(TiXmlElement* element, cl_Puppet* puppet);
    void CurrentStateToXml(TiXmlElement* element);
    void AddAnimationsToList(const std::string& path, TiXmlElement* element);

    // time 0: at once; > 0: fade over time seconds; < 0: over the fade-in or fade-out time.
    void SetWeight(float weight, float time);
    float GetWeight() const { return m_Weight; }
    float GetGlobalWeight() const { return m_GlobalWeight; }
    float GetNormalizedGlobalWeight() const;
    void UpdateGlobalWeight();
    bool IsFading() const { return m_Fading; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeInTime() const { return m_FadeInTime; }
    float GetFadeOutTime() const;
    // Only stores the times; a running fade keeps its m_FadeDuration. With in at 0.3, a later
    // SetWeight(1, -1) from 0 takes 0.3 seconds.
    void SetFadeTimes(float in, float out)
    {
        m_FadeInTime = in;
        m_FadeOutTime = out;
    }
    // Ends every running fade of this subtree at its target.
    void FinishFades();

    cl_PuppetMainAnimation* GetMainAnimation() const { return m_MainAnimation.get(); }
    cl_PuppetSlaveAnimation* GetSlaveAnimation(const std::string& slaveId) const;
    cl_PuppetMainAnimation* AddMainAnimation(cl_Puppet* puppet);
    cl_PuppetSlaveAnimation* AddSlaveAnimation(cl_Puppet* puppet, const std::string& slaveId);
    void SetAnimTime(float t);

    cl_PuppetAnimWeight* GetParent() const { return m_Parent; }
    cl_PuppetAnimWeight* GetChild(int index) const;
    cl_PuppetAnimWeight* GetChild(const std::string& name);
    bool RemoveChild(const std::string& name);
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    std::string GetPath() const;

    bool IsSynced() const { return m_Synced; }
    void SetSynced(bool synced) { m_Synced = synced; }
    float GetSyncedTime() const;
    float GetOwnSyncedTime() const { return m_SyncedTime; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    st_NormalizationGroup* GetNormalizationGroup() const { return m_Group; }
    void SetNormalizationGroup(st_NormalizationGroup* group) { m_Group = group; }

private:
    void FlagWeightChanged();

    // Key order gives the name order of visits. Adding a sibling leaves existing node pointers
    // valid; erasing an entry ends that branch.
    std::map<std::string, std::unique_ptr<cl_PuppetAnimWeight>> m_Children;
    cl_PuppetAnimWeight* m_Parent = nullptr;
    std::unique_ptr<cl_PuppetMainAnimation> m_MainAnimation;
    std::map<std::string, std::unique_ptr<cl_PuppetSlaveAnimation>> m_SlaveAnimations;
    bool m_Synced = false;
    float m_Speed = 1.0f;
    // Local factor, 0 on a new node, which therefore contributes nothing yet. Under a parent with
    // global weight 0.5, a weight of 0.4 gives 0.2.
    float m_Weight = 0.0f;
    float m_GlobalWeight = 0.0f;
    // Negative means no synced time, because 0 is a real position at the start of an animation.
    float m_SyncedTime = -1.0f;
    st_NormalizationGroup* m_Group = nullptr;
    float m_FadeStart = 0.0f;
    float m_FadeTarget = 0.0f;
    float m_FadeElapsed = 0.0f;
    float m_FadeDuration = 0.0f;
    bool m_Fading = false;
    float m_FadeInTime = 0.0f;
    float m_FadeOutTime = 0.0f;
};
