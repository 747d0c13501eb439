#pragma once
#include <string>
#include "sound/PlaybackObject.h"

// Plays one cached sound file.
class cl_SingleFilePlaybackObject : public cl_PlaybackObject {
public:
    explicit cl_SingleFilePlaybackObject(const std::string& fileId);
    ~cl_SingleFilePlaybackObject() override;

    void Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback) override;
    void SetLooping(bool looping) override;
    void Update(float dt) override;

    // A random file of the sound definition of that id.
    virtual void SetSoundId(const std::string& id);
    virtual void SetFileId(const std::string& file);

    const std::string& GetFileId() const { return m_FileId; }

protected:
    // True when the source has played to its end (or never started).
    bool SourceHasEnded();
    void Finish();

    std::string m_FileId;
    bool m_BuildEnvelope = false;
};
