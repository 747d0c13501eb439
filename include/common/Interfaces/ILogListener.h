#pragma once
#include <string>

// Fixed underlying type: combinations of bits (and -1 for all) are valid values.
enum en_LogTypeFlag : int {
    LOGTYPE_ERROR = 1,
    LOGTYPE_WARNING = 2,
    LOGTYPE_INFO = 4,
    LOGTYPE_DISABLED16 = 16,
    LOGTYPE_EVENT = 32,
    LOGTYPE_CHARACTER = 64,
};

// Receives every message the logger accepts.
class ILogListener {
public:
    virtual ~ILogListener() = default;
    virtual bool Log(const std::string& message, en_LogTypeFlag type) = 0;
};
