#pragma once
#include <string>
#include <OgreDataStream.h>
#include <OgreResourceGroupManager.h>

#include "video/player/TheoraDataSource.h"

// A movie read through OGRE's resource system, so movies are found in the
// resource groups like every other file. A movie that cannot be found logs an
// error and reads as empty (the manager then refuses the clip).
class OgreTheoraDataStream : public TheoraDataSource {
public:
    OgreTheoraDataStream(const std::string& filename,
                         const std::string& group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    ~OgreTheoraDataStream() override;

    int read(void* output, int nBytes) override;
    std::string repr() override { return m_Filename; }
    void seek(unsigned long byteIndex) override;
    unsigned long size() override;
    unsigned long tell() override;

    bool isOpen() const { return static_cast<bool>(m_Stream); }

private:
    std::string m_Filename;
    Ogre::DataStreamPtr m_Stream;
};
