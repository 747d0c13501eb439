/*
 * Carries framed messages over one socket: a fixed header with type and size, then the payload if
 * there is one. Reading and writing are separate chains of asynchronous steps, each with a state
 * of 0 for idle, 1 for header and 2 for payload. Other threads may queue messages, but the writes
 * themselves start on the I/O thread. Pending handlers hold a shared pointer, so the connection
 * outlives them. Stop closes the socket, which ends both chains, and reports the loss to the
 * owner.
 */
#include "net/NetDebugConnection.h"
#include <chrono>
#include <thread>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include "common/Logger.h"
#include "net/NetDebug.h"

namespace {

// Half a second for the peer to read the quit before the socket closes. It blocks the calling
// thread; SetQuitWait can replace it.
void WaitForPeerToRead()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

} // namespace

// The handlers use shared_from_this, which works only on an object that a shared pointer owns, so
// connections are made here.
cl_NetDebugConnection::Pointer cl_NetDebugConnection::Create(boost::asio::io_context& ioService)
{
    return Pointer(new cl_NetDebugConnection(ioService));
}

cl_NetDebugConnection::cl_NetDebugConnection(boost::asio::io_context& ioService)
    : m_Socket(ioService), m_QuitWait(WaitForPeerToRead)
{
}

// Stop still has work here if the I/O service was destroyed with our handlers pending. Messages
// that were never fully sent or received are freed afterwards.
cl_NetDebugConnection::~cl_NetDebugConnection()
{
    Stop();
    for (cl_NetMessage* message : m_SendQueue)
        delete message;
    delete m_Outgoing;
    delete m_Incoming;
}

// Once there is an owner, lines go to its queue, because the handlers run on the I/O thread.
void cl_NetDebugConnection::LogLater(int type, int line, const char* function, const std::string& text)
{
    if (m_Owner)
        m_Owner->QueueLog(type, __FILE__, line, function, text);
    else
        RuvoLogMessage(type, __FILE__, line, function, text);
}

void cl_NetDebugConnection::Start(cl_NetDebug* owner)
{
    m_Owner = owner;
    // Must be set before the first read: OnReceive takes an error on a connection that is not
    // started for our own close and stays silent.
    m_Started = true;
    Receive();
}

void cl_NetDebugConnection::Receive()
{
    // After a quit has closed the socket, the read chain ends here.
    if (!m_Socket.is_open() || m_ReceiveState != 0) {
        m_ReceiveState = 0;
        return;
    }
    m_ReceiveState = 1;
    Pointer self = shared_from_this();
    // Completes only with the whole header or an error, so OnReceive does not see a partial one.
    boost::asio::async_read(m_Socket, boost::asio::buffer(m_HeaderBytes, kNetHeaderBytes),
                            [self](const boost::system::error_code& error, size_t) { self->OnReceive(error); });
}

// Handles both read steps. A header announcing 12 bytes starts a second read of 12, while one
// announcing 0 is a complete message and is dispatched directly.
void cl_NetDebugConnection::OnReceive(const boost::system::error_code& error)
{
    if (error) {
        m_ReceiveState = 0;
        // Our own close cancels the read: nothing went wrong then.
        if (!m_Started)
            return;
        LogLater(LOGTYPE_ERROR, __LINE__, __FUNCTION__, "Receiving data failed... Stopping.");
        Stop();
        return;
    }
    if (m_ReceiveState == 1) {
        m_Header = DecodeNetHeader(m_HeaderBytes);
        const en_NetHeaderCheck check = CheckNetHeader(m_Header);
        if (check == NETHEADER_BAD_TYPE || check == NETHEADER_BAD_SIZE) {
            // What follows cannot be framed any more: the peer is cut off, the server stays.
            LogLater(LOGTYPE_ERROR, __LINE__, __FUNCTION__,
                     check == NETHEADER_BAD_TYPE
                         ? string_format("Couldn't interpret received header! Type %i; closing the connection.",
                                         m_Header.type)
                         : string_format("Received header announces %i payload bytes; closing the connection.",
                                         m_Header.size));
            m_ReceiveState = 0;
            Stop();
            return;
        }
        m_Incoming = cl_NetMessageFactory::CreateNetMessage(m_Header);
        if (!m_Incoming) {
            m_ReceiveState = 0;
            Receive();
            return;
        }
        if (m_Incoming->GetSize() > 0) {
            m_ReceiveState = 2;
            // The payload is read straight into the message's buffer, so m_Incoming must stay in
            // place until this read completes.
            Pointer self = shared_from_this();
            boost::asio::async_read(
                m_Socket, boost::asio::buffer(m_Incoming->GetData(), static_cast<size_t>(m_Incoming->GetSize())),
                [self](const boost::system::error_code& e, size_t) { self->OnReceive(e); });
            return;
        }
    }
    DispatchIncomingMessage();
    Receive();
}

