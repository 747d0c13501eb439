/*
 * Frames messages for a byte stream and takes such a stream apart again. On the wire a message is
 * two little-endian 32-bit integers, type and payload size, followed by the payload.
 * EncodeNetMessage appends that form to a string; on the receiving side cl_NetMessageReader
 * collects bytes through Feed, cuts out complete messages in Parse and hands them over one by one
 * through Next. CheckNetHeader is the common gate: both the factory and the reader ask it before
 * anything is allocated from a received size.
 */
#include "net/NetMessage.h"
#include <cstring>
#include "common/Logger.h"

// A negative size is stored as 0, because derived constructors cast m_Size to size_t for the
// resize, where -1 would become an enormous length.
cl_NetMessage::cl_NetMessage(int32_t type, int32_t size) : m_Type(type), m_Size(size < 0 ? 0 : size)
{
}

const char* cl_NetMessage::GetData() const
{
    // An empty payload gives null instead of a pointer to no bytes, so callers can test the
    // pointer, as EncodeNetMessage does.
    return m_Payload.empty() ? nullptr : m_Payload.data();
}

char* cl_NetMessage::GetData()
{
    return m_Payload.empty() ? nullptr : m_Payload.data();
}

cl_NetString::cl_NetString(int32_t size) : cl_NetMessage(NETMSG_STRING, size)
{
    m_Payload.resize(static_cast<size_t>(m_Size));
}

cl_NetNotification::cl_NetNotification(int32_t payloadSize) : cl_NetMessage(NETMSG_NOTIFICATION, payloadSize)
{
    m_Payload.resize(static_cast<size_t>(m_Size));
}

cl_NetNotification::cl_NetNotification(const std::string& text, en_NotificationType type)
    : cl_NetNotification(text.data(), text.size(), type)
{
}

// The payload is the notification type in four bytes, then the text without a terminator. "hi"
// therefore gives a size of 6, and GetText recovers its length as 6 - 4 = 2.
cl_NetNotification::cl_NetNotification(const char* text, size_t length, en_NotificationType type)
    : cl_NetMessage(NETMSG_NOTIFICATION, 0)
{
    m_Size = static_cast<int32_t>(length + 4);
    m_Payload.resize(length + 4);
    WriteInt32LE(type, m_Payload.data());
    if (length)
        std::memcpy(m_Payload.data() + 4, text, length);
}

int32_t cl_NetNotification::GetNotificationType() const
{
    // A received notification may announce fewer than four bytes; it then reads as type 0 with an
    // empty text instead of reading past the payload.
    return m_Payload.size() < 4 ? 0 : ReadInt32LE(m_Payload.data());
}

std::string cl_NetNotification::GetText() const
{
    return m_Payload.size() < 4 ? std::string() : std::string(m_Payload.data() + 4, m_Payload.size() - 4);
}

cl_NetVoid::cl_NetVoid(int32_t type) : cl_NetMessage(type, 0)
{
}

int32_t ReadInt32LE(const char* bytes)
{
    // Plain char may be signed, and a byte such as 0xff would then spread its sign over the higher
    // bytes. Through unsigned char, the bytes 2C 01 00 00 give 0x2C + (1 << 8) = 300 on any host
    // byte order.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    const uint32_t value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return static_cast<int32_t>(value);
}

void WriteInt32LE(int32_t value, char* bytes)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void EncodeNetHeader(const st_NetMsgHeader& header, unsigned char bytes[kNetHeaderBytes])
{
    WriteInt32LE(header.type, reinterpret_cast<char*>(bytes));
    WriteInt32LE(header.size, reinterpret_cast<char*>(bytes) + 4);
}

st_NetMsgHeader DecodeNetHeader(const unsigned char bytes[kNetHeaderBytes])
{
    st_NetMsgHeader header;
    header.type = ReadInt32LE(reinterpret_cast<const char*>(bytes));
    header.size = ReadInt32LE(reinterpret_cast<const char*>(bytes) + 4);
    return header;
}

// Judges a header before its size is used. For a skipped or quit header the size field is not
// looked at; for the two types with a payload it must lie between 0 and kMaxNetPayload, both
// included.
en_NetHeaderCheck CheckNetHeader(const st_NetMsgHeader& header)
{
    switch (header.type) {
    case NETMSG_NONE:
        return NETHEADER_SKIP;
    case NETMSG_QUIT:
        // The quit message has no payload, whatever the header says.
        return NETHEADER_MESSAGE;
    case NETMSG_STRING:
    case NETMSG_NOTIFICATION:
        return header.size < 0 || header.size > kMaxNetPayload ? NETHEADER_BAD_SIZE : NETHEADER_MESSAGE;
    default:
        return NETHEADER_BAD_TYPE;
    }
}

