/*
 * Plays sound effects, spoken lines, audio streams and one piece of music through the channels of
 * a cl_Sound, and reports their ends to callbacks. Effects and streams sit in m_Playbacks under an
 * id, speech has one reusable playback per speaker, and music is the single m_Music object.
 * Playback objects are created and destroyed through the sound pool, and their ends arrive in
 * PlaybackFinished, which sorts out which kind ended. Stream calls from other threads are queued
 * under m_StreamLock and carried out by the main thread. Update has to run once per frame: it
 * drains that queue, ends playbacks that got no source, and moves the music fades and the ducking
 * under speech.
 */
#include "sound/SoundMixer.h"
#include <algorithm>
#include <array>
#include "assets/cl_SpokentextAsset.h"
#include "common/Logger.h"
#include "sound/ManualPlaybackObject.h"
#include "sound/PlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundPool.h"
#include "sound/SpokentextPlaybackObject.h"

// The constructing thread is stored as the main thread, so the mixer has to be created on the
// thread that will later call Update.
cl_SoundMixer::cl_SoundMixer(cl_Sound* sound)
    : m_Sound(sound), m_MainThread(std::this_thread::get_id())
{
}

cl_SoundMixer::~cl_SoundMixer()
{
    // Set first, so that PlaybackFinished returns at once for any end reported while the tables
    // below are being walked and emptied; no callback runs from here on.
    m_Destroying = true;
    cl_SoundPool* pool = m_Sound ? m_Sound->GetSoundPool() : nullptr;
    auto destroy = [pool](cl_PlaybackObject* playback) {
        if (pool)
            pool->DestroyPlaybackObject(playback);
        else
            delete playback;
    };
    for (auto& speech : m_SpeechPlaybacks)
        destroy(speech.second);
    m_SpeechPlaybacks.clear();
    m_SpeechCallbacks.clear();
    for (auto& entry : m_Playbacks)
        destroy(entry.second.playback);
    m_Playbacks.clear();
    m_Unstarted.clear();
    if (m_Music) {
        cl_PlaybackObject* music = m_Music;
        m_Music = nullptr;
        destroy(music);
    }
}

// Looks for the playback among effects and streams, then speech, then music, and stops at the
// first match. Effects and streams are destroyed, a speech object is kept for the speaker's next
// line, and music is destroyed and perhaps started again.
void cl_SoundMixer::PlaybackFinished(cl_SoundChannel*, cl_PlaybackObject* playback, en_PlaybackResult result)
{
    if (m_Destroying || !playback)
        return;
    // The object may be destroyed below, and Update would otherwise call GetSource on a dangling
    // pointer.
    m_Unstarted.erase(std::remove(m_Unstarted.begin(), m_Unstarted.end(), playback), m_Unstarted.end());

    for (auto it = m_Playbacks.begin(); it != m_Playbacks.end(); ++it) {
        if (it->second.playback != playback)
            continue;
        // The entry goes before the callback runs, so a callback may start or stop other
        // playbacks (even ending more of them) without walking a changed table.
        const int id = it->first;
        IMixerCallback* callback = it->second.callback;
        m_Playbacks.erase(it);
        {
            // The lock covers only this erase. It must be released before the callback, which may
            // call stream functions that take the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(m_StreamLock);
            m_LiveStreams.erase(id);
        }
        // The object still exists during the callback but its id is already unregistered, so
        // looking the id up from inside the callback yields null.
        if (callback)
            callback->PlaybackFinished(id, result);
        if (!m_Sound->GetSoundPool()->DestroyPlaybackObject(playback))
            LOG_ERROR("could not destroy playbackobject");
        return;
    }

    for (auto& speech : m_SpeechPlaybacks) {
        if (speech.second != playback)
            continue;
        st_SpeechCallback& entry = m_SpeechCallbacks[speech.first];
        // An inactive entry means the end of this line has already been reported, so a second
        // report is not passed on.
        if (!entry.active)
            continue;
        // The entry is reset before the callback runs, because the callback may start the
        // speaker's next line, which fills this same entry.
        entry.active = false;
        --m_ActiveSpeechLines;
        IMixerCallback* callback = entry.callback;
        entry.callback = nullptr;
        // The music comes back up only after the last active line: with two speakers talking, the
        // first end takes the count from 2 to 1 and the duck target stays, the second takes it to
        // 0 and sets the target to 1.
        if (m_ActiveSpeechLines <= 0) {
            m_ActiveSpeechLines = 0;
            m_DuckTarget = 1.0f;
        }
        // Speech lines have no playback id, so their callbacks receive -1.
        if (callback)
            callback->PlaybackFinished(-1, result);
        return;
    }

    if (playback == m_Music) {
        m_DuckMusic = true;
        DestroyMusic();
        m_IdleTime = 0.0f;
        // Looped music restarts only when no other music is waiting. PlayMusic finds the name
        // unchanged and m_Music null, so it creates a new playback at once instead of fading.
        if (m_PendingMusicName.empty() && m_LoopMusic)
            PlayMusic(m_CurrentMusicName, 0.0f, true, true);
    }
}