void cl_NetDebugConnection::DispatchIncomingMessage()
{
    // Cleared first, so that the destructor cannot free a message the owner has taken. State 0 is
    // what Receive needs to start the next read.
    cl_NetMessage* message = m_Incoming;
    m_Incoming = nullptr;
    m_ReceiveState = 0;
    if (!message)
        return;
    // A quit ends this connection here: handled later on the main thread, it could no longer
    // tell this tool from one that connected in between.
    if (message->GetType() == NETMSG_QUIT) {
        delete message;
        Stop();
        return;
    }
    if (m_Owner)
        m_Owner->ReceiveMessage(message);
    else
        delete message;
}

// Takes ownership and may be called from outside the I/O thread. Three messages queued before that
// thread gets to run cause one post; during a write none is needed, since OnSend fetches the next
// message itself.
void cl_NetDebugConnection::Send(cl_NetMessage* message)
{
    if (!message)
        return;
    bool post = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_SendMutex);
        m_SendQueue.push_back(message);
        if (m_SendState == 0 && !m_SendPosted) {
            m_SendPosted = true;
            post = true;
        }
    }
    if (post) {
        Pointer self = shared_from_this();
        boost::asio::post(m_Socket.get_executor(), [self] { self->Send(); });
    }
}

void cl_NetDebugConnection::Send()
{
    std::lock_guard<std::recursive_mutex> lock(m_SendMutex);
    m_SendPosted = false;
    // Stop resets the state while a cancelled write may still use its message, so m_Outgoing is
    // checked as well. With the socket closed, queued messages stay until the destructor frees
    // them.
    if (m_SendState == 0 && m_Socket.is_open() && !m_Outgoing && !m_SendQueue.empty())
        StartWrite();
}

// The caller must hold m_SendMutex and have checked that the queue is not empty.
void cl_NetDebugConnection::StartWrite()
{
    m_Outgoing = m_SendQueue.front();
    m_SendQueue.pop_front();
    m_SendState = 1;
    WriteHeader();
}

void cl_NetDebugConnection::WriteHeader()
{
    // Encoded into a member, because the bytes must last until the write completes.
    EncodeNetHeader({m_Outgoing->GetType(), m_Outgoing->GetSize()}, m_OutHeaderBytes);
    Pointer self = shared_from_this();
    boost::asio::async_write(m_Socket, boost::asio::buffer(m_OutHeaderBytes, kNetHeaderBytes),
                             [self](const boost::system::error_code& e, size_t n) { self->OnSend(e, n); });
}

// Handles both write steps: a written header leads to the payload if there is one, otherwise the
// message is freed and the next one started.
void cl_NetDebugConnection::OnSend(const boost::system::error_code& error, size_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_SendMutex);
    if (error) {
        m_SendState = 0;
        delete m_Outgoing;
        m_Outgoing = nullptr;
        if (!m_Started)
            return;
        LogLater(LOGTYPE_WARNING, __LINE__, __FUNCTION__, "Sending data failed...");
        // Stop locks m_SendMutex again, so it has to be recursive. It also takes the owner's
        // connection mutex, so nobody may call Send while holding that one.
        Stop();
        return;
    }
    if (m_SendState == 1 && m_Outgoing->GetSize() > 0 && m_Outgoing->GetData()) {
        m_SendState = 2;
        Pointer self = shared_from_this();
        boost::asio::async_write(
            m_Socket, boost::asio::buffer(m_Outgoing->GetData(), static_cast<size_t>(m_Outgoing->GetSize())),
            [self](const boost::system::error_code& e, size_t n) { self->OnSend(e, n); });
        return;
    }
    delete m_Outgoing;
    m_Outgoing = nullptr;
    m_SendState = 0;
    if (!m_SendQueue.empty() && m_Socket.is_open())
        StartWrite();
}

// Skips the send queue, because Stop follows and queued messages would not be written any more.
void cl_NetDebugConnection::SendQuit()
{
    if (!m_Socket.is_open())
        return;
    unsigned char quit[kNetHeaderBytes];
    EncodeNetHeader({NETMSG_QUIT, 0}, quit);
    // A peer that reads nothing must not hang the I/O thread: one try, whatever fits.
    boost::system::error_code ignored;
    m_Socket.non_blocking(true, ignored);
    m_Socket.write_some(boost::asio::buffer(quit, kNetHeaderBytes), ignored);
    if (m_QuitWait)
        m_QuitWait();
}

void cl_NetDebugConnection::Stop()
{
    // Only the first call after Start does the work. Clearing the flag before closing also tells
    // the cancelled handlers that the error is our own.
    if (!m_Started.exchange(false))
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_SendMutex);
        m_SendState = 0;
    }
    m_ReceiveState = 0;
    if (m_Socket.is_open()) {
        boost::system::error_code ignored;
        m_Socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    }
    // This can release the owner's reference, so callers keep one of their own: the handlers
    // through self, the owner through a local pointer.
    if (m_Owner)
        m_Owner->NotifyConnectionLoss(this);
}

// A message being written still counts: two waiting and one under way give 3.
size_t cl_NetDebugConnection::GetQueuedCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_SendMutex);
    return m_SendQueue.size() + (m_Outgoing ? 1 : 0);
}
