/*
 * Serves one debugging tool at a time over TCP. A thread of its own accepts the connection and
 * reads messages, while requests are carried out on the thread that calls Update, since they touch
 * assets, scenes and scripts. Received messages and the I/O thread's log lines wait in two queues
 * under one mutex until UpdateMessageQueue takes them out. Replies and events, such as a started
 * sequence, leave through SendMessage, which passes them to the tap if one is set, else to the
 * current connection. Init must succeed before anything can connect, and DeInit closes the
 * sockets, drops the listeners and ends the thread in that order.
 */
#include "net/NetDebug.h"
#include <future>
#include <boost/asio/post.hpp>
#include "assets/cl_SeqAction.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_PoolManager.h"
#include "common/CommonIncludes.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/Seam.h"
#include "common/cl_RuvodataLoader.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/scene/cl_Scene.h"
#include "net/INetGameControl.h"
#include "sound/Sound.h"
#include "sound/SoundPool.h"

cl_NetDebug::cl_NetDebug() = default;

cl_NetDebug::~cl_NetDebug()
{
    DeInit();
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    // DeInit drains the queue only if the link was running. Messages given to ReceiveMessage
    // without a running link are still owned here and are freed unhandled.
    for (cl_NetMessage* message : m_ReceivedQueue)
        delete message;
    m_ReceivedQueue.clear();
}

// Returns false with nothing left open when the port is out of range or a socket step fails; a
// link that was running before has been shut down by then. Port 0 is accepted and lets the system
// pick a free port.
bool cl_NetDebug::Init(int port)
{
    DeInit();
    if (port < 0 || port > 65535) {
        LOG_ERROR("The debug link cannot listen on port %i.", port);
        return false;
    }
    m_IoService = std::make_unique<boost::asio::io_context>();
    m_Acceptor = std::make_unique<boost::asio::ip::tcp::acceptor>(*m_IoService);
    // Loopback only: the link runs scripts and rewrites assets, so it is no door to the network.
    m_Endpoint = boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
    // Each step runs only while the error is clear, so the first failure skips the rest and is the
    // one that gets logged.
    boost::system::error_code error;
    m_Acceptor->open(m_Endpoint.protocol(), error);
    if (!error)
        m_Acceptor->set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), error);
    if (!error)
        m_Acceptor->bind(m_Endpoint, error);
    if (!error)
        m_Acceptor->listen(128, error);
    if (error) {
        LOG_ERROR("The debug link cannot listen on port %i: %s", port, error.message().c_str());
        // The acceptor refers to the I/O service and has to go before it.
        m_Acceptor.reset();
        m_IoService.reset();
        return false;
    }
    // Read back from the socket, because with a requested port of 0 only the socket knows the real
    // one.
    m_Port = m_Acceptor->local_endpoint(error).port();

    // The log flag and m_Player record which registrations were made, so that Unregister undoes
    // just those.
    if (cl_Logger* logger = cl_Logger::GetSingleton()) {
        logger->AddLogListener(this);
        m_LogListener = true;
    }
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->RegisterListener(this, "default", 0);
    cl_GameComponents* components = cl_GameComponents::GetSingleton();
    m_Player = components ? components->GetSequencePlayer() : nullptr;
    if (m_Player)
        m_Player->RegisterListener(this);

    // The first accept is armed before the thread starts, so no other thread touches the acceptor
    // yet. The work guard then keeps run() from returning when no handler is pending, which
    // RunOnIoThread relies on.
    AwaitConnection();
    m_Work = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
        m_IoService->get_executor());
    m_IoThread = std::thread([io = m_IoService.get()] { io->run(); });
    // Until this is set DeInit does nothing, which is why the failure path above cleans up for
    // itself.
    m_Running = true;
    LOG_INFO("The debug link listens on 127.0.0.1:%i.", m_Port);
    return true;
}

// Runs work on the I/O thread and blocks until it is done, so the posted handler may refer to
// locals of this call. It needs a running I/O thread and must not be called from that thread,
// which would then wait for itself forever.
void cl_NetDebug::RunOnIoThread(const std::function<void()>& work)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    boost::asio::post(*m_IoService, [&work, &done] {
        work();
        done.set_value();
    });
    finished.wait();
}