// Call this after handing the playback to its channel. A source of 0 then means it did not start,
// and Update reports its end later, when the caller already holds the id.
void cl_SoundMixer::WatchStart(cl_PlaybackObject* playback)
{
    if (playback && playback->GetSource() == 0)
        m_Unstarted.push_back(playback);
}

// Returns 0 when the pool cannot create the playback; nothing is registered then and the callback
// is not called.
int cl_SoundMixer::PlaySoundEffect(const std::string& soundId, IMixerCallback* callback, en_Channel channel,
                                   float volume)
{
    cl_PlaybackObject* playback = m_Sound->GetSoundPool()->CreatePlaybackObject(soundId);
    if (!playback)
        return 0;
    const int id = NextPlaybackId();
    m_Playbacks[id] = st_SoundPlayback{playback, callback};
    playback->SetVolume(volume);
    if (cl_SoundChannel* target = m_Sound->GetChannel(channel))
        target->PlaySoundObject(playback, true, this);
    WatchStart(playback);
    return id;
}

int cl_SoundMixer::PlaySoundEffect(const std::string& soundId, float x, float y, float z, IMixerCallback* callback,
                                   en_Channel channel, float volume)
{
    const int id = PlaySoundEffect(soundId, callback, channel, volume);
    if (id != 0) {
        // Searched directly rather than through GetPlaybackObject, which would log an error if the
        // entry were already gone.
        auto it = m_Playbacks.find(id);
        if (it != m_Playbacks.end())
            it->second.playback->SetPosition(x, y, z);
    }
    return id;
}

int cl_SoundMixer::PlaySoundEffect(const std::string& soundId, const Ogre::Vector3& position,
                                   IMixerCallback* callback, en_Channel channel, float volume)
{
    return PlaySoundEffect(soundId, position.x, position.y, position.z, callback, channel, volume);
}

bool cl_SoundMixer::StopSoundEffect(int id)
{
    cl_PlaybackObject* playback = GetPlaybackObject(id);
    if (!playback)
        return false;
    if (playback->GetSource() == 0) {
        // Never got a source: nothing to stop, but its caller still hears the end.
        PlaybackFinished(nullptr, playback, PLAYBACK_STOPPED);
        return true;
    }
    playback->Stop();
    return true;
}

bool cl_SoundMixer::SoftStopSoundEffect(int id, float time, en_FadeType type, bool keepQueued)
{
    cl_PlaybackObject* playback = GetPlaybackObject(id);
    if (!playback)
        return false;
    playback->SoftStop(time, type, keepQueued);
    return true;
}

// Replaces the callback of a registered playback; null means its end is reported to nobody. An
// unknown id is ignored without a log entry.
void cl_SoundMixer::SetSoundCallback(int id, IMixerCallback* callback)
{
    auto it = m_Playbacks.find(id);
    if (it != m_Playbacks.end())
        it->second.callback = callback;
}

// A missing id is logged as an error, so code that expects ids to have ended, such as
// EndAudioStream, searches m_Playbacks itself. The pointer stays valid only until the playback
// finishes.
cl_PlaybackObject* cl_SoundMixer::GetPlaybackObject(int id)
{
    auto it = m_Playbacks.find(id);
    if (it == m_Playbacks.end()) {
        LOG_ERROR("There is no playback with id '%i'", id);
        return nullptr;
    }
    return it->second.playback;
}

// Setting a name again overwrites its id. PlaybackFinished leaves aliases alone, so a resolved id
// may belong to a playback that has already ended.
void cl_SoundMixer::SetPlaybackAlias(const std::string& name, int id)
{
    m_Aliases[name] = id;
}

int cl_SoundMixer::ResolvePlaybackAlias(const std::string& name)
{
    auto it = m_Aliases.find(name);
    // An unknown alias gives -1, unlike the 0 that PlaySoundEffect returns on failure.
    return it == m_Aliases.end() ? -1 : it->second;
}

