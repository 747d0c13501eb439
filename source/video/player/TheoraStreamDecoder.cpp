/*
 * Demultiplexes an Ogg movie and decodes its first Theora stream into pictures and its first
 * Vorbis stream into sound. Bytes go from the data source into the sync state, come out as pages,
 * are sorted by serial number into the two stream states, and leave those as packets for the
 * codecs. open() must succeed before frames are decoded; scanDuration() moves the source, so
 * reset() has to run between it and decodeFrame(). Broken sound costs the movie its audio, while
 * broken video headers make open() fail. Lesser problems are collected as text for the caller to
 * fetch with takeProblems().
 */
#include "video/player/TheoraStreamDecoder.h"

#include <cstring>

#include "video/player/TheoraAudioInterface.h"
#include "video/player/TheoraDataSource.h"
#include "video/player/TheoraYuvConverter.h"

namespace {
const int CHUNK_SIZE = 4096;
// Headers sit at the start of a movie; a file without them this far in is no movie.
const unsigned long HEADER_SEARCH_LIMIT = 4ul << 20;
// How far back from the end the length is looked for.
const unsigned long DURATION_SEARCH_LIMIT = 16ul << 20;
} // namespace

TheoraStreamDecoder::TheoraStreamDecoder(TheoraDataSource* source) : m_Source(source)
{
    ogg_sync_init(&m_Sync);
    th_info_init(&m_TheoraInfo);
    th_comment_init(&m_TheoraComment);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
}

// The Vorbis block and synthesis state are cleared before the vorbis_info they were built on. Each
// conditional part has its own flag or pointer, so an object whose open() stopped halfway is
// released correctly too.
TheoraStreamDecoder::~TheoraStreamDecoder()
{
    if (m_VorbisDecoding) {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisDsp);
    }
    vorbis_comment_clear(&m_VorbisComment);
    vorbis_info_clear(&m_VorbisInfo);
    if (m_VorbisStreamInit)
        ogg_stream_clear(&m_VorbisStream);
    if (m_Decoder)
        th_decode_free(m_Decoder);
    if (m_Setup)
        th_setup_free(m_Setup);
    th_comment_clear(&m_TheoraComment);
    th_info_clear(&m_TheoraInfo);
    if (m_HasTheora)
        ogg_stream_clear(&m_TheoraStream);
    ogg_sync_clear(&m_Sync);
}

// Moves up to one chunk from the source into the sync buffer. A read that yields nothing sets
// m_EndOfFile, and later calls return false without touching the source until open() or reset()
// clears the flag.
bool TheoraStreamDecoder::readChunk()
{
    if (m_EndOfFile)
        return false;
    char* buffer = ogg_sync_buffer(&m_Sync, CHUNK_SIZE);
    int count = buffer ? m_Source->read(buffer, CHUNK_SIZE) : 0;
    if (count <= 0) {
        m_EndOfFile = true;
        return false;
    }
    // The count is capped because libogg must not be told of more bytes than the buffer was
    // requested for.
    ogg_sync_wrote(&m_Sync, std::min(count, CHUNK_SIZE));
    return true;
}

// Queues a page on the stream with the same serial number. Pages of other streams, or of a Vorbis
// stream that has been dropped, match neither test and are discarded.
void TheoraStreamDecoder::feedPage(ogg_page& page)
{
    const int serial = ogg_page_serialno(&page);
    if (m_HasTheora && serial == m_TheoraStream.serialno)
        ogg_stream_pagein(&m_TheoraStream, &page);
    else if (m_HasVorbis && serial == m_VorbisStream.serialno)
        ogg_stream_pagein(&m_VorbisStream, &page);
}

void TheoraStreamDecoder::problem(const std::string& message)
{
    m_Problems.push_back(message);
}

std::vector<std::string> TheoraStreamDecoder::takeProblems()
{
    std::vector<std::string> problems;
    problems.swap(m_Problems);
    return problems;
}

// Turns sound off for the rest of this object's life. m_VorbisStreamInit stays set on purpose: the
// stream state still holds memory that the destructor must clear, and open() uses the flag to
// avoid adopting another Vorbis stream.
void TheoraStreamDecoder::dropAudio(const std::string& reason)
{
    problem(reason + "; the movie plays without sound");
    if (m_VorbisDecoding) {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisDsp);
        m_VorbisDecoding = false;
    }
    m_HasVorbis = false;
}

