#pragma once
// A debug tool for the tests: a blocking TCP client on the loopback address that writes
// messages and reads them back through the wire reader.
#include <memory>
#include <string>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include "net/NetMessage.h"

class cl_NetTestClient {
public:
    explicit cl_NetTestClient(int port) : m_Socket(m_Io)
    {
        m_Socket.connect({boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)});
    }

    // A peer that was cut off makes the write fail; tolerated when asked to.
    void Write(const std::string& bytes, bool mayFail = false)
    {
        boost::system::error_code error;
        boost::asio::write(m_Socket, boost::asio::buffer(bytes), error);
        if (error && !mayFail)
            throw boost::system::system_error(error);
    }
    void Request(en_NotificationType type, const std::string& text)
    {
        std::string bytes;
        EncodeNetMessage(cl_NetNotification(text, type), bytes);
        Write(bytes);
    }

    // The next message; null when the server closed the connection (or the stream broke).
    std::unique_ptr<cl_NetMessage> Read()
    {
        for (;;) {
            if (std::unique_ptr<cl_NetMessage> message = m_Reader.Next())
                return message;
            if (m_Reader.IsFailed())
                return nullptr;
            char buffer[65536];
            boost::system::error_code error;
            const size_t got = m_Socket.read_some(boost::asio::buffer(buffer), error);
            if (error)
                return nullptr;
            m_Reader.Feed(buffer, got);
        }
    }
    // The text of the next notification of the type that begins with the prefix, skipping
    // others; "<closed>" at the end.
    std::string ReadNotification(en_NotificationType type, const std::string& prefix = "")
    {
        while (std::unique_ptr<cl_NetMessage> message = Read()) {
            auto* notification = dynamic_cast<cl_NetNotification*>(message.get());
            if (notification && notification->GetNotificationType() == type &&
                notification->GetText().compare(0, prefix.size(), prefix) == 0)
                return notification->GetText();
        }
        return "<closed>";
    }
    // True when the server closed the connection; messages before the end are skipped.
    bool ReadsToEnd()
    {
        while (Read()) {
        }
        return !m_Reader.IsFailed();
    }

private:
    boost::asio::io_context m_Io;
    boost::asio::ip::tcp::socket m_Socket;
    cl_NetMessageReader m_Reader;
};