bool cl_SoundMixer::HasPlaybackAlias(const std::string& name)
{
    return m_Aliases.count(name) != 0;
}

// ---------------------------------------------------------------------------------------
// Music

void cl_SoundMixer::PlayMusic(const std::string& soundId, float fadeTime, bool duckMusic, bool loopMusic)
{
    // The request is stored as pending and becomes current in PlayNextMusic, either right here or
    // when the fade-out counted down by Update reaches zero. An empty id is a valid request and
    // leads to silence.
    m_LoopMusic = loopMusic;
    m_PendingMusicName = soundId;
    // Asking for the current music again does not fade. If it is still playing, PlayNextMusic
    // keeps the object and just clears the pending name, which also calls off a switch to other
    // music that was still fading.
    if (m_PendingMusicName == m_CurrentMusicName) {
        PlayNextMusic();
        fadeTime = 0.0f;
    } else if (fadeTime <= 0.0f) {
        PlayNextMusic();
    }
    m_DuckMusic = duckMusic;
    // Negative times are clamped to 0, and 0 means Update has no fade-out to run. Both values
    // start equal because Update divides the remaining time by the full time.
    m_FadeOutTime = m_FadeOutRemaining = std::max(fadeTime, 0.0f);
}

void cl_SoundMixer::DestroyMusic()
{
    if (!m_Music)
        return;
    cl_PlaybackObject* music = m_Music;
    // Cleared before the object is destroyed, so that an end reported during destruction would not
    // be taken for the music ending and start it again.
    m_Music = nullptr;
    m_Unstarted.erase(std::remove(m_Unstarted.begin(), m_Unstarted.end(), music), m_Unstarted.end());
    m_Sound->GetSoundPool()->DestroyPlaybackObject(music);
}

// Makes the pending name the current one. A different name replaces the playback, the same name
// creates one only if none exists, and an empty name just destroys what is playing.
void cl_SoundMixer::PlayNextMusic()
{
    const std::string name = m_PendingMusicName;
    if (!name.empty()) {
        const bool changed = name != m_CurrentMusicName;
        if (changed)
            DestroyMusic();
        if (!m_Music) {
            cl_SoundPool* pool = m_Sound->GetSoundPool();
            // An undefined id is reported once; asking again would only repeat the error.
            if (m_MissingMusic.count(name) == 0 || pool->HasSound(name))
                m_Music = pool->CreatePlaybackObject(name);
            if (m_Music) {
                m_MissingMusic.erase(name);
                if (cl_SoundChannel* channel = m_Sound->GetChannel(CHANNEL_MUSIC))
                    channel->PlaySoundObject(m_Music, changed, this);
                m_Music->SetLooping(m_LoopMusic);
                // Only looped music fades in; a remaining time of 0 makes Update skip the fade.
                if (m_LoopMusic) {
                    m_FadeInTime = m_FadeInRemaining = MUSIC_FADE_IN;
                } else {
                    m_FadeInRemaining = 0.0f;
                }
            } else if (!pool->HasSound(name)) {
                // Only an undefined id is remembered as missing, which also keeps Update from
                // retrying it. A defined sound whose playback could not be created stays eligible
                // for the idle restart.
                m_MissingMusic.insert(name);
            }
            m_IdleTime = 0.0f;
        }
    } else {
        DestroyMusic();
    }
    // The name is kept even if no playback could be created, since the idle restart in Update
    // works from it.
    m_CurrentMusicName = name;
    m_PendingMusicName.clear();
}

std::string cl_SoundMixer::GetCurrentMusicName()
{
    // While a fade-out runs this is the music that was asked for, not the one still being heard.
    return m_PendingMusicName.empty() ? m_CurrentMusicName : m_PendingMusicName;
}

void cl_SoundMixer::SetMusicChannelVolume()
{
    // The three factors multiply, so each can change without knowing the others: a duck factor of
    // 0.5, a base volume of 0.8 and a fade factor of 0.5 give 0.2.
    if (cl_SoundChannel* music = m_Sound->GetChannel(CHANNEL_MUSIC))
        music->SetVolume(m_DuckFactor * m_BaseMusicVolume * m_MusicFadeFactor);
    // The music follows the channel at once, whatever kind of playback it is.
    if (m_Music)
        m_Music->UpdateVolume();
}

void cl_SoundMixer::SetBaseMusicVolume(float volume)
{
    m_BaseMusicVolume = volume;
    SetMusicChannelVolume();
}

