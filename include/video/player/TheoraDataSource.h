#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Where a clip reads its Ogg bytes from. The clip owns its source and reads it
// from the manager's worker thread only (and from the caller's thread while the
// clip is being created).
class TheoraDataSource {
public:
    virtual ~TheoraDataSource() = default;
    // Copies up to nBytes into output; returns the count read, 0 at the end.
    virtual int read(void* output, int nBytes) = 0;
    virtual std::string repr() = 0;
    virtual void seek(unsigned long byteIndex) = 0;
    virtual unsigned long size() = 0;
    virtual unsigned long tell() = 0;
};

// A plain file; a missing file logs an error and reads as empty.
class TheoraFileDataSource : public TheoraDataSource {
public:
    explicit TheoraFileDataSource(const std::string& filename);
    ~TheoraFileDataSource() override;

    int read(void* output, int nBytes) override;
    std::string repr() override { return m_Filename; }
    void seek(unsigned long byteIndex) override;
    unsigned long size() override { return m_Size; }
    unsigned long tell() override;

    bool isOpen() const { return m_File != nullptr; }

private:
    std::string m_Filename;
    std::FILE* m_File = nullptr;
    unsigned long m_Size = 0;
};

// A copy of bytes held in memory (tests, fuzzing, movies built at run time).
class TheoraMemoryDataSource : public TheoraDataSource {
public:
    TheoraMemoryDataSource(const void* data, size_t size, const std::string& name = "memory");
    explicit TheoraMemoryDataSource(std::vector<unsigned char> data, const std::string& name = "memory");

    int read(void* output, int nBytes) override;
    std::string repr() override { return m_Name; }
    void seek(unsigned long byteIndex) override;
    unsigned long size() override { return static_cast<unsigned long>(m_Data.size()); }
    unsigned long tell() override { return static_cast<unsigned long>(m_Position); }

private:
    std::vector<unsigned char> m_Data;
    std::string m_Name;
    size_t m_Position = 0;
};
