// The debug link's server: the request table on the main thread (messages put straight into
// its received queue, answers taken from its tap), the event streaming, and the real server on
// 127.0.0.1 with an ephemeral port and blocking test clients. Nothing here reads the clock:
// waits poll the server's state, and a hang is caught by the test's timeout.
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "assets/cl_SeqAction.h"
#include "common/Seam.h"
#include "gamecomponents/GameComponentsTestSupport.h"
#include "net/INetGameControl.h"
#include "net/NetDebug.h"
#include "net/NetMessage.h"
#include "net/server/NetTestClient.h"
#include "support/SeqActionKindsGuard.h"

namespace {

const char* kSequences = R"(<assetpool>
  <asset id="A"><action type="WaitAction" id="A1" duration="1"/></asset>
  <asset id="LONG"><action type="WaitAction" id="L1" duration="100"/></asset>
</assetpool>)";

const char* kGameState = R"(<gamestate><currentcharacter characterid="char_hero"/></gamestate>)";

// What the application would do with the time requests.
class FakeGameControl : public INetGameControl {
public:
    void SetPaused(bool paused) override { calls.push_back(paused ? "paused" : "running"); }
    void IncGameTimeDelta(float seconds) override { calls.push_back("+" + std::to_string(seconds).substr(0, 3)); }
    std::vector<std::string> calls;
};

class NetServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.pools.WriteChapter("sequences.xml", kSequences);
        w.pools.WriteChapter("characters/hero.xml", R"(<asset id="char_hero"/>)");
        w.Start(kGameState);
        server = std::make_unique<cl_NetDebug>();
        // The quit's pause for the peer is counted, not slept.
        server->SetQuitWait([this] { ++quitWaits; });
    }
    void TearDown() override { server.reset(); }

    // Answers go to the tap as "<type>:<text>".
    void Tap()
    {
        server->SetTap([this](std::unique_ptr<cl_NetMessage> message) {
            auto* notification = dynamic_cast<cl_NetNotification*>(message.get());
            answers.push_back(notification ? std::to_string(notification->GetNotificationType()) + ":" +
                                                 notification->GetText()
                                           : "?");
        });
    }
    // A request as the connection would hand it over, handled by the next frame.
    void Request(en_NotificationType type, const std::string& text)
    {
        server->ReceiveMessage(new cl_NetNotification(text, type));
        server->Update(0.0f);
    }
    std::string TakeAnswers()
    {
        std::string all;
        for (const std::string& answer : answers)
            all += (all.empty() ? "" : "|") + answer;
        answers.clear();
        return all;
    }
    // The text before " -> " of every warning and error, and forgotten.
    std::string TakeProblems()
    {
        std::string problems;
        for (const auto& line : w.pools.log.Messages())
            if (line.first & (LOGTYPE_ERROR | LOGTYPE_WARNING))
                problems += (problems.empty() ? "" : "|") + line.second.substr(0, line.second.find(" -> "));
        w.pools.log.ClearLogCache();
        return problems;
    }
    // Frames of the main thread until the condition holds.
    template <class F>
    void PumpUntil(F&& condition)
    {
        while (!condition()) {
            server->Update(0.0f);
            std::this_thread::yield();
        }
        server->Update(0.0f);
    }

    SeqActionKindsGuard kinds;
    GameComponentsWorld w;
    std::unique_ptr<cl_NetDebug> server;
    std::vector<std::string> answers;
    std::atomic<int> quitWaits{0};
};

