/*
 * Joins a message with its source position and passes it to the logger, or drops it if none
 * exists.
 */
#include "common/Logger.h"

void RuvoLogMessage(int type, const char* file, int line, const char* function, const std::string& message)
{
    cl_Logger* logger = cl_Logger::GetSingleton();
    if (!logger)
        return;
    logger->Log(string_format("%s -> %s(%i) <%s>", message.c_str(), file, line, function),
                static_cast<en_LogTypeFlag>(type));
}
