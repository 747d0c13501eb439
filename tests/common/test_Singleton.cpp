#include <gtest/gtest.h>
#include <cstdio>
#include "common/Interfaces/ISingleton.h"
#include "common/Logger.h"

namespace {

// Writes what it is told to standard error, where the death test can read it.
class StderrLogger : public cl_Logger {
public:
    bool Log(const std::string& message, en_LogTypeFlag type) override
    {
        std::fprintf(stderr, "logged %d: %s\n", static_cast<int>(type), message.c_str());
        return true;
    }
    void ClearLogCache() override {}
    void LogCacheToXml(TiXmlElement*, en_LogTypeFlag) override {}
};

class cl_ProbeManager : public ISingleton<cl_ProbeManager> {};

TEST(SingletonTest, OneInstanceAtATime)
{
    EXPECT_EQ(cl_ProbeManager::GetSingleton(), nullptr);
    {
        cl_ProbeManager first;
        EXPECT_EQ(cl_ProbeManager::GetSingleton(), &first);
    }
    EXPECT_EQ(cl_ProbeManager::GetSingleton(), nullptr);
    cl_ProbeManager again;
    EXPECT_EQ(cl_ProbeManager::GetSingleton(), &again);
}

TEST(SingletonDeathTest, SecondInstanceIsLoggedAndStops)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            StderrLogger log;
            cl_ProbeManager first;
            cl_ProbeManager second;
        },
        "logged 1: A second instance of the singleton .*cl_ProbeManager was created; stopping");
    // A second logger is caught as well; the first one still reports it.
    EXPECT_DEATH(
        {
            StderrLogger first;
            StderrLogger second;
        },
        "logged 1: A second instance of the singleton cl_Logger");
}

}  // namespace
