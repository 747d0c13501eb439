#pragma once
#include <string>
#include "common/Argument.h"

// One command for a receiver: an id, the in-arguments the caller supplies and
// the out-arguments the receiver appends (GetOutArg(-1) and then a setter).
class cl_Command {
public:
    cl_Command() : m_Id("undefined") {}
    explicit cl_Command(const std::string& id) : m_Id(id) {}
    virtual ~cl_Command() = default;

    const std::string& GetId() const { return m_Id; }
    // Gives a command that is used again a new id (keeping the storage it has). Mostly it is
    // the id it had: then nothing is copied.
    void SetId(const char* id, size_t length)
    {
        if (length != m_Id.size() || std::char_traits<char>::compare(m_Id.data(), id, length) != 0)
            m_Id.assign(id, length);
    }

    cl_ArgList& GetInArgs() { return m_InArgs; }
    const cl_ArgList& GetInArgs() const { return m_InArgs; }
    cl_ArgList& GetOutArgs() { return m_OutArgs; }
    const cl_ArgList& GetOutArgs() const { return m_OutArgs; }

    // Same rules as cl_ArgList::Get: a negative index appends a nil argument.
    cl_Argument* GetInArg(int index) { return m_InArgs.Get(index); }
    const cl_Argument* GetInArg(int index) const { return m_InArgs.Get(index); }
    cl_Argument* GetOutArg(int index) { return m_OutArgs.Get(index); }
    const cl_Argument* GetOutArg(int index) const { return m_OutArgs.Get(index); }

private:
    cl_ArgList m_InArgs;
    cl_ArgList m_OutArgs;
    std::string m_Id;
};
