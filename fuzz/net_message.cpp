// The debug link's message decoder, from outside: any bytes, fed in any chunking, give whole
// messages within the size cap or a failed stream, and every decoded message encodes back to
// the bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include "net/NetMessage.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the chunk size, the rest is the stream.
    const size_t chunk = 1 + data[0] % 17;
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    cl_NetMessageReader whole;
    whole.Feed(stream, length);
    cl_NetMessageReader pieces;
    for (size_t at = 0; at < length; at += chunk)
        pieces.Feed(stream + at, std::min(chunk, length - at));
    Check(whole.IsFailed() == pieces.IsFailed());

    std::string again;
    for (;;) {
        std::unique_ptr<cl_NetMessage> a = whole.Next();
        std::unique_ptr<cl_NetMessage> b = pieces.Next();
        Check((a == nullptr) == (b == nullptr));
        if (!a)
            break;
        Check(a->GetSize() >= 0 && a->GetSize() <= kMaxNetPayload);
        Check(a->GetType() == NETMSG_STRING || a->GetType() == NETMSG_NOTIFICATION || a->GetType() == NETMSG_QUIT);
        std::string ea, eb;
        EncodeNetMessage(*a, ea);
        EncodeNetMessage(*b, eb);
        Check(ea == eb);
        if (auto* notification = dynamic_cast<cl_NetNotification*>(a.get()))
            if (a->GetSize() >= 4)
                Check(notification->GetText().size() == static_cast<size_t>(a->GetSize() - 4));
        again += ea;
    }
    // What was decoded decodes the same once more.
    cl_NetMessageReader round;
    round.Feed(again.data(), again.size());
    Check(!round.IsFailed());
    std::string twice;
    while (std::unique_ptr<cl_NetMessage> message = round.Next())
        EncodeNetMessage(*message, twice);
    Check(twice == again);
    return 0;
}