TEST_F(NetServerTest, EveryRequestHasItsEffectAndAnswer)
{
    Tap();
    FakeGameControl game;
    cl_SeamGuard<INetGameControl> seam(&game);
    struct Row {
        en_NotificationType type;
        const char* text;
        const char* answerStart;  // "" : no answer
        const char* problems;
    };
    const Row rows[] = {
        {NT_GET_SEQUENCE, "A", "29:", ""},
        {NT_GET_SEQUENCE, "nope", "", "Sequence data could not be retrieved!"},
        {NT_GET_THINGS, "A", "22:<thinglist", ""},
        {NT_GET_THINGS, "elsewhere", "22:<thinglist", ""},
        {NT_GET_ANIMATIONS, "nobody", "23:<animlist />", ""},
        {NT_GET_EMOTIONS, "nobody", "24:<emolist />", "The queried character does not exist or has no facial expressions."},
        {NT_GET_VISUAL_STATES, "nobody", "26:<vslist />", ""},
        {NT_GET_SCENE_NODES, "ignored", "27:<snlist />", "There is no Scene loaded to retrieve a list of SceneNodes from."},
        {NT_GET_SCENE_NODE, "node", "", "There is no Scene loaded to retrieve a list of SceneNodes from."},
        {NT_TIME_CONTROL, "paused", "", ""},
        {NT_TIME_CONTROL, "0.5", "", ""},
        {NT_TIME_CONTROL, "continue", "", ""},
        {NT_TIME_CONTROL, "soon", "", "Time step 'soon' is no number; the clock is not advanced."},
        {NT_GET_ACTIVE_SEQUENCES, "", "35:<activeseqlist />", ""},
        {NT_GET_SEQUENCES, "", "36:<seqlist><seq>-1:", ""},
        {NT_EXECUTE_SCRIPT, "trace = 'ran'", "", ""},
        {NT_EXECUTE_SCRIPT, "this is no lua (", "", "Executing script failed!"},
        {NT_ASSET, "<nothing/>", "", "Failed to change the asset!"},
        {NT_PLAY_SEQUENCE, "nope", "", "Sequence with the ID 'nope' could not be found!"},
        {NT_ABORT_SEQUENCE, "nope", "", "Sequence with the ID 'nope' could not be found!"},
        {NT_SAVE_ASSET, "<nothing/>", "", "Failed to save the asset!"},
        {NT_LOOKUP_ASSET, "A", "", ""},
        {NT_RELOAD_SCRIPTS, "", "", "No changed scripts were found. Nothing to reload!"},
        {static_cast<en_NotificationType>(99), "x", "", ""},
        {NT_LOG, "a tool's log line", "", ""},
    };
    for (const Row& row : rows) {
        Request(row.type, row.text);
        const std::string answer = TakeAnswers();
        const std::string name = std::to_string(row.type) + " " + row.text;
        EXPECT_EQ(answer.substr(0, std::string(row.answerStart).size()), row.answerStart) << name << ": " << answer;
        EXPECT_EQ(answer.empty(), std::string(row.answerStart).empty()) << name << ": " << answer;
        // Scripts and asset parsing log their own details first; the row's message comes last.
        const std::string problems = TakeProblems();
        const std::string last = problems.substr(problems.rfind('|') == std::string::npos ? 0 : problems.rfind('|') + 1);
        EXPECT_EQ(last, row.problems) << name << ": " << problems;
    }
    EXPECT_EQ(game.calls, (std::vector<std::string>{"paused", "+0.5", "running", "+0.0"}));
    EXPECT_EQ(w.Heard(), "ran");

    // The sequence list names every sequence with its hash state; the thing list of a
    // sequence holds only its things, that of anything else the pools' things too.
    Request(NT_GET_SEQUENCES, "");
    const std::string list = TakeAnswers();
    EXPECT_NE(list.find("#A</seq>"), std::string::npos) << list;
    EXPECT_NE(list.find("#LONG</seq>"), std::string::npos) << list;
    Request(NT_GET_THINGS, "A");
    const std::string sequenceThings = TakeAnswers();
    Request(NT_GET_THINGS, "elsewhere");
    const std::string allThings = TakeAnswers();
    EXPECT_EQ(sequenceThings.find("char_hero"), std::string::npos) << sequenceThings;
    EXPECT_NE(allThings.find("<thing name=\"char_hero\""), std::string::npos) << allThings;

    // Play and abort reach the sequence player's foreground.
    Request(NT_PLAY_SEQUENCE, "LONG");
    EXPECT_EQ(w.Queue(cl_SequencePlayer::FOREGROUND_CHANNEL), "LONG");
    cl_SequenceAsset* running = w.pools.pools.GetSequencePool()->GetSequenceAsset("LONG");
    EXPECT_EQ(running->GetInteractionEvent(), "none");
    EXPECT_TRUE(running->IsBlockIdle());
    Request(NT_GET_ACTIVE_SEQUENCES, "");
    EXPECT_NE(TakeAnswers().find("LONG"), std::string::npos);
    Request(NT_ABORT_SEQUENCE, "LONG");
    EXPECT_EQ(w.Queue(cl_SequencePlayer::FOREGROUND_CHANNEL), "");
    EXPECT_EQ(TakeProblems(), "");
}