// Does nothing unless Init succeeded, so a second call or the one from the destructor is harmless.
void cl_NetDebug::DeInit()
{
    if (!m_Running)
        return;
    // The tool hears the quit and the door closes on the I/O thread, which owns the sockets.
    RunOnIoThread([this] {
        if (cl_NetDebugConnection::Pointer connection = GetCurrentConnection()) {
            // The quit is written straight to the socket and must come before Stop closes it. Stop
            // then calls NotifyConnectionLoss, which clears m_CurrentConnection.
            connection->SendQuit();
            connection->Stop();
        }
        boost::system::error_code ignored;
        m_Acceptor->close(ignored);
    });
    Unregister();
    // Without the guard run() may end, and stop() makes it return even with handlers still
    // pending. After the join no handler can run while the members below are reset.
    m_Work.reset();
    m_IoService->stop();
    m_IoThread.join();
    {
        // An accept that had completed before the acceptor closed may have set a new connection
        // after the quit above; it is let go here.
        std::lock_guard<std::mutex> lock(m_ConnectionMutex);
        m_CurrentConnection.reset();
    }
    // Handlers that never ran go with the I/O service, and the connections they held with them.
    m_Acceptor.reset();
    m_IoService.reset();
    m_Running = false;
    m_ReportTime = false;
    m_Port = 0;
    // What the I/O thread still had to say.
    UpdateMessageQueue();
}

void cl_NetDebug::Unregister()
{
    // The loop walks a copy because DetachActions erases from m_Attached. A sequence is used only
    // after the player confirms that it is still queued; the others are merely forgotten.
    if (m_Player) {
        // Sequences still running keep their actions: we must leave them before we go.
        for (cl_SequenceAsset* sequence : std::set<cl_SequenceAsset*>(m_Attached))
            if (m_Player->IsQueued(sequence))
                DetachActions(sequence);
        m_Player->UnregisterListener(this);
        m_Player = nullptr;
    }
    m_Attached.clear();
    if (m_LogListener) {
        if (cl_Logger* logger = cl_Logger::GetSingleton())
            logger->RemoveLogListener(this);
        m_LogListener = false;
    }
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->UnregisterListener(this);
}

// Sends the type as a number, two colons and the text: type 2 with "hello" becomes "2::hello".
// Without a connection it returns false before building a message, even if a tap is set.
bool cl_NetDebug::Log(const std::string& message, en_LogTypeFlag type)
{
    if (!GetCurrentConnection())
        return false;
    SendMessage(new cl_NetNotification(std::to_string(static_cast<int>(type)) + "::" + message, NT_LOG));
    return true;
}

// Requests are handled before the time step is reported, so a change they make to m_ReportTime
// counts at once. Steps are sent only between OnPaused(true) and OnPaused(false), and only above
// zero: 0.25 goes out as "0.250000".
void cl_NetDebug::Update(float dt)
{
    UpdateMessageQueue();
    if (m_ReportTime && dt > 0.0f)
        Send(NT_TIME, string_format("%f", dt));
}

// Takes ownership of the message on each path: the tap receives it in a unique_ptr, the connection
// queues it, and with neither it is deleted. A null message skips the tap, and both Send and
// delete ignore it.
void cl_NetDebug::SendMessage(cl_NetMessage* message)
{
    if (m_Tap && message)
        m_Tap(std::unique_ptr<cl_NetMessage>(message));
    else if (cl_NetDebugConnection::Pointer connection = GetCurrentConnection())
        connection->Send(message);
    else
        delete message;
}

void cl_NetDebug::Send(en_NotificationType type, const std::string& text)
{
    SendMessage(new cl_NetNotification(text, type));
}

// Called by the connection on the I/O thread. It takes ownership and only queues, so the handling
// waits for the next UpdateMessageQueue.
void cl_NetDebug::ReceiveMessage(cl_NetMessage* message)
{
    if (!message)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    m_ReceivedQueue.push_back(message);
}

// Counts received messages only, not the pending log lines.
size_t cl_NetDebug::GetWaitingCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    return m_ReceivedQueue.size();
}

// Lets the I/O thread log without entering the logger, which would call this object's Log from the
// wrong thread. The line is written by the next UpdateMessageQueue.
void cl_NetDebug::QueueLog(int type, const char* file, int line, const char* function, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
    m_PendingLogs.push_back({type, file, line, function, text});
}