// Reads pages until the three Theora headers, and the three Vorbis headers if there is such a
// stream, have been parsed. It then validates the video format and creates the decoders. On
// failure it fills error and returns false, and whatever was set up so far is left to the
// destructor.
bool TheoraStreamDecoder::open(std::string& error)
{
    m_Source->seek(0);
    m_EndOfFile = false;
    int theoraHeaders = 0;
    int vorbisHeaders = 0;
    bool headersDone = false;
    std::string rejectedTheora;
    ogg_page page;
    ogg_packet op;

    while (!headersDone) {
        int r = ogg_sync_pageout(&m_Sync, &page);
        if (r < 0)
            continue; // skipped bytes that were no page
        if (r == 0) {
            // No complete page is buffered, so more bytes are needed. The search ends at the end
            // of the source or once it has read past the limit, and the checks after the loop
            // decide what that means.
            if (m_Source->tell() > HEADER_SEARCH_LIMIT || !readChunk())
                break;
            continue;
        }
        if (ogg_page_bos(&page)) {
            // A new logical stream: keep the first Theora and the first Vorbis one.
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&page));
            ogg_stream_pagein(&test, &page);
            // The first packet of a new stream identifies its codec, so it is offered to Theora
            // first and then to Vorbis.
            if (ogg_stream_packetout(&test, &op) == 1) {
                if (!m_HasTheora) {
                    int h = th_decode_headerin(&m_TheoraInfo, &m_TheoraComment, &m_Setup, &op);
                    if (h > 0) {
                        // The plain copy hands the buffers inside test over to the member. The
                        // continue below must skip ogg_stream_clear(), which would free memory the
                        // member now uses.
                        std::memcpy(&m_TheoraStream, &test, sizeof(test));
                        m_HasTheora = true;
                        theoraHeaders = 1;
                        continue;
                    }
                    // Remembers why a stream that does call itself Theora was refused, for a
                    // better message than "no Theora video stream". The length test keeps the read
                    // of byte 41 inside the packet. If that byte is 0x08, (0x08 >> 3) & 3 gives 1,
                    // which is TH_PF_RSVD.
                    if (h != TH_ENOTFORMAT && op.bytes >= 42 && op.packet[0] == 0x80 &&
                        std::memcmp(op.packet + 1, "theora", 6) == 0 && rejectedTheora.empty()) {
                        // The decoder refuses the reserved pixel format (bits 4..3 of byte 41).
                        rejectedTheora = ((op.packet[41] >> 3) & 3) == TH_PF_RSVD
                                             ? "unsupported pixel format (reserved value)"
                                             : "damaged Theora identification header";
                    }
                }
                if (!m_VorbisStreamInit && vorbis_synthesis_idheader(&op) == 1 &&
                    vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &op) == 0) {
                    std::memcpy(&m_VorbisStream, &test, sizeof(test));
                    m_VorbisStreamInit = true;
                    m_HasVorbis = true;
                    vorbisHeaders = 1;
                    continue;
                }
            }
            ogg_stream_clear(&test);
            continue;
        }
        // Ogg places the opening pages of all streams before any other page, so once a later page
        // arrives no Theora stream can still turn up.
        if (!m_HasTheora) {
            error = rejectedTheora.empty() ? "no Theora video stream" : rejectedTheora;
            return false;
        }
        feedPage(page);
        // One page may hold several headers, and one header may span several pages. A result of 0
        // means the packet is not complete yet and the outer loop must fetch another page.
        // Stopping at three leaves the video packets that follow in the queue.
        while (theoraHeaders < 3) {
            int p = ogg_stream_packetout(&m_TheoraStream, &op);
            if (p == 0)
                break;
            int h = p < 0 ? -1 : th_decode_headerin(&m_TheoraInfo, &m_TheoraComment, &m_Setup, &op);
            if (h < 0) {
                error = "damaged Theora header";
                return false;
            }
            // Zero from th_decode_headerin() means a video data packet arrived while headers were
            // still outstanding.
            if (h == 0) {
                error = "Theora headers incomplete";
                return false;
            }
            ++theoraHeaders;
        }
        while (m_HasVorbis && vorbisHeaders < 3) {
            int p = ogg_stream_packetout(&m_VorbisStream, &op);
            if (p == 0)
                break;
            if (p < 0 || vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &op) != 0) {
                dropAudio("damaged Vorbis header");
                break;
            }
            ++vorbisHeaders;
        }
        // Both counts must be complete, since the headers of the two streams can be interleaved.
        // After dropAudio() the Vorbis count no longer matters.
        headersDone = theoraHeaders == 3 && (!m_HasVorbis || vorbisHeaders == 3);
    }

    if (!m_HasTheora) {
        error = m_Source->size() == 0         ? "empty or unreadable file"
                : !rejectedTheora.empty() ? rejectedTheora
                                          : "no Theora video stream";
        return false;
    }
    if (theoraHeaders < 3) {
        error = "the file ends inside the Theora headers";
        return false;
    }
    if (m_HasVorbis && vorbisHeaders < 3)
        dropAudio("the file ends inside the Vorbis headers");

    const th_info& ti = m_TheoraInfo;
    if (ti.pixel_fmt != TH_PF_420 && ti.pixel_fmt != TH_PF_422 && ti.pixel_fmt != TH_PF_444) {
        error = "unsupported pixel format " + std::to_string(static_cast<int>(ti.pixel_fmt));
        return false;
    }
    if (ti.fps_numerator == 0 || ti.fps_denominator == 0) {
        error = "the video has no frame rate";
        return false;
    }
    // The visible picture must be non-empty and lie inside the coded frame, whose sides are
    // limited to MAX_PICTURE_SIDE. The converter later reads the planes at these offsets.
    if (ti.pic_width == 0 || ti.pic_height == 0 || ti.frame_width > static_cast<unsigned>(MAX_PICTURE_SIDE) ||
        ti.frame_height > static_cast<unsigned>(MAX_PICTURE_SIDE) || ti.pic_x + ti.pic_width > ti.frame_width ||
        ti.pic_y + ti.pic_height > ti.frame_height) {
        error = "unsupported picture size " + std::to_string(ti.pic_width) + "x" + std::to_string(ti.pic_height);
        return false;
    }
    // m_Setup is kept after this call because reset() creates a fresh decoder from it.
    m_Decoder = th_decode_alloc(&m_TheoraInfo, m_Setup);
    if (!m_Decoder) {
        error = "the Theora decoder refused the stream";
        return false;
    }
    m_Width = static_cast<int>(ti.pic_width);
    m_Height = static_cast<int>(ti.pic_height);
    m_PixelFormat = ti.pixel_fmt;
    // The rate is a fraction in the stream: 30000 / 1001 gives about 29.97. Both parts were
    // checked for zero above.
    m_FPS = static_cast<double>(ti.fps_numerator) / ti.fps_denominator;

    // Sound that cannot be set up is dropped rather than failing open(), as the video is already
    // usable here.
    if (m_HasVorbis) {
        if (m_VorbisInfo.channels <= 0 || m_VorbisInfo.rate <= 0 ||
            vorbis_synthesis_init(&m_VorbisDsp, &m_VorbisInfo) != 0) {
            dropAudio("unusable Vorbis stream");
        } else {
            vorbis_block_init(&m_VorbisDsp, &m_VorbisBlock);
            m_VorbisDecoding = true;
        }
    }
    return true;
}