TEST_F(NetServerTest, SequencesAndActionsAreStreamedAndLeftAtShutdown)
{
    Tap();
    ASSERT_TRUE(server->Init(0));
    answers.clear();
    w.Player()->PlaySequence(w.Sequence("A"), -1, false);
    w.Frames(3, 0.6f);
    EXPECT_EQ(TakeAnswers(), "2:-1:untouched#A|4:A#A1|5:A#A1|3:A");

    // An empty id says nothing, and its actions are not listened to.
    cl_SequenceAsset anonymous;
    server->OnSequenceStarted(&anonymous, 2);
    server->OnSeqeuenceDone(&anonymous);
    EXPECT_EQ(TakeAnswers(), "");

    // Pause reports each frame's time until continued.
    server->OnPaused(true);
    server->Update(0.25f);
    server->Update(0.0f);
    server->OnPaused(false);
    server->Update(0.25f);
    server->OnSceneChanged("hall");
    server->OnChapterLoaded("chapter1");
    EXPECT_EQ(TakeAnswers(), "9:paused|9:0.250000|9:continue|8:hall|7:chapter1");

    // A sequence still running at shutdown is not left holding the server.
    cl_SequenceAsset* running = w.Sequence("LONG");
    w.Player()->PlaySequence(running, -1, false);
    ASSERT_TRUE(running->GetActions()[0]->HasListener(server.get()));
    server->DeInit();
    EXPECT_FALSE(running->GetActions()[0]->HasListener(server.get()));
    EXPECT_FALSE(w.pools.clock.IsRegistered(server.get()));
}

TEST_F(NetServerTest, AClientAsksAndIsAnswered)
{
    ASSERT_TRUE(server->Init(0));
    ASSERT_GT(server->GetPort(), 0);
    EXPECT_EQ(server->GetListenAddress(), "127.0.0.1");
    cl_NetTestClient client(server->GetPort());
    PumpUntil([&] { return server->GetCurrentConnection() != nullptr; });
    client.Request(NT_GET_SEQUENCES, "");
    PumpUntil([&] { return server->GetLastHandledCount() > 0; });
    const std::string list = client.ReadNotification(NT_SEQ_LIST);
    EXPECT_NE(list.find("#A</seq>"), std::string::npos) << list;

    // Log lines follow while connected; a quit from the tool closes it, the server stays.
    // The logger hands every accepted line to its listeners; the tests' logger keeps them.
    server->Log("hello tool -> here", LOGTYPE_INFO);
    EXPECT_EQ(client.ReadNotification(NT_LOG, "4::hello").substr(0, 13), "4::hello tool");
    std::string quit;
    EncodeNetMessage(cl_NetVoid(), quit);
    client.Write(quit);
    PumpUntil([&] { return server->GetCurrentConnection() == nullptr; });
    EXPECT_TRUE(client.ReadsToEnd());
    EXPECT_FALSE(server->Log("nobody listens", LOGTYPE_INFO));
    cl_NetTestClient next(server->GetPort());
    PumpUntil([&] { return server->GetCurrentConnection() != nullptr; });
    EXPECT_TRUE(server->Log("somebody listens", LOGTYPE_INFO));
}

