#pragma once
#include <cassert>

// Base of every engine manager: exactly one instance at a time, reached through
// the class's static accessor.
template <class T>
class ISingleton {
public:
    ISingleton()
    {
        assert(ms_Singleton == nullptr && "second instance of a singleton");
        ms_Singleton = this;
    }
    ~ISingleton()
    {
        assert(ms_Singleton != nullptr);
        ms_Singleton = nullptr;
    }
    ISingleton(const ISingleton&) = delete;
    ISingleton& operator=(const ISingleton&) = delete;

    // The cast happens on access, when the instance is a complete T.
    static T* GetSingleton() { return static_cast<T*>(ms_Singleton); }

private:
    static inline ISingleton* ms_Singleton = nullptr;
};