void cl_NetDebug::UpdateMessageQueue()
{
    // One lock a frame; the handlers run without it.
    std::deque<cl_NetMessage*> messages;
    std::deque<st_PendingLog> logs;
    {
        std::lock_guard<std::recursive_mutex> lock(m_QueueMutex);
        // Whatever arrives while the handlers run lands in the emptied members and waits for the
        // next call, so one call works through a limited batch.
        messages.swap(m_ReceivedQueue);
        logs.swap(m_PendingLogs);
    }
    // Log lines come out before the messages of the same batch, whatever order they were queued
    // in.
    for (const st_PendingLog& log : logs)
        RuvoLogMessage(log.type, log.file, log.line, log.function, log.text);
    // Counts what was taken from the queue, including messages that HandleMessage ignores.
    m_LastHandled = messages.size();
    for (cl_NetMessage* message : messages) {
        HandleMessage(message);
        delete message;
    }
}

// Splits a payload into a little-endian 32-bit type and the text behind it: of 10 bytes, the first
// 4 give the type and the other 6 the text. Exactly 4 bytes mean a type with empty text. Shorter
// payloads and other kinds of message are dropped silently. The message stays owned by the caller.
void cl_NetDebug::HandleMessage(cl_NetMessage* message)
{
    if (!message)
        return;
    if (message->GetType() != NETMSG_NOTIFICATION || message->GetSize() < 4)
        return;
    const char* data = message->GetData();
    HandleNotification(static_cast<en_NotificationType>(ReadInt32LE(data)),
                       std::string(data + 4, static_cast<size_t>(message->GetSize() - 4)));
}

// Carries out one request. The managers are looked up anew for each message because any of them
// may be missing, and each case checks those it uses.
void cl_NetDebug::HandleNotification(en_NotificationType type, const std::string& text)
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_GameComponents* components = cl_GameComponents::GetSingleton();
    cl_SequencePlayer* player = components ? components->GetSequencePlayer() : nullptr;
    // Null means that no document could be built, and then the tool gets a log line instead of a
    // list. A list without entries is still a valid answer and is sent.
    auto sendList = [this](cl_NetNotification* list, const char* failure) {
        if (list)
            SendMessage(list);
        else
            LOG_ERROR("%s", failure);
    };
    // A missing player counts as not found too, so a caller that gets a sequence may use player
    // without its own check.
    auto findSequence = [&]() -> cl_SequenceAsset* {
        cl_SequenceAsset* sequence =
            pools && pools->GetSequencePool() ? pools->GetSequencePool()->GetSequenceAsset(text) : nullptr;
        if (!sequence || !player) {
            LOG_ERROR("Sequence with the ID '%s' could not be found!", text.c_str());
            return nullptr;
        }
        return sequence;
    };

    switch (type) {
    case NT_GET_SEQUENCE: {
        std::string xml;
        if (pools && pools->GetAssetAsString(text, xml))
            Send(NT_ASSET, xml);
        else
            LOG_ERROR("Sequence data could not be retrieved!");
        break;
    }
    case NT_GET_THINGS:
        sendList(GetThingListMsg(text), "Thinglist couldnt be retrieved!");
        break;
    case NT_GET_ANIMATIONS:
        sendList(GetAnimListMsg(text), "Animtree couldnt be retrieved!");
        break;
    case NT_GET_EMOTIONS:
        sendList(GetEmoListMsg(text), "Emotions couldnt be retrieved!");
        break;
    case NT_GET_VISUAL_STATES:
        sendList(GetVSListMsg(text), "VisualStates couldnt be retrieved!");
        break;
    case NT_GET_SCENE_NODES:
        sendList(GetSNListMsg(text), "SceneNodes couldnt be retrieved!");
        break;
    case NT_GET_SCENE_NODE: {
        cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
        cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
        const std::string node = scene ? scene->GetSceneNodeAsString(text) : std::string();
        // No scene and an empty result for the named node both end up here.
        if (node.empty())
            LOG_WARNING("There is no Scene loaded to retrieve a list of SceneNodes from.");
        else
            Send(NT_SCENE_NODE, node);
        break;
    }
    case NT_TIME_CONTROL: {
        INetGameControl* game = cl_Seam<INetGameControl>::Get();
        if (!game)
            break;
        // Two words switch the pause; other text is read as a number, so "0.5" advances the clock
        // by 0.5.
        if (text == "paused") {
            game->SetPaused(true);
        } else if (text == "continue") {
            game->SetPaused(false);
        } else {
            float seconds = 0.0f;
            if (!ParseFiniteFloat(text.c_str(), seconds)) {
                LOG_WARNING("Time step '%s' is no number; the clock is not advanced.", text.c_str());
                // Keeps the step from depending on what a failed parse left behind. The call below
                // is still made, with a step of zero.
                seconds = 0.0f;
            }
            game->IncGameTimeDelta(seconds);
        }
        break;
    }
    case NT_GET_ACTIVE_SEQUENCES:
        sendList(GetActiveSeqListMsg(), "Active Sequences couldnt be retrieved!");
        break;
    case NT_GET_SEQUENCES:
        sendList(GetSeqListMsg(), "Sequences couldnt be retrieved!");
        break;
    case NT_EXECUTE_SCRIPT: {
        cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
        if (!scripts || !scripts->ExecuteString(text))
            LOG_ERROR("Executing script failed!");
        break;
    }
    case NT_ASSET:
        if (!pools || !pools->SetAssetByString(text))
            LOG_ERROR("Failed to change the asset!");
        break;
    case NT_PLAY_SEQUENCE:
        if (cl_SequenceAsset* sequence = findSequence()) {
            // Both settings are made on the pooled asset itself and must be in place before the
            // player gets it.
            sequence->SetInteractionEvent("none");
            sequence->SetBlockIdle(true);
            player->PlaySequence(sequence, cl_SequencePlayer::FOREGROUND_CHANNEL, false);
        }
        break;
    case NT_ABORT_SEQUENCE:
        if (cl_SequenceAsset* sequence = findSequence())
            player->AbortSequence(sequence);
        break;
    case NT_SAVE_ASSET:
        if (!pools || !pools->SaveAssetByString(text))
            LOG_ERROR("Failed to save the asset!");
        break;
    case NT_LOOKUP_ASSET:
        // No reply is sent, and the asset found is not used here.
        if (pools)
            pools->GetAsset(text);
        break;
    case NT_RELOAD_SCRIPTS: {
        cl_RuvodataLoader* loader = cl_RuvodataLoader::GetSingleton();
        // A missing loader counts as zero scripts. The sounds below are read again whether or not
        // a script changed, and they do not enter the count.
        const int reloaded = loader ? loader->ReloadChangedScripts() : 0;
        cl_Sound* sound = cl_Sound::GetSingleton();
        if (sound && sound->GetSoundPool()) {
            TiXmlDocument document;
            // The pool is touched only when the file loads and its root has the expected name;
            // otherwise it keeps the sounds it has.
            if (LoadXmlDoc(document, "sounds.xml") && document.RootElement() &&
                document.RootElement()->ValueStr() == "sounds")
                sound->GetSoundPool()->LoadFromXml(document.RootElement());
        }
        if (reloaded < 1)
            LOG_WARNING("No changed scripts were found. Nothing to reload!");
        else
            LOG_INFO("%i changed scripts found and reloaded!", reloaded);
        break;
    }
    // Types without a case, such as NT_LOG, which is only sent, are ignored.
    default:
        break;
    }
}

