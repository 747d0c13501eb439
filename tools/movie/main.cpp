// ruvo_movie_gen: writes a generated Ogg Theora movie (colour bars, optional tone).
//   ruvo_movie_gen OUT.ogv [--size WxH] [--fps N] [--frames N] [--format 420|422|444]
//                          [--audio CHANNELS RATE] [--tone HZ] [--quality Q]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "MovieEncoder.h"

// The result 2 lets a script tell a bad command line from a movie that could not be made, which
// gives 1.
static int Usage()
{
    std::fprintf(stderr,
                 "usage: ruvo_movie_gen OUT.ogv [--size WxH] [--fps N] [--frames N] "
                 "[--format 420|422|444] [--audio CHANNELS RATE] [--tone HZ] [--quality Q]\n");
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    st_MovieParams params;
    std::string out = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the following argument, or gives null when there is none. The call below
        // comes before the option name is looked at, since every option takes at least one value.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = next();
        if (!v)
            return Usage();
        if (a == "--size") {
            // Both numbers are required, so 64x48 passes and 64 alone is turned down.
            if (std::sscanf(v, "%dx%d", &params.width, &params.height) != 2)
                return Usage();
        } else if (a == "--fps") {
            // The denominator stays 1, so rates are whole numbers. Text that is not a number
            // becomes 0, which EncodeMovie rejects.
            params.fpsNumerator = std::atoi(v);
        } else if (a == "--frames") {
            params.frames = std::atoi(v);
        } else if (a == "--format") {
            std::string f = v;
            if (f == "420")
                params.pixelFormat = MOVIE_PF_420;
            else if (f == "422")
                params.pixelFormat = MOVIE_PF_422;
            else if (f == "444")
                params.pixelFormat = MOVIE_PF_444;
            else
                return Usage();
        } else if (a == "--audio") {
            // Takes a second value, so --audio 2 44100 uses up three arguments.
            const char* rate = next();
            if (!rate)
                return Usage();
            params.audioChannels = std::atoi(v);
            params.audioRate = std::atoi(rate);
        } else if (a == "--tone") {
            params.toneHz = static_cast<float>(std::atof(v));
        } else if (a == "--quality") {
            // Values outside 0 to 63 are accepted here and limited in EncodeMovie.
            params.quality = std::atoi(v);
        } else {
            return Usage();
        }
    }
    std::string error;
    if (!WriteMovieFile(params, out, &error)) {
        std::fprintf(stderr, "ruvo_movie_gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
