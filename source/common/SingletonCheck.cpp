#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include "common/Interfaces/ISingleton.h"
#include "common/Logger.h"

void StopOnSecondSingleton(const char* typeName)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    const std::string name = (status == 0 && readable) ? readable : typeName;
    std::free(readable);
    // The log may not reach a file before the stop, so standard error hears it too.
    LOG_ERROR("A second instance of the singleton %s was created; stopping.", name.c_str());
    std::fprintf(stderr, "A second instance of the singleton %s was created; stopping.\n", name.c_str());
    std::fflush(stderr);
    std::abort();
}
