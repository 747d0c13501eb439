/*
 * Plays one sound as a chain of files: an optional intro, loop files in turn or at random, and an
 * optional outro. Play queues the first parts on an OpenAL source, and Update then replaces played
 * buffers, advances a fade and reports the end once the source has stopped. m_Remaining steers the
 * chain: a positive value counts the parts still to queue, zero lets the queue run out, and a
 * negative one goes on without end. PlayEnd and SoftStop end the chain by changing that count,
 * with a second source for the outro in a cross-fade.
 */
#include "sound/MultiFilePlaybackObject.h"
#include <algorithm>
#include <OgreMath.h>
#include "common/Logger.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundLoader.h"

namespace {

cl_SoundLoader* Loader()
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    return sound ? sound->GetSoundLoader() : nullptr;
}

// A missing parameter reads as an empty string, so the constructor's comparisons fall back to
// files in turn, no intro and no outro.
std::string Param(const SoundDefinition& definition, const char* name)
{
    auto it = definition.params.find(name);
    return it == definition.params.end() ? std::string() : it->second;
}

} // namespace

cl_MultiFilePlaybackObject::cl_MultiFilePlaybackObject(const SoundDefinition& definition)
    : m_Definition(definition)
{
    m_ChooseMode = Param(definition, "choose") == "random" ? 0 : 1;
    m_Intro = Param(definition, "start") == "true";
    m_Outro = Param(definition, "end") == "true";
}

cl_MultiFilePlaybackObject::~cl_MultiFilePlaybackObject()
{
    m_Callback = nullptr;
    // The base destructor can no longer reach this class's version, which also gives back the
    // extra source.
    ReleaseChannel();
}

void cl_MultiFilePlaybackObject::SetSoundId(const std::string&)
{
}

// The intro is the first file and the outro the last, so five files with both leave three. A
// single file marked as both would give -1 and is raised to 0.
int cl_MultiFilePlaybackObject::GetLoopFileCount() const
{
    int m = static_cast<int>(m_Definition.files.size()) - (m_Intro ? 1 : 0) - (m_Outro ? 1 : 0);
    return std::max(0, m);
}

// Returns an index into the file list, or -1 if it is empty. The intro is chosen only while
// m_CurrentIndex is negative, and the outro when a single part remains.
int cl_MultiFilePlaybackObject::ChooseNextSound()
{
    const int count = static_cast<int>(m_Definition.files.size());
    if (count == 0)
        return -1;
    if (m_Intro && m_CurrentIndex < 0)
        return 0;
    if (m_Remaining == 1 && m_Outro)
        return count - 1;
    const int m = GetLoopFileCount();
    if (m == 0) {
        // No loop file: nothing but the end part (or the single file) can follow.
        return count - 1;
    }
    const int first = m_Intro ? 1 : 0;
    if (m_ChooseMode == 0) {
        // A random value of 1.0 would give m, one past the last loop file, hence the limit. With
        // three loop files behind an intro, 0.5 gives r = 1 and index 2.
        int r = static_cast<int>(m * Ogre::Math::UnitRandom());
        return std::min(std::max(r, 0), m - 1) + first;
    }
    // k is the position among the loop files alone. With an intro and loop files 1 to 3, index 3
    // gives k = 3, which wraps to 0 and returns 1; after the intro, index 0 gives k = 0 and also
    // returns 1.
    int k = m_CurrentIndex - first + 1;
    if (k < 0)
        k = 0;
    if (k >= m)
        k %= m;
    return k + first;
}

void cl_MultiFilePlaybackObject::QueueNextSound()
{
    m_CurrentIndex = ChooseNextSound();
    QueueSound(m_CurrentIndex);
}

// A part counts against m_Remaining only once its buffer was found; a file that cannot be loaded
// leaves the count as it was.
void cl_MultiFilePlaybackObject::QueueSound(int index)
{
    cl_SoundLoader* loader = Loader();
    if (!loader || index < 0 || index >= static_cast<int>(m_Definition.files.size()) || m_Source == 0)
        return;
    const std::string& file = m_Definition.files[static_cast<size_t>(index)];
    int buffer = loader->GetBufferIdForSound(file, false);
    if (buffer == -1)
        return;
    // The length grows with every queued part. It also has to be above zero for the base class to
    // advance m_Elapsed.
    m_Length += loader->GetSoundLength(file);
    if (m_Remaining > 0)
        --m_Remaining;
    ALuint name = static_cast<ALuint>(buffer);
    alSourceQueueBuffers(m_Source, 1, &name);
    cl_Sound::CheckForError("");
}

