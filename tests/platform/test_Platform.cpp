/*
 * Checks how the platform layer picks a language from locale settings and finds the home and
 * program folders. The language tests run in a fixture that clears the four locale variables and
 * makes a localisation folder with "de" and "en"; TearDown puts the environment back. Variables
 * are set step by step within a test, so later expectations depend on the earlier setenv calls.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include "platform/Platform.h"

namespace fs = std::filesystem;

TEST(Platform, LanguageCodeOfLocale)
{
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"en", "en"}, {"fr_FR@euro", "fr"}, {"C", ""}, {"POSIX", ""},
        {"C.UTF-8", ""}, {"pt_BR:en", "pt"}, {"", ""}};
    for (auto& c : cases)
        EXPECT_EQ(Platform::LanguageCodeOfLocale(c.first), c.second) << c.first;
}

class PreferredLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(v);
            // The value is copied because later changes to the environment may invalidate getenv's
            // pointer. nullopt marks a variable that was unset, which TearDown must unset again
            // rather than set to empty.
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(v);
        }
        // The process id keeps parallel runs out of one folder.
        dir = fs::temp_directory_path() / ("ruvo_lang_" + std::to_string(getpid()));
        fs::create_directories(dir / "de");
        fs::create_directories(dir / "en");
    }
    void TearDown() override
    {
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        fs::remove_all(dir);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    fs::path dir;
};

TEST_F(PreferredLanguage, FirstVariableWithALocalisationWins)
{
    EXPECT_EQ(Platform::GetPreferredLanguage(dir.string()), "");
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Platform::GetPreferredLanguage(dir.string()), "de");
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(Platform::GetPreferredLanguage(dir.string()), "en");
    // A language without a localisation folder is passed over.
    setenv("LANGUAGE", "fr:de", 1);
    // "fr" has no folder, so the list moves on to "de", ahead of LC_ALL's "en".
    EXPECT_EQ(Platform::GetPreferredLanguage(dir.string()), "de");
    setenv("LANGUAGE", "fr", 1);
    setenv("LC_ALL", "C", 1);
    // LANGUAGE offers just "fr" and "C" yields no code, which leaves LANG.
    EXPECT_EQ(Platform::GetPreferredLanguage(dir.string()), "de");
}

TEST(Platform, HomeFallsBackToPasswordDatabase)
{
    const char* old = std::getenv("HOME");
    std::string saved = old ? old : "";
    unsetenv("HOME");
    EXPECT_FALSE(Platform::GetHomeFolder().empty());
    setenv("HOME", "/tmp/somehome", 1);
    EXPECT_EQ(Platform::GetHomeFolder(), "/tmp/somehome");
    if (old)
        setenv("HOME", saved.c_str(), 1);
}

TEST(Platform, ApplicationDirectoryIsTheExecutablesFolder)
{
    std::string dir = Platform::GetApplicationDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::exists(dir));
}
