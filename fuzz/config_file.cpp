// Reads arbitrary bytes as the player's config.xml, then changes and saves a value.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "common/cl_Config.h"

namespace {
// Each run writes the input over config.xml in a folder of its own process, then takes one
// cl_Config through load, read, change, save and a second load, with a listener on both keys it
// uses. The folder outlives the run, so the loop at the end clears what gathered beside
// config.xml.
struct Listener : IPreferenceListener {
    void OnPreferenceChanged(const std::string& key, const std::string& value, bool) override
    {
        total += key.size() + value.size();
    }
    size_t total = 0;
};

const std::string& Directory()
{
    // Runs once, at the first call. The process id keeps fuzzers running side by side out of each
    // other's files: process 4711 gets ruvo_fuzz_config_4711/, with the closing slash that callers
    // need to append "user/".
    static const std::string dir = [] {
        const auto path = std::filesystem::temp_directory_path() / ("ruvo_fuzz_config_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path / "user");
        std::filesystem::create_directories(path / "app");
        return path.string() + "/";
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string user = Directory() + "user/";
    const std::string app = Directory() + "app/";
    {
        // Truncating drops the tail of a longer earlier input, and the block closes the stream so
        // that Load finds all bytes written.
        std::ofstream file(user + "config.xml", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    cl_Config config(user, app, app);
    Listener listener;
    config.AddListener("language", &listener);
    config.AddListener("fpscap", &listener);
    config.Load("config.xml");
    const std::string language = config.GetValue("language");
    // The new value is whatever the input gave for language, so its text also passes through the
    // change and the save.
    config.SetValue("fpscap", language);
    config.GetGameDataPath();
    config.Save();
    config.Load("config.xml");
    // Damaged inputs are moved aside at every load; the folder must not fill up with them.
    for (const auto& entry : std::filesystem::directory_iterator(user))
        if (entry.path().filename() != "config.xml")
            std::filesystem::remove(entry.path());
    return 0;
}
