#pragma once
#include <string>

// printf-style formatting, cut at 1023 characters.
std::string string_format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