// Arms a single accept, and OnNewConnection arms the next one after a success. The handler holds
// the connection, which keeps the socket alive until the accept completes. Once the acceptor is
// closed the chain ends.
void cl_NetDebug::AwaitConnection()
{
    if (!m_Acceptor || !m_Acceptor->is_open())
        return;
    cl_NetDebugConnection::Pointer connection = cl_NetDebugConnection::Create(*m_IoService);
    m_Acceptor->async_accept(connection->GetSocket(), [this, connection](const boost::system::error_code& error) {
        OnNewConnection(connection, error);
    });
}

// Runs on the I/O thread. The newest tool wins: an earlier connection is told to quit and is
// stopped before the new one takes its place.
void cl_NetDebug::OnNewConnection(cl_NetDebugConnection::Pointer connection, const boost::system::error_code& error)
{
    if (error) {
        // Closing the acceptor at shutdown cancels the accept: no failure.
        if (error != boost::asio::error::operation_aborted)
            QueueLog(LOGTYPE_ERROR, __FILE__, __LINE__, __FUNCTION__,
                     "Asynchronus acception of incomming connections failed!");
        return;
    }
    if (cl_NetDebugConnection::Pointer old = GetCurrentConnection()) {
        QueueLog(LOGTYPE_WARNING, __FILE__, __LINE__, __FUNCTION__, "NetDebug can't handle more then one connection!");
        // This may block the I/O thread for the quit wait, so the new tool is served only after
        // it.
        old->SendQuit();
        old->Stop();
    }
    {
        std::lock_guard<std::mutex> lock(m_ConnectionMutex);
        m_CurrentConnection = connection;
        ++m_AcceptedCount;
    }
    // Without a wait of our own the connection keeps its default of half a second.
    if (m_QuitWait)
        connection->SetQuitWait(m_QuitWait);
    connection->Start(this);
    // Armed at once, so that a further tool can connect and replace this one.
    AwaitConnection();
}

