// The debug link's wire format: every message kind encoded to its exact bytes, and byte streams
// (whole, or fed a byte at a time) decoded into messages or refused.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "net/NetMessage.h"
#include "support/CapturingLogger.h"

namespace {

// Takes ints so that values above 127 can be listed without a narrowing error; the cast keeps the
// low byte. Zero bytes stay in the string, so a comparison covers the full length.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::string Encoded(const cl_NetMessage& message)
{
    std::string out;
    EncodeNetMessage(message, out);
    return out;
}

// Builds a bare header, which lets a test announce types and sizes that no message object has,
// such as type 7 or size -1. The explicit length keeps the zero bytes.
std::string Header(int32_t type, int32_t size)
{
    unsigned char bytes[kNetHeaderBytes];
    EncodeNetHeader({type, size}, bytes);
    return std::string(reinterpret_cast<char*>(bytes), kNetHeaderBytes);
}

// A decoded message as "type/size[/notification:text]".
std::string Describe(const cl_NetMessage& message)
{
    std::string text = std::to_string(message.GetType()) + "/" + std::to_string(message.GetSize());
    // The notification's size counts its 4 type bytes too: "abc" with type 21 becomes
    // "2/7/21:abc". Kinds matched by neither branch show type and size alone, as "1024/0" does.
    if (auto* notification = dynamic_cast<const cl_NetNotification*>(&message))
        text += "/" + std::to_string(notification->GetNotificationType()) + ":" + notification->GetText();
    else if (message.GetType() == NETMSG_STRING)
        text += "/" + std::string(message.GetData(), static_cast<size_t>(message.GetSize()));
    return text;
}

TEST(NetWire, EveryKindEncodesToItsBytes)
{
    cl_NetString string(2);
    string.GetData()[0] = 'h';
    string.GetData()[1] = 'i';
    const std::string big(300, 'x');
    struct Case {
        const char* name;
        std::unique_ptr<cl_NetMessage> message;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Numbers go out as four bytes, lowest first: message type 2, then size 7 for 4 type bytes
    // plus 3 characters, then 21.
    cases.push_back({"notification 21 abc", std::make_unique<cl_NetNotification>("abc", NT_EXECUTE_SCRIPT),
                     Bytes({2, 0, 0, 0, 7, 0, 0, 0, 21, 0, 0, 0, 'a', 'b', 'c'})});
    cases.push_back({"empty notification", std::make_unique<cl_NetNotification>("", NT_GET_SEQUENCES),
                     Bytes({2, 0, 0, 0, 4, 0, 0, 0, 20, 0, 0, 0})});
    // The length argument cuts the text to "ab", so the size is 4 + 2 = 6.
    cases.push_back({"pointer and length", std::make_unique<cl_NetNotification>("abcdef", 2, NT_LOG),
                     Bytes({2, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 'a', 'b'})});
    // 300 characters and 4 type bytes make 304, which is 0x0130 and so goes out as 0x30, 0x01.
    cases.push_back({"size above one byte", std::make_unique<cl_NetNotification>(big, NT_ASSET),
                     Bytes({2, 0, 0, 0, 0x30, 0x01, 0, 0, 29, 0, 0, 0}) + big});
    cases.push_back({"quit", std::make_unique<cl_NetVoid>(), Bytes({0, 4, 0, 0, 0, 0, 0, 0})});
    for (const Case& c : cases)
        EXPECT_EQ(Encoded(*c.message), c.bytes) << c.name;
    EXPECT_EQ(Encoded(string), Bytes({1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'}));
    EXPECT_EQ(Encoded(*cases[0].message).size(), 15u);
    EXPECT_EQ(cl_NetVoid().GetData(), nullptr);
}

TEST(NetWire, StreamsDecodeIntoMessagesOrFail)
{
    const std::string abc = Encoded(cl_NetNotification("abc", NT_EXECUTE_SCRIPT));
    const std::string list = Encoded(cl_NetNotification("<seqlist />", NT_SEQ_LIST));
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> messages;
        bool failed;
    };
    // Type 2 with 2 payload bytes is too short for a notification type and reads as type 0 with no
    // text. A header announcing kMaxNetPayload is accepted and waits for its payload, while one
    // byte more fails the reader.
    const std::vector<Case> cases = {
        {"one notification", abc, {"2/7/21:abc"}, false},
        {"two in a row", abc + list, {"2/7/21:abc", "2/15/36:<seqlist />"}, false},
        {"a string", Header(1, 3) + "xyz", {"1/3/xyz"}, false},
        // The quit message reads no payload, whatever the header announced.
        {"quit with a size", Header(1024, 99) + abc, {"1024/0", "2/7/21:abc"}, false},
        {"type 0 is skipped", Header(0, 0) + abc, {"2/7/21:abc"}, false},
        {"an incomplete payload waits", abc.substr(0, 14), {}, false},
        {"a short notification", Header(2, 2) + "ab", {"2/2/0:"}, false},
        {"unknown type", Header(7, 0) + abc, {}, true},
        {"unknown type after a message", abc + Header(3, 1) + "x", {"2/7/21:abc"}, true},
        {"negative size", Header(2, -1), {}, true},
        {"oversized", Header(1, kMaxNetPayload + 1), {}, true},
        {"largest size is taken", Header(2, kMaxNetPayload), {}, false},
    };
    for (const Case& c : cases) {
        // Both ways of feeding must give the same result, since a read can end in the middle of a
        // header or payload. A new reader per pass keeps leftover bytes and a failure from
        // carrying over.
        for (bool byByte : {false, true}) {
            cl_NetMessageReader reader;
            if (byByte)
                for (char byte : c.stream)
                    reader.Feed(&byte, 1);
            else
                reader.Feed(c.stream.data(), c.stream.size());
            std::vector<std::string> decoded;
            // Next gives null both when it needs more bytes and when the stream is refused, so
            // IsFailed is checked afterwards. Messages ahead of a bad header still come out.
            while (std::unique_ptr<cl_NetMessage> message = reader.Next())
                decoded.push_back(Describe(*message));
            EXPECT_EQ(decoded, c.messages) << c.name << (byByte ? " (byte by byte)" : "");
            EXPECT_EQ(reader.IsFailed(), c.failed) << c.name << (byByte ? " (byte by byte)" : "");
        }
    }
}

TEST(NetWire, FactoryMakesTheMessageToReadInto)
{
    cl_CapturingLogger log;
    struct Case {
        int32_t type, size;
        int32_t madeType, madeSize;  // -1: no message
        int errors;
    };
    // Type 0 makes no message and logs nothing, even with size 12. Unknown types, a negative size
    // and one above the limit log one error each. Type 1024 drops its announced 40 bytes to 0.
    const Case cases[] = {
        {1, 5, 1, 5, 0},          {2, 7, 2, 7, 0},    {1024, 40, 1024, 0, 0}, {0, 0, -1, -1, 0},
        {0, 12, -1, -1, 0},       {5, 0, -1, -1, 1},  {2, -4, -1, -1, 1},     {1, kMaxNetPayload + 1, -1, -1, 1},
        {-1024, 0, -1, -1, 1},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        // The factory returns a raw pointer that the caller must delete.
        std::unique_ptr<cl_NetMessage> made(cl_NetMessageFactory::CreateNetMessage({c.type, c.size}));
        const std::string name = std::to_string(c.type) + "/" + std::to_string(c.size);
        if (c.madeType < 0) {
            EXPECT_EQ(made, nullptr) << name;
        } else {
            ASSERT_NE(made, nullptr) << name;
            EXPECT_EQ(made->GetType(), c.madeType) << name;
            EXPECT_EQ(made->GetSize(), c.madeSize) << name;
            EXPECT_EQ(made->GetData() != nullptr, c.madeSize > 0) << name;
        }
        EXPECT_EQ(log.Errors(), c.errors) << name << "\n" << log.All();
    }
    log.lines.clear();
    delete cl_NetMessageFactory::CreateNetMessage({77, 0});
    EXPECT_EQ(log.Count("Couldn't interpret received header!"), 1);
}

} // namespace
