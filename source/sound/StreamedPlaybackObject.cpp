/*
 * Plays an Ogg Vorbis file in small pieces instead of loading it whole. Data runs from an Ogre
 * stream through the decoder into m_Block, from there into a fixed set of OpenAL buffers, and
 * these circle through the queue of the source. Play opens the decoder and fills the first
 * buffers, Update refills those that have been played, and ReleaseChannel takes everything down in
 * reverse. The flags m_DecoderOpen, m_BuffersMade and m_Initialised record how far the setup got,
 * so teardown works from any stage.
 */
#include "sound/StreamedPlaybackObject.h"
#include <OgreResourceGroupManager.h>
#include "common/Logger.h"
#include "sound/OggStream.h"
#include "sound/Sound.h"
#include "sound/SoundLoader.h"

cl_StreamedPlaybackObject::cl_StreamedPlaybackObject(const std::string& file)
    : cl_SingleFilePlaybackObject(file)
{
}

cl_StreamedPlaybackObject::~cl_StreamedPlaybackObject()
{
    // Going away reports nothing; the base destructor would only release the source.
    m_Callback = nullptr;
    ReleaseChannel();
    m_DataStream.reset();
}

void cl_StreamedPlaybackObject::OpenDecoder()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    m_DataStream = groups.openResource(m_FileId, "GAMEDATA", nullptr, true);
    int result = cl_SoundLoader::OggOpen(&m_DataStream, &m_Decoder);
    if (result < 0)
        throw std::string("Could not open Ogg stream. ") + GetOggErrorString(result);
    // Set only after a successful open and before the format check, so the handler in Play knows
    // whether ov_clear has a decoder to clear when one of the throws here is caught.
    m_DecoderOpen = true;
    m_Info = ov_info(&m_Decoder, -1);
    m_Comment = ov_comment(&m_Decoder, -1);
    if (!m_Info || m_Info->channels < 1 || m_Info->channels > 2 || m_Info->rate < 1)
        throw std::string("Only mono and stereo Ogg Vorbis can be streamed.");
    m_Format = m_Info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

void cl_StreamedPlaybackObject::Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback)
{
    // Bypasses cl_SingleFilePlaybackObject::Play, the direct base, because the samples come from
    // the decoder here.
    cl_PlaybackObject::Play(source, channel, callback);
    if (m_Source == 0)
        return;
    // The source is kept on this path, but m_Initialised stays false, so Update leaves the stream
    // alone and no end is reported until Stop.
    if (!cl_SoundLoader::GroupHolds("GAMEDATA", m_FileId)) {
        LOG_ERROR("Unable to open file '%s'. File not found.", m_FileId.c_str());
        return;
    }
    try {
        OpenDecoder();
    } catch (const std::string& error) {
        // Damaged data must not end the program: the stream keeps its source silently
        // until it is stopped, like a file that went missing.
        LOG_ERROR("Unable to stream '%s'. %s", m_FileId.c_str(), error.c_str());
        if (m_DecoderOpen)
            ov_clear(&m_Decoder);
        m_DecoderOpen = false;
        m_Info = nullptr;
        m_Comment = nullptr;
        m_DataStream.reset();
        return;
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Unable to open file '%s'. %s", m_FileId.c_str(), e.getDescription().c_str());
        m_DataStream.reset();
        return;
    }
    // Drops any older error, so that the check below judges alGenBuffers alone.
    alGetError();
    alGenBuffers(BUFFER_COUNT, m_Buffers.data());
    m_BuffersMade = !cl_Sound::CheckForError("");
    cl_Sound::CheckForError("");
    if (m_BuffersMade && InitStream())
        LOG_INFO("Playing ogg stream %s", m_FileId.c_str());
    else
        LOG_ERROR("Couldn't Init stream %s", m_FileId.c_str());
}

bool cl_StreamedPlaybackObject::InitStream()
{
    if (m_Initialised) {
        LOG_WARNING("Tried to init a stream that already is playing.");
        return false;
    }
    if (!m_DecoderOpen || !m_BuffersMade || m_Source == 0)
        return false;
    m_Initialised = true;
    // A short file may run out before all buffers are filled. If only the first two reads give
    // data, just these two are queued.
    int filled = 0;
    while (filled < BUFFER_COUNT && StreamToBuffer(m_Buffers[filled]))
        ++filled;
    if (filled > 0) {
        alSourceQueueBuffers(m_Source, filled, m_Buffers.data());
        cl_Sound::CheckForError("");
    }
    // Repeating is done by OggRead through m_Looping. OpenAL counts no buffer of a looping source
    // as processed, so with the flag on, UpdateQueue would never get one back to refill.
    alSourcei(m_Source, AL_LOOPING, AL_FALSE);
    alSourcePlay(m_Source);
    return true;
}

