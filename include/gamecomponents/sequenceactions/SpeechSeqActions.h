#pragma once
#include <string>
#include "assets/cl_SeqAction.h"
#include "sound/IMixerCallback.h"

class TiXmlElement;
class cl_Character;

// A character says a line: waits until the speaker is free, shows the subtitle, plays the
// voice when there is one (else the line is timed by its length), and completes `delay`
// seconds after the voice ended. A short lock keeps one click from skipping a line that has
// only just begun.
class cl_SpeachSeqAction : public cl_SeqAction, public IMixerCallback {
public:
    static constexpr float kSkipLock = 0.3f;
    static constexpr float kMinUnvoicedTime = 2.0f;
    static constexpr float kUnvoicedTimePerByte = 0.075f;

    explicit cl_SpeachSeqAction(TiXmlElement* element);
    ~cl_SpeachSeqAction() override;
    static std::string GetStaticType() { return "SpeachAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void Update(float dt) override;
    void Reset() override;
    void Skip() override;
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;
    void AddThings(TiXmlElement* element) override;
    void PlaybackFinished(int playbackId, en_PlaybackResult result) override;

    bool HasStarted() const { return m_Started; }
    bool IsVoicePlaying() const { return m_VoicePlaying; }
    float GetTimeLeft() const { return m_TimeLeft; }
    const std::string& GetSpeakerId() const { return m_SpeakerId; }

private:
    // Starts the line unless its speaker is still talking.
    void TryStart();
    cl_Character* Speaker() const;
    // Voice, subtitle and mouth of a started line end.
    void EndLine();
    // Subtitle and mouth end, unless they ended already.
    void HideLine();

    std::string m_TextRef;
    std::string m_SpeakerId;
    std::string m_Text;
    float m_TimeLeft = 0.0f;
    float m_SkipLock = 0.0f;
    float m_Delay = 0.5f;
    bool m_VoicePlaying = false;
    bool m_Skippable = true;
    bool m_Started = false;
    // The subtitle shows and the speaker talks for this line.
    bool m_LineShown = false;
};

// Moves where a character's subtitles appear.
class cl_SpeachPositionAction : public cl_SeqAction {
public:
    explicit cl_SpeachPositionAction(TiXmlElement* element);
    static std::string GetStaticType() { return "SpeachPositionAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void ToXml(TiXmlElement* element) override;

private:
    std::string m_CharRef = "avatar";
    std::string m_OffsetType;
    float m_OffsetX = 0.0f;
    float m_OffsetY = 0.0f;
};

// Shows a text on screen for a time that grows with its length. All of them share the
// HUD key "onscreen": a second one replaces the first one's text.
class cl_OnScreenTextSeqAction : public cl_SeqAction {
public:
    static constexpr const char* kKey = "onscreen";

    explicit cl_OnScreenTextSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "OnScreenTextAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void Update(float dt) override;
    void Skip() override;
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;
    void AddThings(TiXmlElement* element) override;

    float GetTimeLeft() const { return m_TimeLeft; }

private:
    std::string m_TextRef;
    std::string m_Text;
    float m_TimeLeft = 0.0f;
};

// How long a line without a voice, or an on-screen text, stays.
float TextDisplayTime(const std::string& text);