// Returns the length in seconds, or -1 if it cannot be found. It parses with a sync state of its
// own, so m_Sync keeps its contents, but the read position of m_Source is not restored.
double TheoraStreamDecoder::scanDuration()
{
    const unsigned long size = m_Source->size();
    if (!m_Decoder || size == 0)
        return -1.0;
    // Look for the last video page with a granule position, from the end back.
    unsigned long window = 64 * 1024;
    // The window grows fourfold per pass: 64 KB, 256 KB, 1 MB, 4 MB and finally 16 MB. It stops
    // earlier when a granule position is found or the window already covers the whole file.
    for (;;) {
        const unsigned long start = size > window ? size - window : 0;
        m_Source->seek(start);
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        ogg_int64_t last = -1;
        unsigned long remaining = size - start;
        while (remaining > 0) {
            char* buffer = ogg_sync_buffer(&sync, CHUNK_SIZE);
            int count = buffer ? m_Source->read(buffer, static_cast<int>(std::min<unsigned long>(CHUNK_SIZE, remaining)))
                               : 0;
            if (count <= 0)
                break;
            ogg_sync_wrote(&sync, count);
            remaining -= static_cast<unsigned long>(count);
            ogg_page page;
            int r;
            // A window usually begins in the middle of a page. Negative results are libogg
            // skipping to the next page boundary, so the loop ends only at 0. A granule position
            // of -1 marks a page on which no packet finishes.
            while ((r = ogg_sync_pageout(&sync, &page)) != 0) {
                if (r > 0 && ogg_page_serialno(&page) == m_TheoraStream.serialno && ogg_page_granulepos(&page) >= 0)
                    last = ogg_page_granulepos(&page);
            }
        }
        ogg_sync_clear(&sync);
        if (last >= 0) {
            // th_granule_time() gives the end time of that frame, so the last one found yields the
            // length of the movie.
            double end = th_granule_time(m_Decoder, last);
            return end >= 0.0 ? end : -1.0;
        }
        if (start == 0 || window >= DURATION_SEARCH_LIMIT)
            return -1.0;
        window *= 4;
    }
}

