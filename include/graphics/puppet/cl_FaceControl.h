/*
 * Poses for blinking, talking and emotions share one control and are advanced by separate per-step
 * updates for emotion, mouth and eyes. Emotion templates are kept by name, and a selected one
 * supplies pose weights plus two factors that tie the other updates to it, scaling the blink and
 * the lip movement. Talking is steered by a flag and a level that outside code sets between
 * updates. A requested emotion can also be held as pending, separately from the current one.
 */
#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>
#include "graphics/puppet/cl_PuppetControl.h"

// Brings a face to life with vertex poses: blinks the eyelids on a randomised rhythm, moves
// the lips while the character talks (scaled by the loudness of its speech) and shows
// emotions, named sets of pose weights, for good or for a while.
class cl_FaceControl : public cl_PuppetControl {
public:
    static const int PRIORITY = 0;
    static const int EMOTION_PRIORITY = 4;
    static const int CHANNELS = FACE_CHANNELS;

    // Refers to its pose by name, not by pointer, so a template can exist independently of any
    // puppet's pose objects.
    struct st_EmoPart {
        std::string pose;
        float weight = 0.0f;
    };
    struct st_EmoTemplate {
        std::vector<st_EmoPart> parts;
        // At 1 the blink keeps its normal size; at 0.5 an eyelid weight of 0.8 would come down to
        // 0.4.
        float eyeFactor = 1.0f;    // scales the blink while the emotion shows
        float mouthFactor = 1.0f;  // scales the lip movement while the emotion shows
    };
    // Gives a non-negative pseudo-random integer; std::rand unless replaced.
    using RandomSource = std::function<int()>;

    cl_FaceControl();
    ~cl_FaceControl() override;

    bool FromXml(TiXmlElement* element) override;
    void SetEnabled(bool enabled) override;
    void Reset() override;
    void SaveControlState(TiXmlElement* element) override;
    void LoadControlState(TiXmlElement* element) override;
    bool OnUpdate(float dt) override;
    void OnDeactivated() override;
    void OnActivated(const ActivationRequest& request) override;

    void SetEyePoses(const std::string& left, const std::string& right);
    void SetMouthPoses(const std::string& narrow, const std::string& wide, const std::string& vowel);
    void LoadEmoTemplatesFromXml(TiXmlElement* element);
    void AddEmotionsToList(TiXmlElement* element) const;

    // Only stores the flag; no pose weight changes in this call.
    void SetTalking(bool talking) { m_Talking = talking; }
    bool IsTalking() const { return m_Talking; }
    void SetTalkLevel(float level);
    float GetTalkLevel() const { return m_TalkLevel; }

    bool ActivateEmotionTemporary(const std::string& name, float duration, float strength, float fadeIn,
                                  float fadeOut);
    bool ActivateEmotion(const std::string& name, float strength, float fade);
    // Here strength comes last, after both fades, while the overloads taking a name put it before
    // them. All are floats, so swapped arguments compile without complaint.
    void ActivateEmotion(const st_EmoTemplate* emotion, float fadeIn, float previousFadeOut, float strength);
    void DeactivateEmotion(float fade);
    void UpdateEmotion(float dt);
    void UpdateMouthPoses(float dt);
    void UpdateEyePoses(float dt);

    void SetRandomSource(RandomSource source);

    const st_EmoTemplate* GetEmoTemplate(const std::string& name) const;
    const st_EmoTemplate* GetCurrentEmotion() const { return m_Emotion; }
    const std::string& GetCurrentEmotionName() const { return m_EmotionName; }
    float GetEmotionTimeLeft() const { return m_EmotionTimeLeft; }
    float GetEmotionStrength() const { return m_EmotionStrength; }
    // The flag alone decides whether something is pending; the pending name and strength may hold
    // values while it is false.
    bool HasPendingEmotion() const { return m_PendingEmotion; }
    const std::string& GetPendingEmotionName() const { return m_PendingName; }
    float GetPendingEmotionStrength() const { return m_PendingStrength; }
    float GetMouthOpenness() const { return m_MouthOpenness; }
    float GetMouthTime() const { return m_MouthTime; }
    float GetBlinkPhase() const { return m_BlinkPhase; }
    float GetBlinkSpeed() const { return m_BlinkSpeed; }
    float GetBlinkFrequency() const { return m_BlinkFrequency; }

private:
    void ApplyEmotion(float fade);
    void ApplyPendingEmotion();
    void PutBaseWeightsAtRest();
    // Static, so it can reach only the poses passed in and no other state of the control.
    static void PutAtRest(std::initializer_list<cl_PuppetPose*> poses);

    // Lips
    cl_PuppetPose* m_Narrow = nullptr;
    cl_PuppetPose* m_Wide = nullptr;
    cl_PuppetPose* m_Vowel = nullptr;
    float m_MouthTime = 0.0f;
    float m_MouthOpenness = 0.0f;
    float m_TalkLevel = 0.0f;
    bool m_Talking = false;

    // Eyes
    cl_PuppetPose* m_LeftEye = nullptr;
    cl_PuppetPose* m_RightEye = nullptr;
    float m_BlinkPhase = 0.0f;
    float m_BlinkFrequency = 1.0f;
    float m_BlinkSpeed = 1.0f;
    RandomSource m_Random;

    // Emotions
    std::map<std::string, st_EmoTemplate> m_Templates;
    // Not owned. A pointer to an entry of the template map survives the insertion of other
    // entries, but dangles once its own entry is erased or the map is cleared, so reloading
    // templates must look it up again by name.
    const st_EmoTemplate* m_Emotion = nullptr;
    std::string m_EmotionName;  // the current template's name, kept for saving and reloads
    float m_EmotionTimeLeft = -1.0f;
    float m_EmotionFadeOut = 0.0f;
    float m_EmotionFadeIn = 0.0f;
    float m_EmotionStrength = 1.0f;
    // Only a name and a strength are kept with this flag; a duration or fade times have no pending
    // counterpart.
    bool m_PendingEmotion = false;
    std::string m_PendingName;
    float m_PendingStrength = 1.0f;
};