void EncodeNetMessage(const cl_NetMessage& message, std::string& out)
{
    unsigned char header[kNetHeaderBytes];
    EncodeNetHeader({message.GetType(), message.GetSize()}, header);
    out.append(reinterpret_cast<const char*>(header), kNetHeaderBytes);
    if (message.GetData() && message.GetSize() > 0)
        out.append(message.GetData(), static_cast<size_t>(message.GetSize()));
}

// The caller owns the returned object. Null means either a header to skip or a rejected one, and
// only the latter is logged. String and notification objects come with their payload already sized
// but not filled.
cl_NetMessage* cl_NetMessageFactory::CreateNetMessage(const st_NetMsgHeader& header)
{
    switch (CheckNetHeader(header)) {
    case NETHEADER_SKIP:
        return nullptr;
    case NETHEADER_BAD_TYPE:
        LOG_ERROR("Couldn't interpret received header!");
        return nullptr;
    case NETHEADER_BAD_SIZE:
        LOG_ERROR("Received header announces %i payload bytes; at most %i are taken.", header.size, kMaxNetPayload);
        return nullptr;
    case NETHEADER_MESSAGE:
        break;
    }
    if (header.type == NETMSG_STRING)
        return new cl_NetString(header.size);
    if (header.type == NETMSG_NOTIFICATION)
        return new cl_NetNotification(header.size);
    return new cl_NetVoid(NETMSG_QUIT);
}

// Accepts pieces of any length, since message borders need not match them. Once a header was
// rejected the position of the next one is unknown, so later input is dropped.
void cl_NetMessageReader::Feed(const char* data, size_t size)
{
    if (m_Failed)
        return;
    m_Buffer.append(data, size);
    Parse();
}

// Hands out messages in order of arrival and passes ownership along. Null only says that none is
// ready; messages completed before a failure can still be fetched.
std::unique_ptr<cl_NetMessage> cl_NetMessageReader::Next()
{
    if (m_Ready.empty())
        return nullptr;
    std::unique_ptr<cl_NetMessage> message = std::move(m_Ready.front());
    m_Ready.pop_front();
    return message;
}

void cl_NetMessageReader::Parse()
{
    while (!m_Failed && m_Buffer.size() - m_Offset >= kNetHeaderBytes) {
        const st_NetMsgHeader header =
            DecodeNetHeader(reinterpret_cast<const unsigned char*>(m_Buffer.data() + m_Offset));
        const en_NetHeaderCheck check = CheckNetHeader(header);
        if (check == NETHEADER_BAD_TYPE || check == NETHEADER_BAD_SIZE) {
            m_Failed = true;
            m_Error = check == NETHEADER_BAD_TYPE ? "unknown message type " + std::to_string(header.type)
                                                  : "payload size " + std::to_string(header.size) + " out of range";
            break;
        }
        if (check == NETHEADER_SKIP) {
            m_Offset += kNetHeaderBytes;
            continue;
        }
        // A quit header may carry any size, even a negative one, so its payload is fixed at 0 here
        // and the next header is expected right behind it.
        const size_t payload = header.type == NETMSG_QUIT ? 0 : static_cast<size_t>(header.size);
        // An incomplete message stays in the buffer with m_Offset still at its header, so the next
        // Feed decodes the header again. With a size of 10 and only 4 payload bytes received,
        // nothing is consumed.
        if (m_Buffer.size() - m_Offset < kNetHeaderBytes + payload)
            break;
        std::unique_ptr<cl_NetMessage> message(cl_NetMessageFactory::CreateNetMessage(header));
        if (payload)
            std::memcpy(message->GetData(), m_Buffer.data() + m_Offset + kNetHeaderBytes, payload);
        m_Ready.push_back(std::move(message));
        m_Offset += kNetHeaderBytes + payload;
    }
    // Drop what was read once it is worth the copy.
    if (m_Offset > 0 && (m_Offset == m_Buffer.size() || m_Offset > 65536)) {
        m_Buffer.erase(0, m_Offset);
        m_Offset = 0;
    }
}
