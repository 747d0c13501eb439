/*
 * Supplies movie bytes to the decoder from an open file or from a block of memory, behind the same
 * read, seek and tell calls. Reads may return fewer bytes than asked, and zero covers both the end
 * of the data and an unusable source. Seeks past the end are clamped to the end.
 */
#include "video/player/TheoraDataSource.h"

#include <cstring>

#include "common/Logger.h"

TheoraFileDataSource::TheoraFileDataSource(const std::string& filename) : m_Filename(filename)
{
    m_File = std::fopen(filename.c_str(), "rb");
    // A failed open leaves the object usable: read() and tell() then return 0 and seek() does
    // nothing.
    if (!m_File) {
        LOG_ERROR("cannot open the movie file \"%s\"", filename.c_str());
        return;
    }
    if (std::fseek(m_File, 0, SEEK_END) == 0) {
        long end = std::ftell(m_File);
        m_Size = end > 0 ? static_cast<unsigned long>(end) : 0;
    }
    std::fseek(m_File, 0, SEEK_SET);
}

TheoraFileDataSource::~TheoraFileDataSource()
{
    if (m_File)
        std::fclose(m_File);
}

int TheoraFileDataSource::read(void* output, int nBytes)
{
    if (!m_File || nBytes <= 0)
        return 0;
    return static_cast<int>(std::fread(output, 1, static_cast<size_t>(nBytes), m_File));
}

void TheoraFileDataSource::seek(unsigned long byteIndex)
{
    if (m_File)
        std::fseek(m_File, static_cast<long>(std::min(byteIndex, m_Size)), SEEK_SET);
}

unsigned long TheoraFileDataSource::tell()
{
    if (!m_File)
        return 0;
    long position = std::ftell(m_File);
    return position > 0 ? static_cast<unsigned long>(position) : 0;
}

TheoraMemoryDataSource::TheoraMemoryDataSource(const void* data, size_t size, const std::string& name)
    : m_Name(name)
{
    if (data && size > 0) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        m_Data.assign(bytes, bytes + size);
    }
}

// Takes the vector by value and moves it in, so a caller that passes a temporary avoids a second
// copy of the movie.
TheoraMemoryDataSource::TheoraMemoryDataSource(std::vector<unsigned char> data, const std::string& name)
    : m_Data(std::move(data)), m_Name(name)
{
}

int TheoraMemoryDataSource::read(void* output, int nBytes)
{
    if (nBytes <= 0 || m_Position >= m_Data.size())
        return 0;
    // With 1000 bytes stored and the position at 900, a request for 4096 copies 100. The
    // subtraction cannot wrap, because the check above has returned for a position at or past the
    // end.
    size_t count = std::min(static_cast<size_t>(nBytes), m_Data.size() - m_Position);
    std::memcpy(output, m_Data.data() + m_Position, count);
    m_Position += count;
    return static_cast<int>(count);
}

void TheoraMemoryDataSource::seek(unsigned long byteIndex)
{
    m_Position = std::min(static_cast<size_t>(byteIndex), m_Data.size());
}