TEST_F(NetServerTest, TheNewestClientWinsAndTheFirstHearsQuit)
{
    ASSERT_TRUE(server->Init(0));
    cl_NetTestClient first(server->GetPort());
    PumpUntil([&] { return server->GetAcceptedCount() == 1; });
    cl_NetTestClient second(server->GetPort());
    PumpUntil([&] { return server->GetAcceptedCount() == 2; });

    std::unique_ptr<cl_NetMessage> message = first.Read();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetType(), NETMSG_QUIT);
    EXPECT_TRUE(first.ReadsToEnd());
    EXPECT_EQ(quitWaits, 1);
    EXPECT_EQ(TakeProblems(), "NetDebug can't handle more then one connection!");
    server->Log("for the second", LOGTYPE_INFO);
    EXPECT_EQ(second.ReadNotification(NT_LOG, "4::for").substr(0, 17), "4::for the second");

    // Shutting down says quit to the connected tool too.
    server->DeInit();
    message = second.Read();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetType(), NETMSG_QUIT);
    EXPECT_EQ(quitWaits, 2);
}

// A tool that says quit and goes is the one that is closed, even when the next tool has
// connected before the game's frame looks at the quit.
TEST_F(NetServerTest, AQuitClosesTheToolThatSentItNotTheNextOne)
{
    ASSERT_TRUE(server->Init(0));
    {
        cl_NetTestClient first(server->GetPort());
        PumpUntil([&] { return server->GetCurrentConnection() != nullptr; });
        std::string quit;
        EncodeNetMessage(cl_NetVoid(), quit);
        first.Write(quit);
        // No frame runs: the quit is read but not yet handled by the main thread.
        for (int spins = 0; spins < 100000000 && server->GetCurrentConnection() && server->GetWaitingCount() == 0;
             ++spins)
            std::this_thread::yield();
    }
    cl_NetTestClient second(server->GetPort());
    for (int spins = 0; spins < 100000000 && server->GetAcceptedCount() < 2; ++spins)
        std::this_thread::yield();
    ASSERT_EQ(server->GetAcceptedCount(), 2);
    server->Update(0.0f);
    server->Update(0.0f);
    server->Log("still here", LOGTYPE_INFO);
    EXPECT_EQ(second.ReadNotification(NT_LOG, "4::still").substr(0, 13), "4::still here");
}

// After a broken header nothing more is read from that peer: a payload it sends, or a quit
// right behind, never reaches the game. Another tool is served as before.
TEST_F(NetServerTest, ABrokenHeaderClosesOnlyItsConnection)
{
    ASSERT_TRUE(server->Init(0));
    const struct {
        int32_t type, size;
        const char* problem;
    } cases[] = {
        {2, kMaxNetPayload + 1, "Received header announces 16777217 payload bytes; closing the connection."},
        {2, -8, "Received header announces -8 payload bytes; closing the connection."},
        {77, 0, "Couldn't interpret received header! Type 77; closing the connection."},
    };
    std::string quit;
    EncodeNetMessage(cl_NetVoid(), quit);
    for (const auto& c : cases) {
        cl_NetTestClient bad(server->GetPort());
        PumpUntil([&] { return server->GetCurrentConnection() != nullptr; });
        std::string header(kNetHeaderBytes, '\0');
        EncodeNetHeader({c.type, c.size}, reinterpret_cast<unsigned char*>(&header[0]));
        bad.Write(header + std::string(c.size > 0 ? static_cast<size_t>(c.size) : 0, 'p') + quit, true);
        size_t handled = 0;
        PumpUntil([&] {
            handled += server->GetLastHandledCount();
            return server->GetCurrentConnection() == nullptr || handled > 0;
        });
        EXPECT_EQ(handled, 0u) << c.problem;
        EXPECT_EQ(server->GetCurrentConnection(), nullptr) << c.problem;
        EXPECT_EQ(TakeProblems(), c.problem);
    }
    cl_NetTestClient good(server->GetPort());
    PumpUntil([&] { return server->GetCurrentConnection() != nullptr; });
    good.Request(NT_GET_ACTIVE_SEQUENCES, "");
    PumpUntil([&] { return server->GetLastHandledCount() > 0; });
    EXPECT_EQ(good.ReadNotification(NT_ACTIVE_SEQ_LIST).substr(0, 14), "<activeseqlist");
}

