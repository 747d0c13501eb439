/*
 * Supports command handling with one shared default-built argument, an argument-count check, a
 * standard answer for commands that a receiver does not carry out, and upper-casing of ids.
 */
#include "common/cl_CommandTable.h"
#include "common/Logger.h"

const cl_Argument& cl_CommandArgs::NilArgument()
{
    static const cl_Argument s_Nil;
    return s_Nil;
}

bool cl_CommandArgs::Require(int count) const
{
    if (Count() >= count)
        return true;
    LOG_ERROR("The command '%s' of '%s' needs %d arguments, %d given.", GetId().c_str(), m_ReceiverId, count,
              Count());
    return false;
}

// True comes back only for a logged receipt. A null commandId silences the error and the warning,
// while the receipt line is still written with an empty id.
bool AnswerOtherCommand(en_OtherCommands others, const char* receiverId, const std::string* commandId)
{
    const char* id = commandId ? commandId->c_str() : "";
    switch (others) {
    case OTHERCMD_RECEIPT_LOGGED:
        LOG_INFO("Receiver '%s' received the command '%s'.", receiverId, id);
        return true;
    case OTHERCMD_UNKNOWN_ERROR:
        if (commandId)
            LOG_ERROR("Received unknown Cmd '%s'!", id);
        return false;
    case OTHERCMD_NOT_BUILT_YET:
        if (commandId)
            LOG_WARNING("Receiver '%s' can't carry out the command '%s' yet.", receiverId, id);
        return false;
    case OTHERCMD_IGNORED:
        break;
    }
    return false;
}

std::string UpperCaseCommandId(const std::string& id)
{
    std::string upper = id;
    // Changes ASCII letters only, whatever the locale, so the bytes of a multi-byte UTF-8
    // character pass through unchanged.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}
