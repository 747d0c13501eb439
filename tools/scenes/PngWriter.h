// Writes 8-bit RGB or RGBA pictures as PNG files (zlib at a fixed level, so the same pixels
// always give the same bytes).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <zlib.h>

namespace scenes {

// PNG stores its integers with the highest byte first; shifting gives that on any host. 1024
// becomes 0, 0, 4, 0.
inline void PutBigEndian(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// The length counts the data alone, while the checksum covers type and data but not the length.
// type must have at least four characters.
inline void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    // An offset rather than a pointer, as the inserts may move the buffer.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// pixels: rows top to bottom, channels (3 or 4) bytes per pixel.
inline bool WritePng(const std::string& path, int width, int height, int channels,
                     const std::vector<unsigned char>& pixels)
{
    // The signs are checked before the casts, since a negative int would turn into a huge size_t;
    // the product is formed in size_t so that large pictures don't overflow int.
    if ((channels != 3 && channels != 4) || width <= 0 || height <= 0 ||
        pixels.size() != size_t(width) * size_t(height) * size_t(channels)) {
        std::fprintf(stderr, "%s: bad picture size\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> raw;
    // Each row is preceded by one filter byte, hence the + 1.
    raw.reserve(size_t(height) * (size_t(width) * channels + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const unsigned char* row = pixels.data() + size_t(y) * width * channels;
        raw.insert(raw.end(), row, row + size_t(width) * channels);
    }
    // The worst-case size. compress2 reads it as the buffer's capacity and replaces it with the
    // real length, to which packed is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        std::fprintf(stderr, "%s: compression failed\n", path.c_str());
        return false;
    }
    packed.resize(packedSize);

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then the standard compression and filter
    // methods and no interlacing.
    header.insert(header.end(), {8, static_cast<unsigned char>(channels == 4 ? 6 : 2), 0, 0, 0});
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});

    // Opened after the compression, so a failure up to there leaves an existing file untouched.
    // Binary mode keeps the line-end bytes of the signature from being translated.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // Closed even after a short write; buffered data may also fail to reach the disk only here.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        std::fprintf(stderr, "Writing %s failed.\n", path.c_str());
    return written && closed;
}

}  // namespace scenes