// Goes back to the first frame without parsing the headers again. Buffered bytes and queued
// packets are thrown away, since they belong to the old position.
void TheoraStreamDecoder::reset()
{
    m_Source->seek(0);
    ogg_sync_reset(&m_Sync);
    ogg_stream_reset(&m_TheoraStream);
    if (m_VorbisStreamInit)
        ogg_stream_reset(&m_VorbisStream);
    // Reading restarts at byte 0, so the three header packets of each stream come by again and
    // must not reach the frame decoders.
    m_TheoraHeadersToSkip = 3;
    m_VorbisHeadersToSkip = 3;
    if (m_Decoder) {
        th_decode_free(m_Decoder);
        m_Decoder = th_decode_alloc(&m_TheoraInfo, m_Setup);
    }
    if (m_VorbisDecoding)
        vorbis_synthesis_restart(&m_VorbisDsp);
    // The number is incremented before use, so the first picture after a reset becomes frame 0.
    m_LastFrame = -1;
    m_EndOfFile = false;
    m_BadPackets = 0;
}

// Decodes the queued sound packets and passes the samples to audio. Without a receiver the packets
// are still taken out and discarded, otherwise they would pile up in the stream state for the
// whole movie.
void TheoraStreamDecoder::drainAudio(TheoraAudioInterface* audio)
{
    if (!m_HasVorbis)
        return;
    ogg_packet op;
    for (;;) {
        int p = ogg_stream_packetout(&m_VorbisStream, &op);
        if (p == 0)
            break;
        if (p < 0)
            continue;
        if (m_VorbisHeadersToSkip > 0) {
            --m_VorbisHeadersToSkip;
            continue;
        }
        if (!m_VorbisDecoding || !audio)
            continue;
        if (vorbis_synthesis(&m_VorbisBlock, &op) == 0) {
            vorbis_synthesis_blockin(&m_VorbisDsp, &m_VorbisBlock);
        } else if (++m_BadPackets == 1) {
            problem("damaged sound packet skipped");
        }
        float** pcm = nullptr;
        int count;
        while ((count = vorbis_synthesis_pcmout(&m_VorbisDsp, &pcm)) > 0) {
            audio->insertData(pcm, count);
            // Marks the samples as consumed. Without it vorbis_synthesis_pcmout() would offer the
            // same ones forever; it comes after insertData() because pcm points into the decoder's
            // own buffers.
            vorbis_synthesis_read(&m_VorbisDsp, count);
        }
    }
}

// Decodes up to the next new picture, writes it to dst and sets frameNumber. Sound met on the way
// goes to audio. False means no decoder, the end of the movie or a cancel, so the caller must
// check its own cancel flag to tell these apart.
bool TheoraStreamDecoder::decodeFrame(uint32_t* dst, int dstStride, long& frameNumber, TheoraAudioInterface* audio,
                                      const std::atomic<bool>& cancel)
{
    if (!m_Decoder)
        return false;
    // These are the shifts from luma to chroma coordinates: 4:2:0 halves columns and rows, 4:2:2
    // halves columns only, and 4:4:4 halves neither.
    const int xdec = m_PixelFormat == TH_PF_444 ? 0 : 1;
    const int ydec = m_PixelFormat == TH_PF_420 ? 1 : 0;
    ogg_packet op;
    ogg_page page;
    while (!cancel.load(std::memory_order_relaxed)) {
        // Runs on every turn, so sound is delivered as soon as its page has been read, even while
        // the video packet is still incomplete.
        drainAudio(audio);
        int p = ogg_stream_packetout(&m_TheoraStream, &op);
        if (p > 0) {
            if (m_TheoraHeadersToSkip > 0) {
                --m_TheoraHeadersToSkip;
                continue;
            }
            // Frames are counted rather than taken from granule positions, so
            // a damaged granule cannot push a picture out of reach.
            int r = th_decode_packetin(m_Decoder, &op, nullptr);
            // A repeated frame takes up a number but produces no picture. If frame 7 is followed
            // by one, the next picture returned is number 9 and frame 7 is shown for two periods.
            if (r == TH_DUPFRAME) {
                ++m_LastFrame; // the previous picture stays on screen
                continue;
            }
            th_ycbcr_buffer ycbcr;
            if (r != 0 || th_decode_ycbcr_out(m_Decoder, ycbcr) != 0) {
                if (++m_BadPackets == 1)
                    problem("damaged video packet skipped");
                continue;
            }
            ConvertYCbCrToXRGB(ycbcr, xdec, ydec, static_cast<int>(m_TheoraInfo.pic_x),
                               static_cast<int>(m_TheoraInfo.pic_y), m_Width, m_Height, dst, dstStride);
            frameNumber = ++m_LastFrame;
            return true;
        }
        if (p < 0) {
            if (++m_BadPackets == 1)
                problem("video data missing or damaged");
            continue;
        }
        // Pages already buffered are used up before more is read, which keeps the sync buffer
        // small.
        int r = ogg_sync_pageout(&m_Sync, &page);
        if (r > 0) {
            feedPage(page);
            continue;
        }
        if (r < 0)
            continue;
        if (!readChunk()) {
            drainAudio(audio);
            return false;
        }
    }
    return false;
}
