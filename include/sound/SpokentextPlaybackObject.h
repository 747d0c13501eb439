#pragma once
#include <functional>
#include <string>
#include "sound/SingleFilePlaybackObject.h"

// A speech line: a single file whose loudness drives the speaking character's talk level.
class cl_SpokentextPlaybackObject : public cl_SingleFilePlaybackObject {
public:
    // Receives the talk level of a speaker id every frame; installed by whoever can find
    // the character speaking for a speaker id.
    using TalkLevelHandler = std::function<void(const std::string& speakerId, float level)>;
    static void SetTalkLevelHandler(TalkLevelHandler handler);
    static const TalkLevelHandler& GetTalkLevelHandler();

    explicit cl_SpokentextPlaybackObject(const std::string& speakerId);
    ~cl_SpokentextPlaybackObject() override;

    void Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback) override;
    void Update(float dt) override;

    // The file of a speech leaf id.
    virtual void SetLeafId(const std::string& leafId);

    const std::string& GetSpeakerId() const { return m_SpeakerId; }
    float GetTalkLevel() const { return m_TalkLevel; }

private:
    std::string m_SpeakerId;
    float m_TalkLevel = 0.0f;
    float m_SpeechTime = 0.0f;
};
