// Game-data files and localisation token tables from outside: any bytes must give
// logged errors at worst.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One of each per process, freed at exit.
    static const auto loader = std::make_unique<cl_RuvodataLoader>();
    static const auto localizer = std::make_unique<cl_Localizer>();
    const std::string text(reinterpret_cast<const char*>(data), size);
    loader->ParseText(text, "FUZZ", "fuzz.rvd", false);
    loader->ParseText(text, "FUZZ", "fuzz.rvd", true);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        localizer->ParseLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), ';');
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return 0;
}
