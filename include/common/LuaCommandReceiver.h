#pragma once
#include <string>
#include "common/Interfaces/ICommandReceiver.h"

// A receiver that only logs what it is sent (the application's "root").
class cl_LuaCommandReceiver : public ICommandReceiver {
public:
    explicit cl_LuaCommandReceiver(const std::string& id);
    virtual ~cl_LuaCommandReceiver();

    void SetReceiverId(const std::string& id);
    const std::string& GetReceiverId() const { return m_Id; }
    bool ExecuteCmd(cl_Command* command) override;

private:
    std::string m_Id;
};
