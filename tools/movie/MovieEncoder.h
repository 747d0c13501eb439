#pragma once
#include <functional>
#include <string>
#include <vector>

// Writes small Ogg Theora (+ optional Vorbis) movies for the demo data, the
// tests and the fuzz seeds.
enum en_MoviePixelFormat {
    MOVIE_PF_420,
    MOVIE_PF_422,
    MOVIE_PF_444,
};

struct st_MovieParams {
    int width = 64;
    int height = 48;
    int fpsNumerator = 25;
    int fpsDenominator = 1;
    int frames = 25;
    en_MoviePixelFormat pixelFormat = MOVIE_PF_420;
    int quality = 48;         // Theora quality 0..63
    int audioChannels = 0;    // 0: no audio stream
    int audioRate = 22050;
    float toneHz = 440.0f;
    // Colour of one picture pixel; the default draws colour bars with a
    // white stripe that moves one step per frame.
    std::function<void(int frame, int x, int y, unsigned char rgb[3])> pixel;
};

// Number of audio samples per channel that EncodeMovie writes for these parameters.
long MovieAudioSamples(const st_MovieParams& params);

// Encodes the movie into out; false with a message in error on failure.
bool EncodeMovie(const st_MovieParams& params, std::vector<unsigned char>& out, std::string* error = nullptr);

bool WriteMovieFile(const st_MovieParams& params, const std::string& path, std::string* error = nullptr);