// One frame takes everything queued so far, with one lock; what arrives while it handles
// waits for the next frame.
TEST_F(NetServerTest, AFrameTakesWhatIsQueued)
{
    for (const int queued : {1, 1000}) {
        for (int i = 0; i < queued; ++i)
            server->ReceiveMessage(new cl_NetNotification("A", NT_LOOKUP_ASSET));
        server->Update(0.0f);
        EXPECT_EQ(server->GetLastHandledCount(), static_cast<size_t>(queued));
        server->Update(0.0f);
        EXPECT_EQ(server->GetLastHandledCount(), 0u);
    }
}

// A flood of requests is handled frame by frame, each frame taking what has arrived at once;
// answers to a tool that does not read pile up in the connection's queue, never in the frame.
TEST_F(NetServerTest, FloodsInBothDirectionsNeverHoldTheFrame)
{
    ASSERT_TRUE(server->Init(0));
    cl_NetTestClient client(server->GetPort());
    PumpUntil([&] { return server->GetCurrentConnection() != nullptr; });
    const int kRequests = 5000;
    std::string flood;
    for (int i = 0; i < kRequests; ++i)
        EncodeNetMessage(cl_NetNotification("A", NT_LOOKUP_ASSET), flood);
    client.Write(flood);
    size_t handled = 0;
    PumpUntil([&] {
        handled += server->GetLastHandledCount();
        return handled >= static_cast<size_t>(kRequests);
    });
    EXPECT_EQ(handled, static_cast<size_t>(kRequests));
    EXPECT_EQ(TakeProblems(), "");

    // 16 MB of answers while the client reads nothing: far beyond what the socket buffers.
    const int kAnswers = 2000;
    const std::string filler(8192, 'x');
    for (int i = 0; i < kAnswers; ++i)
        server->SendMessage(new cl_NetNotification(std::to_string(i) + ":" + filler, NT_ASSET));
    // Then everything arrives whole and in order.
    for (int i = 0; i < kAnswers; ++i) {
        const std::string text = client.ReadNotification(NT_ASSET);
        ASSERT_EQ(text, std::to_string(i) + ":" + filler) << i;
    }
}

TEST_F(NetServerTest, APortInUseIsRefusedAndLogged)
{
    ASSERT_TRUE(server->Init(0));
    const int port = server->GetPort();
    server.reset();
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor holder(io, {boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)});
    cl_NetDebug other;
    EXPECT_FALSE(other.Init(port));
    EXPECT_FALSE(other.IsRunning());
    EXPECT_NE(TakeProblems().find("The debug link cannot listen on port"), std::string::npos);
    EXPECT_FALSE(w.pools.clock.IsRegistered(&other));
}

// The connection on its own, driven on the test's thread.
TEST_F(NetServerTest, AConnectionStopsOnceAndQuitsOnlyWhenOpen)
{
    boost::asio::io_context io;
    cl_NetDebugConnection::Pointer closed = cl_NetDebugConnection::Create(io);
    int waits = 0;
    closed->SetQuitWait([&] { ++waits; });
    closed->SendQuit();
    EXPECT_EQ(waits, 0);

    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::address_v4::loopback(), 0});
    cl_NetDebugConnection::Pointer connection = cl_NetDebugConnection::Create(io);
    boost::system::error_code accepted = boost::asio::error::would_block;
    acceptor.async_accept(connection->GetSocket(), [&](const boost::system::error_code& e) { accepted = e; });
    auto client = std::make_unique<cl_NetTestClient>(acceptor.local_endpoint().port());
    while (accepted == boost::asio::error::would_block)
        io.run_one();
    ASSERT_FALSE(accepted) << accepted.message();
    // The accept left the I/O service without work, which stopped it.
    io.restart();
    connection->Start(server.get());
    client.reset();
    while (connection->IsStarted())
        io.run_one();
    connection->Stop();
    io.poll();
    server->UpdateMessageQueue();
    EXPECT_EQ(TakeProblems(), "Receiving data failed... Stopping.");
}

} // namespace