void cl_MultiFilePlaybackObject::ClearQueue()
{
    StopAndUnqueueAll();
}

void cl_MultiFilePlaybackObject::UpdateQueue()
{
    cl_Sound::CheckForError("");
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    cl_Sound::CheckForError("");
    if (processed > 2)
        return;
    // Each played buffer makes room for one new part, unless the chain is at its end.
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        cl_Sound::CheckForError("");
        if (m_Remaining != 0)
            QueueNextSound();
        cl_Sound::CheckForError("");
    }
    ALint queued = 0;
    alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
    cl_Sound::CheckForError("");
    // Keeps a second part waiting behind the playing one, so the source does not run dry between
    // two files. Every attempt raises queued, even one that queued nothing, so the loop ends when
    // files fail to load.
    while (queued <= 1 && m_Remaining != 0) {
        QueueNextSound();
        ++queued;
    }
}

void cl_MultiFilePlaybackObject::Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback)
{
    cl_Sound::CheckForError("");
    cl_PlaybackObject::Play(source, channel, callback);
    if (m_Source == 0)
        return;
    m_FadeTime = 0.0f;
    m_FadeElapsed = 0.0f;
    m_FadeFactor = 1.0f;
    m_FadeType = FADE_NONE;
    // A single file marked as both intro and outro gives min(1, 2) = 1 and is queued once.
    if (GetLoopFileCount() == 0) {
        // Without loop files the chain is the intro and the outro once each; a count
        // without end would otherwise queue them for ever.
        m_Remaining = std::min<int>(static_cast<int>(m_Definition.files.size()), (m_Intro ? 1 : 0) + (m_Outro ? 1 : 0));
        if (m_Remaining == 0 && !m_Definition.files.empty())
            m_Remaining = 1;
    } else {
        // loopCount counts loop parts, not rounds through the list; intro and outro come on top. A
        // count of 4 with both becomes 6, while a negative count stays endless.
        m_Remaining = m_Definition.loopCount;
        if (m_Remaining > 0)
            m_Remaining += (m_Intro ? 1 : 0) + (m_Outro ? 1 : 0);
    }
    m_Length = 0.0f;
    QueueNextSound();
    if (m_Remaining != 0)
        QueueNextSound();
    // A looping source would repeat its queue and not mark buffers as processed, which UpdateQueue
    // depends on.
    alSourcei(m_Source, AL_LOOPING, AL_FALSE);
    cl_Sound::CheckForError("");
    alSourcePlay(m_Source);
    cl_Sound::CheckForError("");
    // The base class set the gain before m_FadeFactor was reset above, so it has to be computed
    // again.
    m_VolumeDirty = true;
}

// Lets the chain end: parts already queued are still heard, followed by the outro if there is one.
// The source is started again because ClearQueue may have stopped it or its queue may have run
// dry.
void cl_MultiFilePlaybackObject::PlayEnd()
{
    if (m_Source == 0)
        return;
    m_Remaining = m_Outro ? 1 : 0;
    UpdateQueue();
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    cl_Sound::CheckForError("");
    if (state == AL_STOPPED || state == AL_INITIAL)
        alSourcePlay(m_Source);
}

// Ends the sound in one of three ways: a timed fade, which UpdateFading carries on; an immediate
// cut to the outro; or, with keepQueued, the outro after the parts already queued. A fade also
// needs a time above zero.
void cl_MultiFilePlaybackObject::SoftStop(float time, en_FadeType type, bool keepQueued)
{
    if (m_Source == 0)
        return;
    m_FadeType = type;
    m_FadeTime = 0.0f;
    m_FadeElapsed = 0.0f;
    if (type != FADE_NONE && !keepQueued && time > 0.0f) {
        m_FadeTime = time;
        if (type == FADE_CROSS_TO_END && m_Outro && m_ExtraSource == 0) {
            m_ExtraSource = RetrieveAdditionalChannel(true);
            if (m_ExtraSource == 0) {
                // The channel has no other source: fade out, then the outro on our own source.
                m_FadeType = FADE_OUT_THEN_END;
            }
        }
        if (m_FadeType == FADE_OUT_THEN_END) {
            m_Remaining = 2;
        } else if (m_FadeType == FADE_CROSS_TO_END) {
            // Nothing more is queued on the fading source, while the outro starts silently on the
            // extra one. UpdateFading raises its gain.
            m_Remaining = 0;
            cl_SoundLoader* loader = Loader();
            if (m_Outro && m_ExtraSource != 0 && loader) {
                int buffer = loader->GetBufferIdForSound(m_Definition.files.back(), false);
                if (buffer == -1)
                    return;
                alSourcei(m_ExtraSource, AL_LOOPING, AL_FALSE);
                cl_Sound::CheckForError("");
                alSourcei(m_ExtraSource, AL_BUFFER, buffer);
                cl_Sound::CheckForError("");
                alSourcePlay(m_ExtraSource);
                cl_Sound::CheckForError("");
                alSourcef(m_ExtraSource, AL_GAIN, 0.0f);
            }
        }
        return;
    }
    if (!keepQueued)
        ClearQueue();
    PlayEnd();
}

