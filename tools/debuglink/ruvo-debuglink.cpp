// ruvo-debuglink: the developer's end of the game's debug link. Connects to a running game
// (started with --debug-link), sends one request and prints what comes back.
//
//   ruvo-debuglink [--port N] [--wait MS] [--timeout MS] COMMAND [ARGUMENT]
//
// Answered requests print their answer and end: get-sequences, get-active, get-sequence ID,
// get-things ID, get-scene-nodes, get-scene-node NAME, get-anims NAME, get-emotions ID,
// get-visual-states NAME; a game that stays silent for --timeout milliseconds (default
// 120000) is given up on with status 1, so a frozen game cannot hang a script. Commands print the game's log lines for --wait milliseconds
// (default 500): exec LUA, time paused|continue|SECONDS, play ID, abort ID, set-asset FILE,
// save-asset FILE, reload-scripts. listen prints everything the game streams until it quits.
#include <poll.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include "net/NetDebug.h"
#include "net/NetMessage.h"

namespace {

struct st_Request {
    en_NotificationType type;
    en_NotificationType answer;  // 0: none, log lines are printed instead
    bool takesArgument;
};

const std::map<std::string, st_Request>& Requests()
{
    static const std::map<std::string, st_Request> requests = {
        {"get-sequences", {NT_GET_SEQUENCES, NT_SEQ_LIST, false}},
        {"get-active", {NT_GET_ACTIVE_SEQUENCES, NT_ACTIVE_SEQ_LIST, false}},
        {"get-sequence", {NT_GET_SEQUENCE, NT_ASSET, true}},
        {"get-things", {NT_GET_THINGS, NT_THING_LIST, true}},
        {"get-scene-nodes", {NT_GET_SCENE_NODES, NT_SN_LIST, false}},
        {"get-scene-node", {NT_GET_SCENE_NODE, NT_SCENE_NODE, true}},
        {"get-anims", {NT_GET_ANIMATIONS, NT_ANIM_LIST, true}},
        {"get-emotions", {NT_GET_EMOTIONS, NT_EMO_LIST, true}},
        {"get-visual-states", {NT_GET_VISUAL_STATES, NT_VS_LIST, true}},
        {"exec", {NT_EXECUTE_SCRIPT, en_NotificationType(0), true}},
        {"time", {NT_TIME_CONTROL, en_NotificationType(0), true}},
        {"play", {NT_PLAY_SEQUENCE, en_NotificationType(0), true}},
        {"abort", {NT_ABORT_SEQUENCE, en_NotificationType(0), true}},
        {"set-asset", {NT_ASSET, en_NotificationType(0), true}},
        {"save-asset", {NT_SAVE_ASSET, en_NotificationType(0), true}},
        {"reload-scripts", {NT_RELOAD_SCRIPTS, en_NotificationType(0), false}},
    };
    return requests;
}

int Usage()
{
    std::cerr << "usage: ruvo-debuglink [--port N] [--wait MS] [--timeout MS] COMMAND [ARGUMENT]\n"
                 "commands: listen";
    for (const auto& request : Requests())
        std::cerr << " " << request.first;
    std::cerr << "\n";
    return 2;
}

const char* LevelName(int flags)
{
    if (flags & 1)
        return "error";
    if (flags & 2)
        return "warning";
    if (flags & 4)
        return "info";
    return "log";
}

// One line per streamed notification.
void Print(const cl_NetNotification& notification)
{
    const std::string text = notification.GetText();
    switch (notification.GetNotificationType()) {
    case NT_LOG: {
        const size_t split = text.find("::");
        const int flags = std::atoi(text.substr(0, split).c_str());
        std::cout << "[" << LevelName(flags) << "] " << (split == std::string::npos ? text : text.substr(split + 2))
                  << "\n";
        break;
    }
    case NT_SEQUENCE_STARTED: std::cout << "sequence started " << text << "\n"; break;
    case NT_SEQUENCE_ENDED: std::cout << "sequence ended " << text << "\n"; break;
    case NT_ACTION_STARTED: std::cout << "action started " << text << "\n"; break;
    case NT_ACTION_ENDED: std::cout << "action ended " << text << "\n"; break;
    case NT_CHAPTER_LOADED: std::cout << "chapter " << text << "\n"; break;
    case NT_SCENE_CHANGED: std::cout << "scene " << text << "\n"; break;
    case NT_TIME: std::cout << "time " << text << "\n"; break;
    default: std::cout << text << "\n"; break;
    }
    std::cout.flush();
}

bool ReadFile(const std::string& name, std::string& text)
{
    if (name == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        text = all.str();
        return true;
    }
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream all;
    all << file.rdbuf();
    text = all.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int port = kDefaultDebugLinkPort;
    int waitMs = 500;
    int timeoutMs = 120000;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--wait") && i + 1 < argc)
            waitMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc)
            timeoutMs = std::atoi(argv[++i]);
        else
            return Usage();
    }
    if (i >= argc || port <= 0 || port > 65535 || waitMs < 0 || timeoutMs <= 0)
        return Usage();
    const std::string command = argv[i++];
    const bool listen = command == "listen";
    const auto found = Requests().find(command);
    if (!listen && found == Requests().end())
        return Usage();
    std::string argument = i < argc ? argv[i] : "";
    if (!listen && found->second.takesArgument && i >= argc)
        return Usage();
    if (command == "set-asset" || command == "save-asset") {
        if (!ReadFile(argument, argument)) {
            std::cerr << "ruvo-debuglink: cannot read " << argv[i] << "\n";
            return 1;
        }
    }

    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::system::error_code error;
    socket.connect({boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)}, error);
    if (error) {
        std::cerr << "ruvo-debuglink: no game listens on 127.0.0.1:" << port << " (" << error.message() << ")\n";
        return 1;
    }
    if (!listen) {
        std::string bytes;
        EncodeNetMessage(cl_NetNotification(argument, found->second.type), bytes);
        boost::asio::write(socket, boost::asio::buffer(bytes), error);
    }
    const en_NotificationType answer = listen ? en_NotificationType(0) : found->second.answer;
    // Commands without an answer listen for the log lines they cause, for a while.
    const bool timed = !listen && answer == 0;
    const bool answered = !listen && answer != 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timed ? waitMs : timeoutMs);
    bool silent = false;
    cl_NetMessageReader reader;
    int status = listen || timed ? 0 : 1;
    bool done = false;
    while (!done && !error) {
        while (std::unique_ptr<cl_NetMessage> message = reader.Next()) {
            if (message->GetType() == NETMSG_QUIT) {
                done = true;
                break;
            }
            auto* notification = dynamic_cast<cl_NetNotification*>(message.get());
            if (!notification)
                continue;
            if (answer != 0 && notification->GetNotificationType() == answer) {
                std::cout << notification->GetText() << "\n";
                status = 0;
                done = true;
                break;
            }
            if (listen || timed || notification->GetNotificationType() == NT_LOG)
                Print(*notification);
        }
        if (done || reader.IsFailed())
            break;
        if (timed || answered) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            silent = answered && left.count() <= 0;
            if (left.count() <= 0)
                break;
            // Asio's blocking read waits on its own once a receive timeout fires, so a quiet
            // game would keep us for ever: wait for data here, for the time that is left.
            pollfd readable{socket.native_handle(), POLLIN, 0};
            const int ready = poll(&readable, 1, static_cast<int>(left.count()));
            silent = answered && ready == 0;
            if (ready == 0)
                break;
            if (ready < 0 && errno != EINTR)
                break;
            if (ready < 0)
                continue;
        }
        char buffer[65536];
        const size_t got = socket.read_some(boost::asio::buffer(buffer), error);
        if (!error)
            reader.Feed(buffer, got);
    }
    if (reader.IsFailed())
        std::cerr << "ruvo-debuglink: " << reader.GetError() << "\n";
    // Say goodbye so the game closes its side at once.
    std::string quit;
    EncodeNetMessage(cl_NetVoid(), quit);
    boost::system::error_code ignored;
    boost::asio::write(socket, boost::asio::buffer(quit), ignored);
    if (silent)
        std::cerr << "ruvo-debuglink: no answer from the game within " << timeoutMs << " ms\n";
    else if (status != 0)
        std::cerr << "ruvo-debuglink: the game closed the link without an answer\n";
    return status;
}
