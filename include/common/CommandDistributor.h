#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class cl_Command;
class ICommandReceiver;

// Routes commands to receivers by id (exact, case-sensitive). It never owns
// the receivers; they register in their constructors and leave in their
// destructors.
class cl_CommandDistributor {
public:
    cl_CommandDistributor() = default;
    cl_CommandDistributor(const cl_CommandDistributor&) = delete;
    cl_CommandDistributor& operator=(const cl_CommandDistributor&) = delete;
    virtual ~cl_CommandDistributor();

    bool RegisterCmdReceiver(ICommandReceiver* receiver, const std::string& id);
    bool UnRegisterCmdReceiver(const std::string& id);
    bool SendCmd(const std::string& id, cl_Command* command);
    // The receiver registered under id; null, with the warning SendCmd gives, when none is.
    ICommandReceiver* GetCmdReceiver(std::string_view id) const;
    // The first id, in id order, under which the receiver is registered; "" if none.
    std::string ResolveCmdReceiverId(const ICommandReceiver* receiver) const;
    // Changes with every registration and every removal: a receiver looked up earlier is still
    // the one registered under its id while this stays the same.
    uint32_t GetReceiverGeneration() const { return m_Generation; }

private:
    // Transparent comparison: ids are looked up without making a string first.
    std::map<std::string, ICommandReceiver*, std::less<>> m_Receivers;
    uint32_t m_Generation = 1;
};
