/*
 * Draws a test movie picture by picture and packs it, with an optional sine tone, into an Ogg byte
 * stream in memory. EncodeMovie builds the header pages, then encodes all pictures and after them
 * all sound, collecting each stream's data pages in a list of its own with their times. The lists
 * are merged by time behind the headers at the end. Once the streams are open, a failure sets a
 * flag and a message instead of returning, so success and failure share one cleanup.
 */
#include "MovieEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

namespace {

// A finished Ogg page held back for the merge; time is the end, in seconds, of the last packet
// completed so far in its stream.
struct st_Page {
    double time;
    std::vector<unsigned char> bytes;
};

void AppendPage(const ogg_page& page, double time, std::vector<st_Page>& pages)
{
    st_Page p;
    p.time = time;
    p.bytes.assign(page.header, page.header + page.header_len);
    p.bytes.insert(p.bytes.end(), page.body, page.body + page.body_len);
    pages.push_back(std::move(p));
}

void AppendRaw(const ogg_page& page, std::vector<unsigned char>& out)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void DefaultPixel(int frame, int x, int y, int width, unsigned char rgb[3])
{
    static const unsigned char bars[7][3] = {
        {192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
        {192, 0, 192},   {192, 0, 0},   {0, 0, 192},
    };
    // At width 64, x = 9 gives 63 / 64 = bar 0 and x = 10 gives 70 / 64 = bar 1. The limits guard
    // against a zero width and an index past the last bar.
    int bar = std::min(6, x * 7 / std::max(1, width));
    std::memcpy(rgb, bars[bar], 3);
    // The stripe moves two pixels a frame and wraps around: at width 64, frame 37 puts it at x =
    // 10, since 10 - 74 = -64 leaves no remainder.
    if (width > 0 && (x - frame * 2) % width == 0)
        rgb[0] = rgb[1] = rgb[2] = 255;
}

unsigned char Clamp255(double v)
{
    return static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, v))));
}

// Video-range BT.601, the matrix Theora decoders assume.
void RgbToYcbcr(const unsigned char rgb[3], double& y, double& cb, double& cr)
{
    // The luma weights sum to 0.8588, so white gives 235; the chroma weights cancel out, so grey
    // gives 128. Results stay fractional so that chroma can be averaged before rounding.
    double r = rgb[0], g = rgb[1], b = rgb[2];
    y = 16.0 + 0.2568 * r + 0.5041 * g + 0.0979 * b;
    cb = 128.0 - 0.1482 * r - 0.2910 * g + 0.4392 * b;
    cr = 128.0 + 0.4392 * r - 0.3678 * g - 0.0714 * b;
}

bool Fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

long MovieAudioSamples(const st_MovieParams& params)
{
    if (params.audioChannels <= 0 || params.fpsNumerator <= 0)
        return 0;
    // Widened before multiplying, as the product can pass 32 bits. Dividing last drops only the
    // final fraction: 30 frames at 30000/1001 and 44100 Hz give 44144.1, so 44144.
    return static_cast<long>(static_cast<long long>(params.frames) * params.audioRate * params.fpsDenominator /
                             params.fpsNumerator);
}

