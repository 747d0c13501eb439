/*
 * Keeps a map from text ids to command receivers and hands commands to the receiver found under an
 * id. SendCmd looks the id up through GetCmdReceiver and returns what the receiver's ExecuteCmd
 * reports. A receiver has to be registered first, and must outlive its entry because the map holds
 * plain pointers.
 */
#include "common/CommandDistributor.h"
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Logger.h"

cl_CommandDistributor::~cl_CommandDistributor()
{
    m_Receivers.clear();
}

bool cl_CommandDistributor::RegisterCmdReceiver(ICommandReceiver* receiver, const std::string& id)
{
    if (!receiver) {
        LOG_ERROR("Can't register an empty CmdReceiver under the name %s!", id.c_str());
        return false;
    }
    if (m_Receivers.count(id)) {
        LOG_WARNING("A CmdReceiver with the name %s is allready registered!", id.c_str());
        return false;
    }
    // Reached for a free id alone, so an existing receiver is not replaced; m_Generation moves on
    // just when the map really changed.
    m_Receivers[id] = receiver;
    ++m_Generation;
    return true;
}

bool cl_CommandDistributor::UnRegisterCmdReceiver(const std::string& id)
{
    if (m_Receivers.erase(id) == 0) {
        LOG_WARNING("A CmdReceiver with the name %s does not exist!", id.c_str());
        return false;
    }
    ++m_Generation;
    return true;
}

bool cl_CommandDistributor::SendCmd(const std::string& id, cl_Command* command)
{
    ICommandReceiver* receiver = GetCmdReceiver(id);
    if (!receiver || !command)
        return false;
    return receiver->ExecuteCmd(command);
}

ICommandReceiver* cl_CommandDistributor::GetCmdReceiver(std::string_view id) const
{
    auto it = m_Receivers.find(id);
    if (it == m_Receivers.end()) {
        LOG_WARNING("A Command-Receiver with the name '%s' does not exist!", std::string(id).c_str());
        return nullptr;
    }
    return it->second;
}

std::string cl_CommandDistributor::ResolveCmdReceiverId(const ICommandReceiver* receiver) const
{
    // Linear search by pointer; a receiver without an entry gives an empty string.
    for (const auto& entry : m_Receivers) {
        if (entry.second == receiver)
            return entry.first;
    }
    return std::string();
}
