// The debug link: messages per second from the game to a tool over loopback (encode, queue,
// write on the I/O thread, read and decode on the tool's side), and what one game frame pays
// to drain 1,000 queued tool messages (goal: under 1 ms).
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <thread>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include "net/NetDebug.h"
#include "net/NetMessage.h"

namespace {

void BM_NetLinkMessagesPerSecond(benchmark::State& state)
{
    const int batch = 1000;
    const std::string text(static_cast<size_t>(state.range(0)), 'x');
    cl_NetDebug server;
    server.SetQuitWait([] {});
    if (!server.Init(0)) {
        state.SkipWithError("no port");
        return;
    }
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket client(io);
    client.connect({boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(server.GetPort())});
    while (!server.GetCurrentConnection())
        std::this_thread::yield();
    cl_NetMessageReader reader;
    char buffer[65536];
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            server.SendMessage(new cl_NetNotification(text, NT_LOG));
        int received = 0;
        while (received < batch) {
            while (std::unique_ptr<cl_NetMessage> message = reader.Next()) {
                benchmark::DoNotOptimize(message->GetData());
                ++received;
            }
            if (received < batch)
                reader.Feed(buffer, client.read_some(boost::asio::buffer(buffer)));
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(text.size() + 12));
}
BENCHMARK(BM_NetLinkMessagesPerSecond)->Arg(64)->Arg(1024)->UseRealTime();

// Tool messages the game does not act on: the frame's cost is the queue itself.
void BM_NetDrainThousandQueuedMessages(benchmark::State& state)
{
    cl_NetDebug server;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i)
            server.ReceiveMessage(new cl_NetNotification("lookup text", static_cast<en_NotificationType>(99)));
        state.ResumeTiming();
        server.Update(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_NetDrainThousandQueuedMessages)->Unit(benchmark::kMicrosecond);

} // namespace
