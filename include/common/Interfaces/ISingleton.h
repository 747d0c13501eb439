#pragma once
#include <typeinfo>

// Logs that a second instance of the singleton type was made, then stops the program:
// two managers of one kind would split the engine's state without anyone noticing.
[[noreturn]] void StopOnSecondSingleton(const char* typeName);

// Base of every engine manager: exactly one instance at a time, reached through
// the class's static accessor.
template <class T>
class ISingleton {
public:
    ISingleton()
    {
        if (ms_Singleton)
            StopOnSecondSingleton(typeid(T).name());
        ms_Singleton = this;
    }
    ~ISingleton()
    {
        if (ms_Singleton == this)
            ms_Singleton = nullptr;
    }
    ISingleton(const ISingleton&) = delete;
    ISingleton& operator=(const ISingleton&) = delete;

    // The cast happens on access, when the instance is a complete T.
    static T* GetSingleton() { return static_cast<T*>(ms_Singleton); }

private:
    static inline ISingleton* ms_Singleton = nullptr;
};
