#pragma once
#include <cstddef>
#include <string>
#include "common/Argument.h"
#include "common/Command.h"

// A command's in-arguments as handlers read them: a missing argument reads as nil,
// so its readers give the fallback with the argument's usual warning.
class cl_CommandArgs {
public:
    explicit cl_CommandArgs(cl_Command* command, const char* receiverId = "")
        : m_Command(command), m_ReceiverId(receiverId)
    {
    }

    cl_Command* GetCommand() const { return m_Command; }
    const std::string& GetId() const { return m_Command->GetId(); }

    int Count() const { return m_Command->GetInArgs().GetCount(); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    // False, with an error naming the receiver and the command, when fewer than `count`
    // in-arguments were given: a command never acts on arguments it was not given.
    bool Require(int count) const;
    const cl_Argument& Arg(int index) const
    {
        const cl_Argument* argument = m_Command->GetInArg(index);
        return argument ? *argument : NilArgument();
    }
    // The argument's type code; TYPE_NIL for a missing one.
    int Type(int index) const { return Arg(index).GetType(); }

    const std::string& Str(int index) const { return Arg(index).GetString(); }
    // The argument only at exactly that many in-arguments, else "".
    std::string StrAt(int index, int requiredCount) const
    {
        return Count() == requiredCount ? Str(index) : std::string();
    }
    int Int(int index) const { return Arg(index).GetInt(); }
    double Double(int index) const { return Arg(index).GetDouble(); }
    bool Bool(int index) const { return Arg(index).GetBool(); }

    // Appends an out-argument (nil until set).
    cl_Argument* AddResult() { return m_Command->GetOutArg(-1); }

private:
    static const cl_Argument& NilArgument();

    cl_Command* m_Command;
    const char* m_ReceiverId;
};

// What a receiver does with a command id that none of its rows names.
enum en_OtherCommands {
    OTHERCMD_IGNORED,         // nothing happens, false
    OTHERCMD_UNKNOWN_ERROR,   // error "Received unknown Cmd '<id>'!", false
    OTHERCMD_NOT_BUILT_YET,   // warning naming the receiver and the command, false
    OTHERCMD_RECEIPT_LOGGED,  // information "Receiver '<receiver>' received the command '<id>'.", true
};

// How command ids are compared with the rows.
enum en_CommandIdMatch {
    CMDID_EXACT,
    // The id is upper-cased (ASCII) first, in the lookup and in messages; rows are
    // written in upper case.
    CMDID_UPPER_CASED,
};

// The one place where every receiver answers an id that it has no row for.
// commandId is null when there is no command at all.
bool AnswerOtherCommand(en_OtherCommands others, const char* receiverId, const std::string* commandId);
std::string UpperCaseCommandId(const std::string& id);

// Compares a command id with a row's id; mismatches end at their first differing byte.
inline bool IsCommandId(const std::string& id, const char* rowId)
{
    const char* text = id.c_str();
    const std::size_t length = id.size();
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] != rowId[i] || rowId[i] == '\0')
            return false;
    return rowId[length] == '\0';
}

// One command of a receiver: its id and the function that carries it out. Target is
// the receiver, or whatever the receiver hands its handlers.
template <class Target>
struct st_CommandRow {
    const char* id;
    bool (*handler)(Target& target, cl_CommandArgs& args);
};

// A receiver's commands. Rows are compared in order; the first match runs and its
// result is the receiver's result.
//
//   const st_CommandRow<cl_Foo> s_Rows[] = {{"Bar", Bar}, {"Baz", Baz}};
//   const cl_CommandTable<cl_Foo> s_Commands("foo", s_Rows, OTHERCMD_IGNORED);
//   bool cl_Foo::ExecuteCmd(cl_Command* command) { return s_Commands.Execute(*this, command); }
//
// Handlers that need the receiver's private parts are its private static member
// functions, with rows and table as private static members.
template <class Target>
class cl_CommandTable {
public:
    typedef st_CommandRow<Target> Row;

    template <std::size_t N>
    constexpr cl_CommandTable(const char* receiverId, const Row (&rows)[N], en_OtherCommands others,
                              en_CommandIdMatch match = CMDID_EXACT)
        : m_ReceiverId(receiverId), m_Rows(rows), m_Count(N), m_Others(others), m_Match(match)
    {
    }
    // A receiver without commands yet.
    constexpr cl_CommandTable(const char* receiverId, en_OtherCommands others)
        : m_ReceiverId(receiverId), m_Rows(nullptr), m_Count(0), m_Others(others), m_Match(CMDID_EXACT)
    {
    }

    const char* GetReceiverId() const { return m_ReceiverId; }

    bool Execute(Target& target, cl_Command* command) const { return Execute(target, command, m_ReceiverId); }
    // For a receiver whose id changes at run time.
    bool Execute(Target& target, cl_Command* command, const char* receiverId) const
    {
        if (!command)
            return AnswerOtherCommand(m_Others, receiverId, nullptr);
        if (m_Match == CMDID_UPPER_CASED)
            return Run(target, command, UpperCaseCommandId(command->GetId()), receiverId);
        return Run(target, command, command->GetId(), receiverId);
    }

private:
    bool Run(Target& target, cl_Command* command, const std::string& id, const char* receiverId) const
    {
        for (std::size_t i = 0; i < m_Count; ++i) {
            if (IsCommandId(id, m_Rows[i].id)) {
                cl_CommandArgs args(command, receiverId);
                return m_Rows[i].handler(target, args);
            }
        }
        return AnswerOtherCommand(m_Others, receiverId, &id);
    }

    const char* m_ReceiverId;
    const Row* m_Rows;
    std::size_t m_Count;
    en_OtherCommands m_Others;
    en_CommandIdMatch m_Match;
};
