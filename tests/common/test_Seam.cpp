/*
 * Tests the seam, a static access point through which code finds the current implementation of an
 * interface. Implementations are installed and uninstalled by address, and the latest one still
 * installed answers. A guard does both for a scope. The installed list is shared by all the tests
 * here, so each of them has to leave it empty.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "common/Seam.h"
#include "support/CapturingLogger.h"

namespace {

class IGreeter {
public:
    virtual std::string Greet() = 0;

protected:
    // Protected and not virtual: nobody can delete an implementation through the interface, so
    // ownership stays with whoever created it.
    ~IGreeter() = default;
};

class cl_Greeter final : public IGreeter {
public:
    explicit cl_Greeter(std::string name) : m_Name(std::move(name)) {}
    std::string Greet() override { return m_Name; }

private:
    std::string m_Name;
};

std::string Current()
{
    IGreeter* greeter = cl_Seam<IGreeter>::Get();
    return greeter ? greeter->Greet() : "-";
}

// Each step installs (+), uninstalls (-) or guards (g) an implementation; what answers after it.
TEST(Seam, TheLatestStillInstalledImplementationAnswers)
{
    cl_Greeter engine("engine"), fake("fake"), other("other");
    struct Step {
        char action;
        cl_Greeter* greeter;
        const char* answer;
    } steps[] = {
        {'+', &engine, "engine"}, {'+', &fake, "fake"},     {'-', &fake, "engine"},  {'+', &fake, "fake"},
        {'-', &engine, "fake"},   {'-', &fake, "-"},        {'-', &fake, "-"},       {'+', &engine, "engine"},
        {'+', &engine, "engine"}, {'+', &other, "other"},   {'+', &engine, "engine"}, {'-', &engine, "other"},
        {'-', &other, "-"},
    };
    EXPECT_EQ(Current(), "-");
    // The table covers removal from below the top, removal of something not installed, and
    // repeated installation. Installing an implementation again moves it to the top without a
    // second entry: after engine, engine, other, engine, one uninstall of engine lets other
    // answer, and removing other leaves nothing.
    for (const Step& step : steps) {
        if (step.action == '+')
            cl_Seam<IGreeter>::Install(step.greeter);
        else
            cl_Seam<IGreeter>::Uninstall(step.greeter);
        EXPECT_EQ(Current(), step.answer) << step.action << step.greeter->Greet();
    }
    // Null counts as no implementation and must not hide or replace anything by taking an entry.
    cl_Seam<IGreeter>::Install(nullptr);
    EXPECT_EQ(cl_Seam<IGreeter>::Get(), nullptr);
}

TEST(Seam, GuardInstallsForItsLifetimeAndRestores)
{
    cl_Greeter engine("engine"), fake("fake");
    cl_Seam<IGreeter>::Install(&engine);
    {
        cl_SeamGuard<IGreeter> guard(&fake);
        EXPECT_EQ(Current(), "fake");
    }
    EXPECT_EQ(Current(), "engine");
    // The engine's implementation leaving first leaves nothing dangling behind the guard.
    {
        cl_SeamGuard<IGreeter> guard(&fake);
        cl_Seam<IGreeter>::Uninstall(&engine);
        EXPECT_EQ(Current(), "fake");
    }
    EXPECT_EQ(cl_Seam<IGreeter>::Get(), nullptr);
}

// A runaway install loop is refused with a log line instead of growing without end.
TEST(Seam, OneInstallTooManyIsRefusedAndLogged)
{
    cl_CapturingLogger log;
    std::vector<cl_Greeter> greeters;
    // All greeters are created before the first address is taken, because a growing vector moves
    // its elements and would leave the seam with dangling pointers. There is one more than the
    // seam accepts.
    for (int i = 0; i <= cl_Seam<IGreeter>::kMaxInstalled; ++i)
        greeters.emplace_back("g" + std::to_string(i));
    for (int i = 0; i < cl_Seam<IGreeter>::kMaxInstalled; ++i)
        EXPECT_TRUE(cl_Seam<IGreeter>::Install(&greeters[i]));
    EXPECT_FALSE(cl_Seam<IGreeter>::Install(&greeters.back()));
    EXPECT_EQ(log.Count("Seam full"), 1);
    EXPECT_EQ(Current(), "g" + std::to_string(cl_Seam<IGreeter>::kMaxInstalled - 1));
    // This includes the refused greeter, whose removal must do nothing.
    for (cl_Greeter& greeter : greeters)
        cl_Seam<IGreeter>::Uninstall(&greeter);
    EXPECT_EQ(cl_Seam<IGreeter>::Get(), nullptr);
}

}  // namespace
