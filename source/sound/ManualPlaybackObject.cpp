/*
 * Plays samples that the caller supplies while the sound runs. AddSamples converts them to 16 bits
 * and gathers them in m_Block; each full block goes through QueueBlock into an OpenAL buffer on
 * the source. Buffers that have been played return to m_FreeBuffers and are filled again, so new
 * ones are generated only when that list is empty. Play must have attached a source first.
 */
#include "sound/ManualPlaybackObject.h"
#include <cmath>
#include "common/Logger.h"
#include "sound/Sound.h"

int16_t cl_ManualPlaybackObject::ToPcm16(float sample)
{
    // Out-of-range (and NaN) input would wrap around in 16 bits and crackle.
    if (!(sample >= -1.0f))
        sample = std::isnan(sample) ? 0.0f : -1.0f;
    else if (sample > 1.0f)
        sample = 1.0f;
    // The factor is 32767 because 32768 would not fit for a sample of 1.0. The fraction is cut
    // off: 0.5 gives 16383, and -1.0 gives -32767.
    return static_cast<int16_t>(32767.0f * sample);
}

cl_ManualPlaybackObject::cl_ManualPlaybackObject(int channels, int rate)
    : m_Channels(PlayedChannels(channels)), m_Rate(rate > 0 ? rate : 44100)
{
}

cl_ManualPlaybackObject::~cl_ManualPlaybackObject()
{
    ReleaseForDestruction();
    // ReleaseChannel returns early without a source, so buffers still on the list are deleted
    // here.
    if (!m_FreeBuffers.empty()) {
        alDeleteBuffers(static_cast<ALsizei>(m_FreeBuffers.size()), m_FreeBuffers.data());
        m_FreeBuffers.clear();
    }
}

void cl_ManualPlaybackObject::Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback)
{
    cl_PlaybackObject::Play(source, channel, callback);
    if (m_Source != 0)
        alSourcei(m_Source, AL_LOOPING, m_Looping ? AL_TRUE : AL_FALSE);
    // Samples of an unfinished block belong to the previous playback and must not open the new
    // one.
    m_BlockFill = 0;
    m_QueuedFrames = 0;
    m_WarnedNoSource = false;
}

void cl_ManualPlaybackObject::Update(float)
{
    // The caller feeds the samples; the stream never ends by itself.
}

void cl_ManualPlaybackObject::ReleaseChannel(bool)
{
    if (m_Source == 0)
        return;
    // OpenAL refuses to delete a buffer that is still queued on a source, so the queue is emptied
    // into the free list before the list is deleted.
    StopAndUnqueueAll(&m_FreeBuffers);
    if (!m_FreeBuffers.empty()) {
        alDeleteBuffers(static_cast<ALsizei>(m_FreeBuffers.size()), m_FreeBuffers.data());
        cl_Sound::CheckForError("");
        m_FreeBuffers.clear();
    }
    cl_PlaybackObject::ReleaseChannel(false);
}

// Takes one array per channel, with frames values in each. A rest that does not fill a block stays
// in m_Block and is heard only after later calls complete it.
void cl_ManualPlaybackObject::AddSamples(float** channelData, int frames)
{
    if (!channelData || frames <= 0 || !channelData[0] || (m_Channels == 2 && !channelData[1]))
        return;
    if (m_Source == 0) {
        // Without a source (never played, or stolen) the samples have nowhere to go.
        if (!m_WarnedNoSource)
            LOG_WARNING("An audio stream without a sound source drops its samples.");
        m_WarnedNoSource = true;
        return;
    }
    // Played buffers are collected first, so that the blocks queued below can reuse them.
    ALint processed = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        if (!cl_Sound::CheckForError("") && buffer != 0)
            m_FreeBuffers.push_back(buffer);
    }
    for (int frame = 0; frame < frames; ++frame) {
        m_Block[m_BlockFill++] = ToPcm16(channelData[0][frame]);
        if (m_Channels == 2)
            m_Block[m_BlockFill++] = ToPcm16(channelData[1][frame]);
        // The limit counts single values, not frames: a stereo frame takes two places, left before
        // right.
        if (m_BlockFill >= BLOCK_VALUES)
            QueueBlock();
    }
}

void cl_ManualPlaybackObject::QueueBlock()
{
    // Reset before anything can fail: a block that cannot be queued is lost, but AddSamples goes
    // on writing at the start of the array and not past its end.
    m_BlockFill = 0;
    ALuint buffer = 0;
    if (!m_FreeBuffers.empty()) {
        buffer = m_FreeBuffers.back();
        m_FreeBuffers.pop_back();
    } else {
        alGenBuffers(1, &buffer);
        if (cl_Sound::CheckForError(""))
            return;
    }
    alBufferData(buffer, m_Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, m_Block.data(),
                 BLOCK_VALUES * sizeof(int16_t), m_Rate);
    alSourceQueueBuffers(m_Source, 1, &buffer);
    if (cl_Sound::CheckForError("")) {
        // The buffer is in neither the queue nor the free list at this point and would leak.
        alDeleteBuffers(1, &buffer);
        return;
    }
    m_QueuedFrames += BLOCK_VALUES / m_Channels;
    ALint state = 0, queued = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
    cl_Sound::CheckForError("");
    // A source stops by itself when the caller feeds too slowly and its queue runs dry, so it is
    // started again with the next block. Looping is turned off because a looping source does not
    // release its queued buffers as processed.
    if (state != AL_PLAYING && queued >= 1) {
        alSourcei(m_Source, AL_LOOPING, AL_FALSE);
        alSourcePlay(m_Source);
    }
}
