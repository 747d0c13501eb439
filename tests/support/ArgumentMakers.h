#pragma once
#include "common/Argument.h"

// Command arguments as tables of cases write them: S("id"), I(2), D(0.5), B(true).
inline cl_Argument S(const char* text)
{
    cl_Argument a;
    a.SetString(text);
    return a;
}
inline cl_Argument I(int value)
{
    cl_Argument a;
    a.SetInt(value);
    return a;
}
inline cl_Argument D(double value)
{
    cl_Argument a;
    a.SetDouble(value);
    return a;
}
inline cl_Argument B(bool value)
{
    cl_Argument a;
    a.SetBool(value);
    return a;
}