bool EncodeMovie(const st_MovieParams& params, std::vector<unsigned char>& out, std::string* error)
{
    // Filled again only after both streams are encoded, so out is empty whenever false is
    // returned.
    out.clear();
    if (params.width <= 0 || params.height <= 0 || params.frames <= 0 || params.fpsNumerator <= 0 ||
        params.fpsDenominator <= 0)
        return Fail(error, "invalid movie size, frame count or frame rate");

    th_info ti;
    th_info_init(&ti);
    // Theora codes whole 16-pixel blocks, so the frame is rounded up: 50 becomes 64, while 48
    // stays 48. The pic fields tell players which part to show.
    ti.frame_width = (params.width + 15) & ~15;
    ti.frame_height = (params.height + 15) & ~15;
    ti.pic_width = params.width;
    ti.pic_height = params.height;
    ti.pic_x = 0;
    ti.pic_y = 0;
    ti.fps_numerator = params.fpsNumerator;
    ti.fps_denominator = params.fpsDenominator;
    ti.aspect_numerator = 1;
    ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = params.pixelFormat == MOVIE_PF_444 ? TH_PF_444
                 : params.pixelFormat == MOVIE_PF_422 ? TH_PF_422
                                                     : TH_PF_420;
    ti.target_bitrate = 0;
    ti.quality = std::min(63, std::max(0, params.quality));
    // Six bits of the granule position count frames since the last key frame, which caps the key
    // frame distance at 64.
    ti.keyframe_granule_shift = 6;
    th_enc_ctx* enc = th_encode_alloc(&ti);
    th_info_clear(&ti);
    if (!enc)
        return Fail(error, "the Theora encoder refused the settings");

    const bool withAudio = params.audioChannels > 0;
    ogg_stream_state videoStream, audioStream;
    // The serial numbers must differ, as players use them to tell the streams' pages apart. The
    // audio stream is set up even for a silent movie, so the cleanup can clear both.
    ogg_stream_init(&videoStream, 0x52560001);
    ogg_stream_init(&audioStream, 0x52560002);

    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    // vd and vb hold nothing to clear until the Vorbis setup succeeds; this flag guards their
    // later use.
    bool vorbisReady = false;
    bool ok = true;
    std::string message;

    if (withAudio) {
        if (vorbis_encode_init_vbr(&vi, params.audioChannels, params.audioRate, 0.3f) != 0) {
            ok = false;
            message = "the Vorbis encoder refused the settings";
        } else {
            vorbis_analysis_init(&vd, &vi);
            vorbis_block_init(&vd, &vb);
            vorbisReady = true;
        }
    }

    th_comment tc;
    th_comment_init(&tc);
    ogg_packet op;
    ogg_page og;
    std::vector<unsigned char> headerPages;

    // Every stream's first page comes first, then the remaining headers.
    if (ok && th_encode_flushheader(enc, &tc, &op) <= 0) {
        ok = false;
        message = "the Theora encoder wrote no header";
    }
    if (ok) {
        // The first header must have a page to itself, so it is flushed at once; pageout could
        // wait for more data.
        ogg_stream_packetin(&videoStream, &op);
        while (ogg_stream_flush(&videoStream, &og) > 0)
            AppendRaw(og, headerPages);
    }
    if (ok && vorbisReady) {
        ogg_packet h1, h2, h3;
        vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
        ogg_stream_packetin(&audioStream, &h1);
        while (ogg_stream_flush(&audioStream, &og) > 0)
            AppendRaw(og, headerPages);
        ogg_stream_packetin(&audioStream, &h2);
        ogg_stream_packetin(&audioStream, &h3);
    }
    while (ok) {
        int r = th_encode_flushheader(enc, &tc, &op);
        if (r < 0) {
            ok = false;
            message = "the Theora encoder failed writing its headers";
        }
        if (r <= 0)
            break;
        ogg_stream_packetin(&videoStream, &op);
    }
    if (ok) {
        // Flushing ends the header pages here, so the first picture or sound packet starts on a
        // fresh page.
        while (ogg_stream_flush(&videoStream, &og) > 0)
            AppendRaw(og, headerPages);
        if (vorbisReady)
            while (ogg_stream_flush(&audioStream, &og) > 0)
                AppendRaw(og, headerPages);
    }

    std::vector<st_Page> videoPages, audioPages;

    // Pictures.
    if (ok) {
        // Plane sizes cover the padded frame. At 64x48, the chroma planes are 32x24 in 4:2:0,
        // 32x48 in 4:2:2 and 64x48 in 4:4:4.
        const int fw = (params.width + 15) & ~15, fh = (params.height + 15) & ~15;
        const int xdec = params.pixelFormat == MOVIE_PF_444 ? 0 : 1;
        const int ydec = params.pixelFormat == MOVIE_PF_420 ? 1 : 0;
        const int cw = fw >> xdec, ch = fh >> ydec;
        std::vector<unsigned char> yPlane(fw * fh), cbPlane(cw * ch), crPlane(cw * ch);
        std::vector<double> cbSum(cw * ch), crSum(cw * ch);
        std::vector<int> count(cw * ch);
        double lastTime = 0.0;
        for (int f = 0; f < params.frames && ok; ++f) {
            std::fill(cbSum.begin(), cbSum.end(), 0.0);
            std::fill(crSum.begin(), crSum.end(), 0.0);
            std::fill(count.begin(), count.end(), 0);
            for (int y = 0; y < fh; ++y) {
                for (int x = 0; x < fw; ++x) {
                    // Pixels outside the picture repeat its edge.
                    int px = std::min(x, params.width - 1), py = std::min(y, params.height - 1);
                    unsigned char rgb[3];
                    // When the frame is padded, the callback gets the same edge pixel several
                    // times per picture, so it must not count on one call per pixel.
                    if (params.pixel)
                        params.pixel(f, px, py, rgb);
                    else
                        DefaultPixel(f, px, py, params.width, rgb);
                    double yy, cb, cr;
                    RgbToYcbcr(rgb, yy, cb, cr);
                    yPlane[y * fw + x] = Clamp255(yy);
                    int ci = (y >> ydec) * cw + (x >> xdec);
                    cbSum[ci] += cb;
                    crSum[ci] += cr;
                    ++count[ci];
                }
            }
            // Each chroma sample averages 4, 2 or 1 pixels depending on the format. No count is 0,
            // because both frame sides are multiples of 16.
            for (int i = 0; i < cw * ch; ++i) {
                cbPlane[i] = Clamp255(cbSum[i] / count[i]);
                crPlane[i] = Clamp255(crSum[i] / count[i]);
            }
            th_ycbcr_buffer buffer;
            buffer[0] = {fw, fh, fw, yPlane.data()};
            buffer[1] = {cw, ch, cw, cbPlane.data()};
            buffer[2] = {cw, ch, cw, crPlane.data()};
            if (th_encode_ycbcr_in(enc, buffer) != 0) {
                ok = false;
                message = "the Theora encoder refused a picture";
                break;
            }
            // Lets the encoder mark the final picture's packet as the end of the stream.
            const int last = f == params.frames - 1 ? 1 : 0;
            while (th_encode_packetout(enc, last, &op) > 0)
                ogg_stream_packetin(&videoStream, &op);
            while (ogg_stream_pageout(&videoStream, &og) > 0) {
                // The position is -1 on a page where no packet ends; such a page keeps the
                // previous time and so stays in order.
                ogg_int64_t gp = ogg_page_granulepos(&og);
                if (gp >= 0)
                    lastTime = th_granule_time(enc, gp);
                AppendPage(og, lastTime, videoPages);
            }
        }
        while (ok && ogg_stream_flush(&videoStream, &og) > 0) {
            ogg_int64_t gp = ogg_page_granulepos(&og);
            if (gp >= 0)
                lastTime = th_granule_time(enc, gp);
            AppendPage(og, lastTime, videoPages);
        }
    }

    // Sound: a sine tone, each channel an octave above the previous one.
    if (ok && vorbisReady) {
        const long total = MovieAudioSamples(params);
        const double pi = 3.14159265358979323846;
        long written = 0;
        double lastTime = 0.0;
        // Blocks go through the bitrate manager, which yields the packets that fill the pages.
        // Runs after each vorbis_analysis_wrote, so finished blocks don't pile up in the encoder.
        auto drain = [&]() {
            while (vorbis_analysis_blockout(&vd, &vb) == 1) {
                vorbis_analysis(&vb, nullptr);
                vorbis_bitrate_addblock(&vb);
                while (vorbis_bitrate_flushpacket(&vd, &op))
                    ogg_stream_packetin(&audioStream, &op);
            }
            while (ogg_stream_pageout(&audioStream, &og) > 0) {
                ogg_int64_t gp = ogg_page_granulepos(&og);
                if (gp >= 0)
                    lastTime = static_cast<double>(gp) / params.audioRate;
                AppendPage(og, lastTime, audioPages);
            }
        };
        while (written < total) {
            const int n = static_cast<int>(std::min<long>(1024, total - written));
            float** buffer = vorbis_analysis_buffer(&vd, n);
            // The phase comes from written + i, so the wave runs on smoothly across chunks. A 440
            // Hz tone gives 440, 880, 1760, 3520 and 7040 Hz; further channels stay at 7040.
            for (int c = 0; c < params.audioChannels; ++c)
                for (int i = 0; i < n; ++i)
                    buffer[c][i] = 0.4f * static_cast<float>(std::sin(
                        2.0 * pi * params.toneHz * (1 << std::min(c, 4)) * (written + i) / params.audioRate));
            vorbis_analysis_wrote(&vd, n);
            written += n;
            drain();
        }
        // A count of 0 tells Vorbis that the sound has ended; the drain after it fetches the
        // remaining blocks.
        vorbis_analysis_wrote(&vd, 0);
        drain();
        while (ogg_stream_flush(&audioStream, &og) > 0) {
            ogg_int64_t gp = ogg_page_granulepos(&og);
            if (gp >= 0)
                lastTime = static_cast<double>(gp) / params.audioRate;
            AppendPage(og, lastTime, audioPages);
        }
    }

    if (ok) {
        out = headerPages;
        // Interleave the data pages by time.
        size_t v = 0, a = 0;
        // Each list is already in time order. Video wins ties: video at 1.0 with audio at 0.5 and
        // 1.0 comes out as audio 0.5, video 1.0, audio 1.0.
        while (v < videoPages.size() || a < audioPages.size()) {
            bool takeVideo = a >= audioPages.size() ||
                             (v < videoPages.size() && videoPages[v].time <= audioPages[a].time);
            const st_Page& p = takeVideo ? videoPages[v++] : audioPages[a++];
            out.insert(out.end(), p.bytes.begin(), p.bytes.end());
        }
    }

    th_comment_clear(&tc);
    th_encode_free(enc);
    if (vorbisReady) {
        // The block and the analysis state depend on vi, so they are cleared before it.
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
    }
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ogg_stream_clear(&videoStream);
    ogg_stream_clear(&audioStream);
    if (!ok)
        return Fail(error, message);
    return true;
}

bool WriteMovieFile(const st_MovieParams& params, const std::string& path, std::string* error)
{
    std::vector<unsigned char> bytes;
    // Encoding finishes before the file is opened, so refused parameters leave an existing file as
    // it was.
    if (!EncodeMovie(params, bytes, error))
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return Fail(error, "cannot write " + path);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        return Fail(error, "cannot write " + path);
    return true;
}