void cl_MultiFilePlaybackObject::UpdateFading(float dt)
{
    if (m_FadeTime <= 0.0f)
        return;
    const float total = m_FadeTime;
    // The first half of the time fades out, the second fades the outro in. With a total of 2
    // seconds the factor is 0.5 after 0.5 s and 0 after 1 s, where the queue is exchanged for the
    // outro; it is 0.5 again after 1.5 s.
    if (m_FadeType == FADE_OUT_THEN_END) {
        if (2.0f * m_FadeElapsed < total) {
            m_FadeElapsed += dt;
            m_FadeFactor = 1.0f - 2.0f * m_FadeElapsed / total;
            if (2.0f * m_FadeElapsed >= total) {
                m_FadeFactor = 0.0f;
                ClearQueue();
                PlayEnd();
            }
        } else {
            m_FadeElapsed += dt;
            m_FadeFactor = 2.0f * m_FadeElapsed / total - 1.0f;
            if (m_FadeElapsed >= total) {
                m_FadeFactor = 1.0f;
                m_FadeTime = 0.0f;
            }
        }
    } else if (m_FadeType == FADE_CROSS_TO_END) {
        // Both sources share the time: after 0.5 of 2 seconds the own factor is 0.75 and the
        // outro's 0.25. At the end only m_FadeTime is cleared; m_FadeType stays, so that Update
        // still waits for the extra source.
        m_FadeElapsed += dt;
        m_FadeFactor = 1.0f - m_FadeElapsed / total;
        if (m_FadeElapsed >= total) {
            m_FadeFactor = 0.0f;
            m_FadeTime = 0.0f;
        }
        if (m_ExtraSource != 0 && m_Channel) {
            alSourcef(m_ExtraSource, AL_GAIN, m_Volume * (1.0f - m_FadeFactor) * m_Channel->GetVolume());
            cl_Sound::CheckForError("");
        }
    }
    // A long frame can carry the factor beyond its range, for instance below 0 in the cross-fade.
    m_FadeFactor = std::max(0.0f, std::min(m_FadeFactor, 1.0f));
    m_VolumeDirty = true;
}

void cl_MultiFilePlaybackObject::Update(float dt)
{
    // The base class applies a changed volume before UpdateFading runs, so a new fade factor
    // reaches the source with the next Update.
    cl_PlaybackObject::Update(dt);
    if (m_Source == 0)
        return;
    UpdateQueue();
    UpdateFading(dt);
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    cl_Sound::CheckForError("");
    if (state == AL_PLAYING || state == AL_PAUSED)
        return;
    // The own source has run out, but the outro may still be playing on the extra one, and the
    // sound is not finished before that.
    if (m_FadeType == FADE_CROSS_TO_END && m_ExtraSource != 0) {
        ALint extraState = 0;
        alGetSourcei(m_ExtraSource, AL_SOURCE_STATE, &extraState);
        if (extraState == AL_PLAYING || extraState == AL_PAUSED)
            return;
        ReleaseExtraSource();
        m_FadeType = FADE_NONE;
        m_FadeTime = 0.0f;
    }
    // The sources are given back before the callback runs, so it finds this object idle and may
    // start it again.
    ReleaseChannel();
    PlaybackFinished(PLAYBACK_FINISHED);
}

void cl_MultiFilePlaybackObject::ReleaseExtraSource()
{
    if (m_ExtraSource == 0)
        return;
    alSourceStop(m_ExtraSource);
    cl_Sound::CheckForError("");
    alSourcei(m_ExtraSource, AL_BUFFER, 0);
    cl_Sound::CheckForError("");
    ReleaseAdditionalChannel(m_ExtraSource);
    m_ExtraSource = 0;
}

void cl_MultiFilePlaybackObject::ReleaseChannel(bool)
{
    ReleaseChannel();
}

void cl_MultiFilePlaybackObject::ReleaseChannel()
{
    // Must come first: the extra source is returned through m_Channel, which the base class
    // clears.
    ReleaseExtraSource();
    ClearQueue();
    cl_PlaybackObject::ReleaseChannel(true);
}
