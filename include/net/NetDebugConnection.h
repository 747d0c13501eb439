#pragma once
#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include "net/NetMessage.h"

class cl_NetDebug;

// One accepted TCP connection of the debug link. It reads messages in the background and
// writes queued messages one at a time, each whole and in order. Every socket operation runs
// on the I/O thread that runs the io_context: Send from another thread only queues and asks
// that thread to start the write.
class cl_NetDebugConnection : public boost::enable_shared_from_this<cl_NetDebugConnection> {
public:
    typedef boost::shared_ptr<cl_NetDebugConnection> Pointer;

    static Pointer Create(boost::asio::io_context& ioService);
    ~cl_NetDebugConnection();
    cl_NetDebugConnection(const cl_NetDebugConnection&) = delete;
    cl_NetDebugConnection& operator=(const cl_NetDebugConnection&) = delete;

    boost::asio::ip::tcp::socket& GetSocket() { return m_Socket; }
    // I/O thread: sets the owner and starts reading.
    void Start(cl_NetDebug* owner);
    void Receive();
    void OnReceive(const boost::system::error_code& error);
    void DispatchIncomingMessage();
    // Any thread: takes the message over and queues it.
    void Send(cl_NetMessage* message);
    // I/O thread: starts writing the oldest queued message when no write is pending.
    void Send();
    void OnSend(const boost::system::error_code& error, size_t bytes);
    // I/O thread: a quit header written at once (never blocking on a full socket), then the
    // wait that lets the peer read it.
    void SendQuit();
    // I/O thread: closes the socket and detaches from the owner; only the first call acts.
    void Stop();

    bool IsStarted() const { return m_Started; }
    // What follows a quit header; 500 ms unless set. Tests set it to count instead of sleep.
    void SetQuitWait(std::function<void()> wait) { m_QuitWait = std::move(wait); }
    size_t GetQueuedCount();

private:
    explicit cl_NetDebugConnection(boost::asio::io_context& ioService);
    void StartWrite();  // sendMutex held, sendState 0, a message queued
    void WriteHeader();
    // Logged by the owner's main thread (the logger is the main thread's); directly without one.
    void LogLater(int type, int line, const char* function, const std::string& text);

    int m_SendState = 0;
    int m_ReceiveState = 0;
    boost::asio::ip::tcp::socket m_Socket;
    std::atomic<bool> m_Started{false};
    cl_NetDebug* m_Owner = nullptr;
    cl_NetMessage* m_Outgoing = nullptr;
    cl_NetMessage* m_Incoming = nullptr;
    st_NetMsgHeader m_Header;
    unsigned char m_HeaderBytes[kNetHeaderBytes] = {};
    unsigned char m_OutHeaderBytes[kNetHeaderBytes] = {};
    std::list<cl_NetMessage*> m_SendQueue;
    std::recursive_mutex m_SendMutex;
    // A Send() is posted to the I/O thread and has not run yet.
    bool m_SendPosted = false;
    std::function<void()> m_QuitWait;
};
