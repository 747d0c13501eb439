#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// What the first four bytes of a notification's payload say.
enum en_NotificationType : int32_t {
    NT_LOG = 1,
    NT_SEQUENCE_STARTED = 2,
    NT_SEQUENCE_ENDED = 3,
    NT_ACTION_STARTED = 4,
    NT_ACTION_ENDED = 5,
    NT_CHAPTER_LOADED = 7,
    NT_SCENE_CHANGED = 8,
    NT_TIME = 9,
    NT_GET_SEQUENCE = 10,
    NT_GET_THINGS = 11,
    NT_GET_ANIMATIONS = 12,
    NT_GET_EMOTIONS = 13,
    NT_GET_VISUAL_STATES = 15,
    NT_GET_SCENE_NODES = 16,
    NT_GET_SCENE_NODE = 17,
    NT_TIME_CONTROL = 18,
    NT_GET_ACTIVE_SEQUENCES = 19,
    NT_GET_SEQUENCES = 20,
    NT_EXECUTE_SCRIPT = 21,
    NT_THING_LIST = 22,
    NT_ANIM_LIST = 23,
    NT_EMO_LIST = 24,
    NT_VS_LIST = 26,
    NT_SN_LIST = 27,
    NT_SCENE_NODE = 28,
    NT_ASSET = 29,
    NT_PLAY_SEQUENCE = 30,
    NT_ABORT_SEQUENCE = 31,
    NT_SAVE_ASSET = 32,
    NT_LOOKUP_ASSET = 33,
    NT_RELOAD_SCRIPTS = 34,
    NT_ACTIVE_SEQ_LIST = 35,
    NT_SEQ_LIST = 36,
};

// Message types of the wire header.
enum en_NetMessageType : int32_t {
    NETMSG_NONE = 0,
    NETMSG_STRING = 1,
    NETMSG_NOTIFICATION = 2,
    NETMSG_QUIT = 1024,
};

// Every message is this header (two little-endian 32-bit integers) and then size payload bytes.
struct st_NetMsgHeader {
    int32_t type = 0;
    int32_t size = 0;
};

static constexpr size_t kNetHeaderBytes = 8;
// The largest payload a peer may announce: a whole asset's XML fits many times over, and a
// broken or hostile header cannot make us allocate gigabytes.
static constexpr int32_t kMaxNetPayload = 16 * 1024 * 1024;

// Base of all messages; owns its payload.
class cl_NetMessage {
public:
    cl_NetMessage(int32_t type, int32_t size);
    virtual ~cl_NetMessage() = default;
    virtual const char* GetData() const;
    virtual char* GetData();

    int32_t GetType() const { return m_Type; }
    int32_t GetSize() const { return m_Size; }

protected:
    int32_t m_Type;
    int32_t m_Size;
    std::vector<char> m_Payload;
};

// Text the server does not act on.
class cl_NetString : public cl_NetMessage {
public:
    explicit cl_NetString(int32_t size);
};

// Four bytes of notification type, then text without terminator.
class cl_NetNotification : public cl_NetMessage {
public:
    // An empty payload of the given size, for a read to fill.
    explicit cl_NetNotification(int32_t payloadSize);
    cl_NetNotification(const std::string& text, en_NotificationType type);
    cl_NetNotification(const char* text, size_t length, en_NotificationType type);

    // Both 0 / "" when the payload is shorter than four bytes.
    int32_t GetNotificationType() const;
    std::string GetText() const;
};

// No payload: the quit message.
class cl_NetVoid : public cl_NetMessage {
public:
    explicit cl_NetVoid(int32_t type = NETMSG_QUIT);
    const char* GetData() const override { return nullptr; }
    char* GetData() override { return nullptr; }
};

// What a received header means before its payload is read.
enum en_NetHeaderCheck {
    NETHEADER_MESSAGE,   // a known type with a sound size: read the payload
    NETHEADER_SKIP,      // type 0: nothing to make
    NETHEADER_BAD_TYPE,  // a type nobody knows
    NETHEADER_BAD_SIZE,  // negative or above kMaxNetPayload
};

en_NetHeaderCheck CheckNetHeader(const st_NetMsgHeader& header);
void EncodeNetHeader(const st_NetMsgHeader& header, unsigned char bytes[kNetHeaderBytes]);
st_NetMsgHeader DecodeNetHeader(const unsigned char bytes[kNetHeaderBytes]);
// Appends the message as it goes on the wire: header, then payload.
void EncodeNetMessage(const cl_NetMessage& message, std::string& out);
int32_t ReadInt32LE(const char* bytes);
void WriteInt32LE(int32_t value, char* bytes);

class cl_NetMessageFactory {
public:
    // The message to read the payload into (the caller owns it); null for type 0, and null
    // with a logged error for a type nobody knows or a size out of range.
    static cl_NetMessage* CreateNetMessage(const st_NetMsgHeader& header);
};

// Turns a byte stream into messages, as a connection reads it. After a bad header it is
// failed for good: the rest of that stream cannot be trusted.
class cl_NetMessageReader {
public:
    void Feed(const char* data, size_t size);
    // The oldest complete message, or null.
    std::unique_ptr<cl_NetMessage> Next();
    bool IsFailed() const { return m_Failed; }
    // How the stream failed ("" while it has not).
    const std::string& GetError() const { return m_Error; }

private:
    void Parse();

    std::string m_Buffer;
    size_t m_Offset = 0;
    std::deque<std::unique_ptr<cl_NetMessage>> m_Ready;
    bool m_Failed = false;
    std::string m_Error;
};
