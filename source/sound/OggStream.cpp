/*
 * Lets libvorbisfile read Ogg data from two kinds of source through read, seek, tell and close
 * callbacks. The OgreALOggStream functions work on a pointer to an Ogre::DataStreamPtr, the Vorbis
 * functions on a memory block that carries its own read position. Neither set owns its data, so
 * closing frees nothing. A last function turns libvorbisfile error codes into text.
 */
#include "sound/OggStream.h"
#include <cstdio>
#include <cstring>
#include <OgreDataStream.h>

// The result counts bytes, which equals the number of items only for a size of 1. A missing stream
// reads as the end of the data.
size_t OgreALOggStreamRead(void* destination, size_t size, size_t count, void* dataSource)
{
    Ogre::DataStreamPtr& stream = *static_cast<Ogre::DataStreamPtr*>(dataSource);
    if (!stream || size == 0 || count == 0)
        return 0;
    return stream->read(destination, size * count);
}

int OgreALOggStreamSeek(void* dataSource, ogg_int64_t offset, int whence)
{
    Ogre::DataStreamPtr& stream = *static_cast<Ogre::DataStreamPtr*>(dataSource);
    if (!stream)
        return 0;
    // OGRE's streams do not check their bounds, so every target is clamped to the data.
    const ogg_int64_t size = static_cast<ogg_int64_t>(stream->size());
    ogg_int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<ogg_int64_t>(stream->tell()) + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return 0;
    }
    // In a stream of 1000 bytes, SEEK_END with offset 10 lands on 1000, and SEEK_SET with -5 on 0.
    // The signed type is needed for negative targets to compare correctly.
    target = std::max<ogg_int64_t>(0, std::min(target, size));
    stream->seek(static_cast<size_t>(target));
    return 0;
}

long OgreALOggStreamTell(void* dataSource)
{
    Ogre::DataStreamPtr& stream = *static_cast<Ogre::DataStreamPtr*>(dataSource);
    return stream ? static_cast<long>(stream->tell()) : 0;
}

int OgreALOggStreamClose(void*)
{
    // The holder of the DataStreamPtr releases the stream.
    return 0;
}

size_t VorbisRead(void* destination, size_t size, size_t count, void* dataSource)
{
    st_VorbisMemoryBlock* block = static_cast<st_VorbisMemoryBlock*>(dataSource);
    size_t wanted = size * count;
    // Cannot wrap below zero as long as position stays within size; VorbisRead advances by at most
    // what is left, and VorbisSeek clamps its target.
    size_t left = block->size - block->position;
    // Near the end the read is short, and at the end it returns 0, which libvorbisfile takes as
    // the end of the data.
    size_t n = std::min(wanted, left);
    if (n > 0)
        std::memcpy(destination, block->data + block->position, n);
    block->position += n;
    return n;
}

int VorbisSeek(void* dataSource, ogg_int64_t offset, int whence)
{
    st_VorbisMemoryBlock* block = static_cast<st_VorbisMemoryBlock*>(dataSource);
    const ogg_int64_t size = static_cast<ogg_int64_t>(block->size);
    ogg_int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<ogg_int64_t>(block->position) + offset; break;
    case SEEK_END: target = size + offset; break;
    default:
        std::printf("*** ERROR *** Unknown seek command in VorbisSeek\n");
        return 0;
    }
    // Position equal to size is allowed and means that the next read returns 0.
    block->position = static_cast<size_t>(std::max<ogg_int64_t>(0, std::min(target, size)));
    return 0;
}

long VorbisTell(void* dataSource)
{
    return static_cast<long>(static_cast<st_VorbisMemoryBlock*>(dataSource)->position);
}

// The block stays with whoever passed it in, so there is nothing to release.
int VorbisClose(void*)
{
    return 1;
}

// Covers the codes with which opening a stream can fail; other values get the general text.
std::string GetOggErrorString(int code)
{
    switch (code) {
    case OV_EREAD: return "Read from media.";
    case OV_EFAULT: return "Internal logic fault (bug or heap/stack corruption.";
    case OV_ENOTVORBIS: return "Not Vorbis data.";
    case OV_EBADHEADER: return "Invalid Vorbis header.";
    case OV_EVERSION: return "Vorbis version mismatch.";
    default: return "Unknown Ogg error.";
    }
}