// Only the playback goes. The current name stays, so Update starts the same music again after the
// idle time, unless its id is known to be missing. To end music lastingly, call PlayMusic with an
// empty id.
void cl_SoundMixer::ClearMusic()
{
    DestroyMusic();
}

// ---------------------------------------------------------------------------------------
// Speech

cl_SpokentextPlaybackObject* cl_SoundMixer::GetSpeechPlayback(const std::string& speakerId) const
{
    auto it = m_SpeechPlaybacks.find(speakerId);
    return it == m_SpeechPlaybacks.end() ? nullptr : it->second;
}

// Each speaker has one playback object, so a new line cuts off that speaker's previous one while
// other speakers carry on. On a false return nothing has been stopped and the callback is not
// kept.
bool cl_SoundMixer::PlaySpokenText(cl_SpokentextAsset* spokenText, IMixerCallback* callback)
{
    if (!spokenText)
        return false;
    const std::string leafId = spokenText->GetLeafId();
    const std::string assetId = spokenText->GetId();
    const std::string speakerId = spokenText->GetSpeaker();
    cl_SoundPool* pool = m_Sound->GetSoundPool();
    // A text with a leaf id needs a sound definition or a wav file for that id; without one, the
    // asset's own id must be a defined sound.
    if (!leafId.empty() ? !pool->HasSpeachSound(leafId) : !pool->HasSound(assetId)) {
        LOG_ERROR("No Speach file '%s' found", (leafId.empty() ? assetId : leafId).c_str());
        return false;
    }
    // A reference into the table, so the object created for a speaker's first line is stored there
    // and reused for later ones.
    cl_SpokentextPlaybackObject*& speech = m_SpeechPlaybacks[speakerId];
    if (!speech)
        speech = pool->CreateSpokenttextPlaybackObject(speakerId);
    cl_SpokentextPlaybackObject* line = speech;
    line->Stop();
    // A line that never got a source has nothing to stop; its caller still hears the end.
    if (m_SpeechCallbacks[speakerId].active)
        PlaybackFinished(nullptr, line, PLAYBACK_STOPPED);
    // This must follow the end of the old line, because ending the last active line sets the duck
    // target back to 1.
    if (m_DuckMusic && !m_SpeechMuted)
        m_DuckTarget = SPEECH_DUCK_LEVEL;
    if (!leafId.empty())
        line->SetLeafId(leafId);
    else
        line->SetSoundId(assetId);
    // Filled only after the old line has been reported, otherwise the new callback would hear the
    // end of the previous line.
    st_SpeechCallback& entry = m_SpeechCallbacks[speakerId];
    entry.callback = callback;
    entry.active = true;
    ++m_ActiveSpeechLines;
    if (cl_SoundChannel* channel = m_Sound->GetChannel(CHANNEL_SPEECH))
        channel->PlaySoundObject(line, true, this);
    WatchStart(line);
    return true;
}

void cl_SoundMixer::StopSpokenText(const std::string& speakerId)
{
    cl_SpokentextPlaybackObject* line = GetSpeechPlayback(speakerId);
    if (!line)
        return;
    // Without a source the end is reported directly. Either way the object stays in the table for
    // the speaker's next line.
    if (line->GetSource() == 0 && m_SpeechCallbacks[speakerId].active)
        PlaybackFinished(nullptr, line, PLAYBACK_STOPPED);
    else
        line->Stop();
}

void cl_SoundMixer::SetSpeachMuted(bool muted)
{
    // The flag is read when a line starts, so ducking already in force lasts until the active
    // lines have ended.
    m_SpeechMuted = muted;
}

float cl_SoundMixer::GetCurrentSpeachDampFactor()
{
    // This is the gradually moving factor, not the target it is heading for.
    return m_DuckFactor;
}

// ---------------------------------------------------------------------------------------
// Audio streams

int cl_SoundMixer::PlayAudioStream(int channels, int rate, en_Channel channel, float volume)
{
    // The id is handed out before the stream exists, so a caller on another thread can go on to
    // fill or stop it while the start is still queued.
    const int id = NextPlaybackId();
    if (OnMainThread()) {
        // Queued requests go first, so that a direct call does not overtake work already waiting
        // from other threads.
        HandleStreamRequests();
        StartAudioStream(id, channels, rate, channel, volume);
        return id;
    }
    st_StreamRequest request;
    request.kind = st_StreamRequest::START;
    request.id = id;
    request.channels = channels;
    request.rate = rate;
    request.channel = channel;
    request.volume = volume;
    std::lock_guard<std::mutex> lock(m_StreamLock);
    // Recorded now rather than at the actual start, because FillAudioStream may need the channel
    // count before the main thread has handled the request.
    m_LiveStreams[id] = cl_ManualPlaybackObject::PlayedChannels(channels);
    m_StreamRequests.push_back(std::move(request));
    return id;
}

