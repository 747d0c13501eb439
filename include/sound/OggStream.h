#pragma once
#include <cstddef>
#include <string>
#include <vorbis/vorbisfile.h>

// vorbisfile callbacks over an OGRE data stream; the data source points at an Ogre::DataStreamPtr.
size_t OgreALOggStreamRead(void* destination, size_t size, size_t count, void* dataSource);
int OgreALOggStreamSeek(void* dataSource, ogg_int64_t offset, int whence);
long OgreALOggStreamTell(void* dataSource);
int OgreALOggStreamClose(void* dataSource);

// The same four callbacks over a block in memory.
struct st_VorbisMemoryBlock {
    const char* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};
size_t VorbisRead(void* destination, size_t size, size_t count, void* dataSource);
int VorbisSeek(void* dataSource, ogg_int64_t offset, int whence);
long VorbisTell(void* dataSource);
int VorbisClose(void* dataSource);

// Text for a vorbisfile error code.
std::string GetOggErrorString(int code);
