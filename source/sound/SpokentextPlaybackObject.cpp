/*
 * Plays one spoken line and reports, frame by frame, how loud its speaker is to a single handler
 * shared by all these objects. Play resets the speech clock; Update advances it, looks up the
 * level for that moment by file id and passes it on, scaled, with the speaker id. The object
 * starts with an empty file name, and SetLeafId hands it to the sound pool together with the leaf
 * id.
 */
#include "sound/SpokentextPlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundLoader.h"
#include "sound/SoundPool.h"

namespace {
cl_SpokentextPlaybackObject::TalkLevelHandler& Handler()
{
    static cl_SpokentextPlaybackObject::TalkLevelHandler handler;
    return handler;
}
} // namespace

void cl_SpokentextPlaybackObject::SetTalkLevelHandler(TalkLevelHandler handler)
{
    Handler() = std::move(handler);
}

const cl_SpokentextPlaybackObject::TalkLevelHandler& cl_SpokentextPlaybackObject::GetTalkLevelHandler()
{
    return Handler();
}

cl_SpokentextPlaybackObject::cl_SpokentextPlaybackObject(const std::string& speakerId)
    : cl_SingleFilePlaybackObject(""), m_SpeakerId(speakerId)
{
    m_BuildEnvelope = true;
}

cl_SpokentextPlaybackObject::~cl_SpokentextPlaybackObject() = default;

void cl_SpokentextPlaybackObject::SetLeafId(const std::string& leafId)
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    if (sound && sound->GetSoundPool())
        sound->GetSoundPool()->UpdateSpokentextPlaybackObject(leafId, this);
}

void cl_SpokentextPlaybackObject::Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback)
{
    cl_SingleFilePlaybackObject::Play(source, channel, callback);
    m_TalkLevel = 0.0f;
    m_SpeechTime = 0.0f;
}

void cl_SpokentextPlaybackObject::Update(float dt)
{
    if (m_Source == 0)
        return;  // a stopped line sends no further level
    cl_PlaybackObject::Update(dt);
    m_SpeechTime += dt;
    // The end report comes last, so the owner may delete the object from its callback;
    // the level of the frame in which the line ends is 0.
    bool ended = SourceHasEnded();
    cl_Sound* sound = cl_Sound::GetSingleton();
    cl_SoundLoader* loader = sound ? sound->GetSoundLoader() : nullptr;
    // The position in the speech is the summed frame time, not an offset asked from the source. A
    // stored level of 0.03 is reported as 0.6.
    m_TalkLevel = (ended || !loader) ? 0.0f : loader->GetSoundLevel(m_FileId, m_SpeechTime) * 20.0f;
    if (Handler())
        Handler()(m_SpeakerId, m_TalkLevel);
    if (ended)
        Finish();
}
