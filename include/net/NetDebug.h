#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include "assets/IActionListener.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ILogListener.h"
#include "common/Interfaces/ISingleton.h"
#include "gamecomponents/sequenceplayer/ISequencePlayerListener.h"
#include "net/NetDebugConnection.h"
#include "net/NetMessage.h"

class cl_Asset;

// The port of the switch --debug-link and of the preference "debuglinkport" when none is given.
static constexpr int kDefaultDebugLinkPort = 47300;
class cl_SequencePlayer;

// The debug link's server: one remote tool at a time inspects and drives the running game.
// Sockets run on an I/O thread of its own; what arrives is queued and handled on the main
// thread in Update. It listens on the loopback address only.
class cl_NetDebug : public ISingleton<cl_NetDebug>,
                    public ILogListener,
                    public IGameTimeListener,
                    public ISequencePlayerListener,
                    public IActionListener {
public:
    cl_NetDebug();
    ~cl_NetDebug() override;

    // (Re)starts the server on the port (0: any free one, see GetPort); false, logged, when the
    // port cannot be opened.
    bool Init(int port);
    void DeInit();
    bool IsRunning() const { return m_Running; }
    // The port listened on; 0 while not running.
    int GetPort() const { return m_Port; }
    // The address listened on ("" while not running).
    std::string GetListenAddress() const { return m_Running ? m_Endpoint.address().to_string() : std::string(); }

    bool Log(const std::string& message, en_LogTypeFlag type) override;
    void Update(float dt) override;

    // To the current connection; freed when there is none.
    void SendMessage(cl_NetMessage* message);
    // Any thread (the connection's): queued for the main thread.
    void ReceiveMessage(cl_NetMessage* message);
    // A line the I/O thread wants logged; the main thread logs it in its next Update.
    void QueueLog(int type, const char* file, int line, const char* function, const std::string& text);
    void UpdateMessageQueue();
    void HandleMessage(cl_NetMessage* message);
    void HandleNotification(en_NotificationType type, const std::string& text);

    void AwaitConnection();
    void OnNewConnection(cl_NetDebugConnection::Pointer connection, const boost::system::error_code& error);
    cl_NetDebugConnection::Pointer GetCurrentConnection() const;
    cl_NetDebugConnection* NotifyConnectionLoss(cl_NetDebugConnection* connection);
    // Connections accepted since construction.
    int GetAcceptedCount() const;

    void OnSceneChanged(const std::string& sceneId);
    void OnChapterLoaded(const std::string& chapterId);
    void OnPaused(bool paused);

    void OnSequenceStarted(cl_SequenceAsset* sequence, int channel) override;
    void OnSequenceLocked(cl_SequenceAsset* sequence) override;
    void OnSequenceAborted(cl_SequenceAsset* sequence) override;
    void OnSeqeuenceDone(cl_SequenceAsset* sequence) override;
    void OnActivated(cl_SeqAction* action) override;
    void OnStarted(cl_SeqAction* action) override;
    void OnDone(cl_SeqAction* action, bool success) override;
    void OnAborted(cl_SeqAction* action, bool skipped) override;

    cl_NetNotification* GetSeqListMsg();
    cl_NetNotification* GetActiveSeqListMsg();
    cl_NetNotification* GetSNListMsg(const std::string& unused);
    cl_NetNotification* GetVSListMsg(const std::string& name);
    cl_NetNotification* GetAnimListMsg(const std::string& name);
    cl_NetNotification* GetEmoListMsg(const std::string& characterId);
    cl_NetNotification* GetThingListMsg(const std::string& id);

    // "untouched", "okay" or "changed": the sequence's file against its stored hash.
    static std::string HashState(cl_Asset* asset);
    // What a connection does after writing a quit header (500 ms by default); set before Init.
    void SetQuitWait(std::function<void()> wait) { m_QuitWait = std::move(wait); }
    // Where messages go instead of a connection while set (tests, hosts that embed the server).
    void SetTap(std::function<void(std::unique_ptr<cl_NetMessage>)> tap) { m_Tap = std::move(tap); }
    // Messages the last Update handled.
    size_t GetLastHandledCount() const { return m_LastHandled; }
    // Received messages waiting for the next Update.
    size_t GetWaitingCount();

private:
    struct st_PendingLog {
        int type;
        const char* file;
        int line;
        const char* function;
        std::string text;
    };
    // Posts the work to the I/O thread and waits until it has run (main thread).
    void RunOnIoThread(const std::function<void()>& work);
    void Unregister();
    void DetachActions(cl_SequenceAsset* sequence);
    void Send(en_NotificationType type, const std::string& text);

    bool m_Running = false;
    bool m_ReportTime = false;
    int m_Port = 0;
    mutable std::mutex m_ConnectionMutex;
    cl_NetDebugConnection::Pointer m_CurrentConnection;
    int m_AcceptedCount = 0;
    std::unique_ptr<boost::asio::io_context> m_IoService;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_Work;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> m_Acceptor;
    boost::asio::ip::tcp::endpoint m_Endpoint;
    std::thread m_IoThread;
    std::deque<cl_NetMessage*> m_ReceivedQueue;
    std::deque<st_PendingLog> m_PendingLogs;
    std::recursive_mutex m_QueueMutex;
    std::function<void()> m_QuitWait;
    std::function<void(std::unique_ptr<cl_NetMessage>)> m_Tap;
    // The player we registered with, and the sequences whose actions we listen to.
    cl_SequencePlayer* m_Player = nullptr;
    std::set<cl_SequenceAsset*> m_Attached;
    bool m_LogListener = false;
    size_t m_LastHandled = 0;
};