bool cl_StreamedPlaybackObject::StreamToBuffer(ALuint buffer)
{
    if (!m_DecoderOpen || !m_Info)
        return false;
    m_Block.resize(BUFFER_BYTES);
    // End of data and read errors both come back as zero or less and are treated alike: the buffer
    // stays unfilled.
    int bytes = cl_SoundLoader::OggRead(&m_Decoder, m_Block.data(), BUFFER_BYTES, m_Looping);
    if (bytes <= 0)
        return false;
    alBufferData(buffer, m_Format, m_Block.data(), bytes, static_cast<ALsizei>(m_Info->rate));
    cl_Sound::CheckForError("");
    return true;
}

bool cl_StreamedPlaybackObject::UpdateQueue()
{
    ALint processed = 0, queued = 0;
    alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
    cl_Sound::CheckForError("");
    alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
    cl_Sound::CheckForError("");
    if (processed > BUFFER_COUNT)
        return false;
    bool active = true;
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_Source, 1, &buffer);
        cl_Sound::CheckForError("");
        // The last buffer handled decides the result, and with nothing processed it stays true.
        // Say A and B are queued and the data is used up: once A is played the result is false
        // with one buffer left, and once B is played it is false with none, which is when Update
        // ends the stream.
        active = StreamToBuffer(buffer);
        if (active) {
            alSourceQueueBuffers(m_Source, 1, &buffer);
            cl_Sound::CheckForError("");
        }
    }
    return active;
}

void cl_StreamedPlaybackObject::ClearQueue()
{
    StopAndUnqueueAll();
}

bool cl_StreamedPlaybackObject::HasStopped()
{
    if (m_Source == 0)
        return true;
    ALint state = 0;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    // A paused or not yet started source does not count as stopped, so Update does not restart it.
    return state == AL_STOPPED;
}

void cl_StreamedPlaybackObject::ReleaseChannel(bool)
{
    ReleaseChannel();
}

// The order matters: the queue is emptied before the buffers are deleted, and ov_clear runs while
// m_DataStream, whose address OggOpen was given, still holds the file. The base call comes last
// because the steps above need m_Source. Each step checks its own flag, so a repeated call does no
// harm.
void cl_StreamedPlaybackObject::ReleaseChannel()
{
    if (m_Source != 0) {
        ClearQueue();
        // The buffers may only go once nothing holds them, so unbind before deleting.
        alSourcei(m_Source, AL_BUFFER, 0);
    }
    if (m_BuffersMade) {
        alDeleteBuffers(BUFFER_COUNT, m_Buffers.data());
        cl_Sound::CheckForError("");
        m_BuffersMade = false;
    }
    m_Initialised = false;
    if (m_DecoderOpen) {
        ov_clear(&m_Decoder);
        m_DecoderOpen = false;
    }
    m_Info = nullptr;
    m_Comment = nullptr;
    m_DataStream.reset();
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<char>().swap(m_Block);
    cl_PlaybackObject::ReleaseChannel(true);
}

void cl_StreamedPlaybackObject::Stop()
{
    if (m_Source == 0)
        return;
    ReleaseChannel();
    PlaybackFinished(PLAYBACK_STOPPED);
}

void cl_StreamedPlaybackObject::SetLooping(bool looping)
{
    // Takes effect at the next decoded block; buffers already queued are played as they are.
    m_Looping = looping;
    if (m_Source != 0)
        alSourcei(m_Source, AL_LOOPING, AL_FALSE);
}

void cl_StreamedPlaybackObject::Update(float dt)
{
    // The gain follows the channel volume every frame: music fades and ducking act through it.
    m_VolumeDirty = true;
    cl_PlaybackObject::Update(dt);
    if (!m_Initialised || m_Source == 0)
        return;
    if (UpdateQueue()) {
        if (HasStopped())
            alSourcePlay(m_Source);  // starved: refilled now, so start again
        return;
    }
    ALint queued = 0;
    alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
    cl_Sound::CheckForError("");
    if (queued > 0) {
        // The last buffers are still to be played; a source that starved just before
        // the end of the data gets them played too.
        if (HasStopped())
            alSourcePlay(m_Source);
        return;
    }
    alSourceStop(m_Source);
    ReleaseChannel();
    LOG_INFO("Plaback of stream '%s' finished", m_FileId.c_str());
    // Comes after the release and as the last statement, so no member is touched once the callback
    // has run.
    PlaybackFinished(PLAYBACK_FINISHED);
}
