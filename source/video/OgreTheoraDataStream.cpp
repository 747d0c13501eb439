#include "video/OgreTheoraDataStream.h"

#include "common/Logger.h"

OgreTheoraDataStream::OgreTheoraDataStream(const std::string& filename, const std::string& group)
    : m_Filename(filename)
{
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    if (!groups) {
        LOG_ERROR("cannot open the movie \"%s\": no resource system", filename.c_str());
        return;
    }
    try {
        if (groups->resourceGroupExists(group) && groups->resourceExists(group, filename)) {
            m_Stream = groups->openResource(filename, group, nullptr, false);
        } else {
            // Not in the given group: look through the others.
            const std::string& found = groups->findGroupContainingResource(filename);
            m_Stream = groups->openResource(filename, found, nullptr, false);
        }
    } catch (const Ogre::Exception& e) {
        m_Stream.reset();
    }
    if (!m_Stream) {
        LOG_ERROR("cannot open the movie \"%s\": not found in any resource group", filename.c_str());
        return;
    }
    // The worker thread reads this stream while the main thread goes on loading
    // resources. Streams of plain files are independent of each other; those of
    // archives share their archive's handle, so such a movie is read into memory.
    if (!dynamic_cast<Ogre::FileStreamDataStream*>(m_Stream.get()) &&
        !dynamic_cast<Ogre::FileHandleDataStream*>(m_Stream.get()) &&
        !dynamic_cast<Ogre::MemoryDataStream*>(m_Stream.get())) {
        Ogre::DataStreamPtr copy(OGRE_NEW Ogre::MemoryDataStream(m_Stream));
        m_Stream->close();
        m_Stream = copy;
    }
}

OgreTheoraDataStream::~OgreTheoraDataStream()
{
    if (m_Stream)
        m_Stream->close();
    m_Stream.reset();
}

int OgreTheoraDataStream::read(void* output, int nBytes)
{
    if (!m_Stream || nBytes <= 0)
        return 0;
    return static_cast<int>(m_Stream->read(output, static_cast<size_t>(nBytes)));
}

void OgreTheoraDataStream::seek(unsigned long byteIndex)
{
    if (m_Stream)
        m_Stream->seek(std::min(static_cast<size_t>(byteIndex), m_Stream->size()));
}

unsigned long OgreTheoraDataStream::size()
{
    return m_Stream ? static_cast<unsigned long>(m_Stream->size()) : 0;
}

unsigned long OgreTheoraDataStream::tell()
{
    return m_Stream ? static_cast<unsigned long>(m_Stream->tell()) : 0;
}