void cl_SoundMixer::FillAudioStream(int id, float** channelData, int frames)
{
    if (OnMainThread()) {
        HandleStreamRequests();
        FeedAudioStream(id, channelData, frames);
        return;
    }
    if (!channelData || frames <= 0 || !channelData[0])
        return;
    std::lock_guard<std::mutex> lock(m_StreamLock);
    // The stream's own channel count says how many arrays the caller passes.
    auto live = m_LiveStreams.find(id);
    // An id that is not live is treated as one channel, so only the first array is read.
    const int channels = live == m_LiveStreams.end() ? 1 : live->second;
    if (channels == 2 && !channelData[1])
        return;
    st_StreamRequest request;
    request.kind = st_StreamRequest::SAMPLES;
    request.id = id;
    request.frames = frames;
    request.channels = channels;
    // Samples are stored one channel after the other: a stereo block of 1024 frames takes 2048
    // values, with the second channel starting at index 1024.
    const size_t values = static_cast<size_t>(frames) * channels;
    // The limit covers the waiting samples of all streams together. A block that would exceed it
    // is dropped whole, which bounds memory if the main thread falls behind.
    if (m_PendingSamples + values > MAX_PENDING_STREAM_SAMPLES) {
        m_WarnedDroppedSamples = true;  // logged by the main thread
        return;
    }
    // Copying under the lock keeps the order of requests; the copy is a plain memcpy.
    request.samples.resize(values);
    for (int c = 0; c < channels; ++c)
        std::copy(channelData[c], channelData[c] + frames, request.samples.begin() + static_cast<long>(c) * frames);
    m_PendingSamples += values;
    m_StreamRequests.push_back(std::move(request));
}

bool cl_SoundMixer::StopAudioStream(int id)
{
    if (OnMainThread()) {
        HandleStreamRequests();
        return EndAudioStream(id);
    }
    st_StreamRequest request;
    request.kind = st_StreamRequest::STOP;
    request.id = id;
    std::lock_guard<std::mutex> lock(m_StreamLock);
    // Erasing the id here means a second stop returns false and queues nothing. True means the
    // stop was queued, not that the sound has already ended.
    const bool live = m_LiveStreams.erase(id) != 0;
    if (live)
        m_StreamRequests.push_back(std::move(request));
    return live;
}

void cl_SoundMixer::StartAudioStream(int id, int channels, int rate, en_Channel channel, float volume)
{
    cl_ManualPlaybackObject* playback = m_Sound->GetSoundPool()->CreateManualPlaybackObject(channels, rate);
    m_Playbacks[id] = st_SoundPlayback{playback, nullptr};
    {
        std::lock_guard<std::mutex> lock(m_StreamLock);
        // The count the playback reports replaces the one noted when the start was queued.
        m_LiveStreams[id] = playback->GetChannelCount();
    }
    playback->SetVolume(volume);
    // The stream is not passed to WatchStart, so Update does not end one that got no source; it
    // stays registered and EndAudioStream can still end it.
    if (cl_SoundChannel* target = m_Sound->GetChannel(channel))
        target->PlaySoundObject(playback, true, this);
}

void cl_SoundMixer::FeedAudioStream(int id, float** channelData, int frames)
{
    // The cast gives null both for an id that is gone and for one that belongs to another kind of
    // playback, so samples for either are discarded with a warning.
    cl_ManualPlaybackObject* stream = dynamic_cast<cl_ManualPlaybackObject*>(GetPlaybackObject(id));
    if (stream)
        stream->AddSamples(channelData, frames);
    else
        LOG_WARNING("Stream %i has stopped unintentionally!", id);
}

// Returns false for a stream that has already ended, without logging, since a stop may well arrive
// after the end.
bool cl_SoundMixer::EndAudioStream(int id)
{
    auto it = m_Playbacks.find(id);
    cl_ManualPlaybackObject* stream =
        it == m_Playbacks.end() ? nullptr : dynamic_cast<cl_ManualPlaybackObject*>(it->second.playback);
    if (!stream)
        return false;
    if (stream->GetSource() == 0)
        PlaybackFinished(nullptr, stream, PLAYBACK_STOPPED);  // stolen or never started
    else
        stream->Stop();
    return true;
}