// Returns a copy taken under the lock, so the connection stays alive for the caller even if it is
// replaced meanwhile. The mutex is not recursive: it must be free again before the caller uses
// Stop, which leads to NotifyConnectionLoss.
cl_NetDebugConnection::Pointer cl_NetDebug::GetCurrentConnection() const
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    return m_CurrentConnection;
}

// Clears the current connection only if it is the lost one, so a late report from a replaced
// connection cannot drop its successor. The pointer is raw because the connection's destructor can
// get here through Stop, when no shared pointer to it can be made.
cl_NetDebugConnection* cl_NetDebug::NotifyConnectionLoss(cl_NetDebugConnection* connection)
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    if (m_CurrentConnection.get() == connection)
        m_CurrentConnection.reset();
    return connection;
}

// Init and DeInit leave the count alone, so it runs on across restarts of the link.
int cl_NetDebug::GetAcceptedCount() const
{
    std::lock_guard<std::mutex> lock(m_ConnectionMutex);
    return m_AcceptedCount;
}

void cl_NetDebug::OnSceneChanged(const std::string& sceneId)
{
    Send(NT_SCENE_CHANGED, sceneId);
}

void cl_NetDebug::OnChapterLoaded(const std::string& chapterId)
{
    Send(NT_CHAPTER_LOADED, chapterId);
}

// Turns the time reports of Update on or off and sends the same two words that NT_TIME_CONTROL
// accepts.
void cl_NetDebug::OnPaused(bool paused)
{
    m_ReportTime = paused;
    Send(NT_TIME, paused ? "paused" : "continue");
}

// Sends channel, hash state and ID, so "intro" with a matching hash on channel 1 gives
// "1:okay#intro". Sequences without an ID are skipped here and at their end alike.
void cl_NetDebug::OnSequenceStarted(cl_SequenceAsset* sequence, int channel)
{
    if (!sequence || sequence->GetId().empty())
        return;
    Send(NT_SEQUENCE_STARTED, std::to_string(channel) + ":" + HashState(sequence) + "#" + sequence->GetId());
    // A sequence may start again while we still listen to its actions; the check prevents a second
    // registration.
    for (cl_SeqAction* action : sequence->GetActions())
        if (action && !action->HasListener(this))
            action->AddListener(this);
    m_Attached.insert(sequence);
}

void cl_NetDebug::OnSequenceLocked(cl_SequenceAsset*)
{
}

// Undoes what OnSequenceStarted attached. It changes m_Attached, so a caller looping over that set
// must loop over a copy.
void cl_NetDebug::DetachActions(cl_SequenceAsset* sequence)
{
    for (cl_SeqAction* action : sequence->GetActions())
        if (action)
            action->RemoveListener(this);
    m_Attached.erase(sequence);
}

// Sequences that finish normally come here too, through OnSeqeuenceDone, so the tool hears the
// same message for both endings.
void cl_NetDebug::OnSequenceAborted(cl_SequenceAsset* sequence)
{
    if (!sequence || sequence->GetId().empty())
        return;
    Send(NT_SEQUENCE_ENDED, sequence->GetId());
    DetachActions(sequence);
}

void cl_NetDebug::OnSeqeuenceDone(cl_SequenceAsset* sequence)
{
    OnSequenceAborted(sequence);
}

void cl_NetDebug::OnActivated(cl_SeqAction*)
{
}

// The owner's ID is needed to name the action, as in "intro#a1", so actions without an owner are
// not reported.
void cl_NetDebug::OnStarted(cl_SeqAction* action)
{
    if (action && action->GetOwner())
        Send(NT_ACTION_STARTED, action->GetOwner()->GetId() + "#" + action->GetId());
}

// The success flag is not passed on, and aborted actions are reported in the same way.
void cl_NetDebug::OnDone(cl_SeqAction* action, bool)
{
    if (action && action->GetOwner())
        Send(NT_ACTION_ENDED, action->GetOwner()->GetId() + "#" + action->GetId());
}

void cl_NetDebug::OnAborted(cl_SeqAction* action, bool success)
{
    OnDone(action, success);
}