void cl_SoundMixer::HandleStreamRequests()
{
    std::deque<st_StreamRequest> requests;
    bool dropped = false;
    {
        std::lock_guard<std::mutex> lock(m_StreamLock);
        if (m_StreamRequests.empty() && !m_WarnedDroppedSamples)
            return;
        // The queue is swapped out and worked through without the lock, because StartAudioStream
        // and PlaybackFinished lock the same mutex and would deadlock. Other threads can keep
        // adding requests meanwhile.
        requests.swap(m_StreamRequests);
        m_PendingSamples = 0;
        dropped = m_WarnedDroppedSamples;
        m_WarnedDroppedSamples = false;
    }
    if (dropped)
        LOG_WARNING("Movie sound arrived faster than it could be played; some of it was dropped.");
    for (st_StreamRequest& request : requests) {
        switch (request.kind) {
        case st_StreamRequest::START:
            StartAudioStream(request.id, request.channels, request.rate, request.channel, request.volume);
            break;
        case st_StreamRequest::SAMPLES: {
            // Rebuilds the per-channel pointers from the single block FillAudioStream stored: the
            // second channel starts right after the first channel's frames, and is null for one
            // channel.
            std::array<float*, 2> channels = {
                request.samples.data(), request.channels == 2 ? request.samples.data() + request.frames : nullptr};
            FeedAudioStream(request.id, channels.data(), request.frames);
            break;
        }
        case st_StreamRequest::STOP:
            EndAudioStream(request.id);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Frame update

void cl_SoundMixer::Update(float dt)
{
    HandleStreamRequests();

    // Playbacks that found no source (a channel without sources) end here, outside the
    // call that started them, so their callers hear of it as of any other end.
    if (!m_Unstarted.empty()) {
        // Swapped into a local list because PlaybackFinished erases from m_Unstarted and its
        // callbacks may start sounds that add to it. Those new entries wait for the next Update.
        std::vector<cl_PlaybackObject*> unstarted;
        unstarted.swap(m_Unstarted);
        for (cl_PlaybackObject* playback : unstarted) {
            if (playback->GetSource() == 0 && playback != m_Music)
                PlaybackFinished(nullptr, playback, PLAYBACK_FINISHED);
        }
    }

    bool changed = false;
    m_MusicFadeFactor = 1.0f;
    // The factor falls linearly to the switch: with a 2 second fade and steps of 0.5 it goes 0.75,
    // 0.5, 0.25, and the fourth step calls PlayNextMusic.
    if (m_FadeOutRemaining > 0.0f) {
        m_FadeOutRemaining -= dt;
        if (m_FadeOutRemaining <= 0.0f) {
            m_FadeOutRemaining = 0.0f;
            PlayNextMusic();
        } else {
            m_MusicFadeFactor = m_FadeOutRemaining / m_FadeOutTime;
        }
        changed = true;
    } else if (m_FadeInRemaining > 0.0f) {
        m_FadeInRemaining = std::max(0.0f, m_FadeInRemaining - dt);
        // Rises from 0 to 1: with a fade-in time of 2 seconds and 1.5 remaining, the factor is
        // 0.25. This branch waits while a fade-out is running.
        m_MusicFadeFactor = 1.0f - m_FadeInRemaining / m_FadeInTime;
        changed = true;
    }

    if (m_DuckFactor < m_DuckTarget) {
        // Clamping to the target keeps the factor from overshooting: from 0.9 towards 1 with a
        // step of 0.2, the result is 1 and not 1.1. Ducking down has its own speed.
        m_DuckFactor = std::min(m_DuckTarget, m_DuckFactor + DUCK_UP_SPEED * dt);
        changed = true;
    } else if (m_DuckFactor > m_DuckTarget) {
        m_DuckFactor = std::max(m_DuckTarget, m_DuckFactor - DUCK_DOWN_SPEED * dt);
        changed = true;
    }
    if (changed)
        SetMusicChannelVolume();

    // Music that ended without looping starts again after a stretch of silence. Ids known to be
    // missing are left out, as they would fail each time.
    if (!m_Music && !m_CurrentMusicName.empty() && m_MissingMusic.count(m_CurrentMusicName) == 0) {
        m_IdleTime += dt;
        if (m_IdleTime > MUSIC_IDLE_RESTART) {
            m_IdleTime = 0.0f;
            PlayMusic(m_CurrentMusicName, 0.0f, true, false);
        }
    }
}
