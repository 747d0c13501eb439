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
        ms_Singleton = static_cast<T*>(this);
    }
    ~ISingleton()
    {
        assert(ms_Singleton != nullptr);
        ms_Singleton = nullptr;
    }
    ISingleton(const ISingleton&) = delete;
    ISingleton& operator=(const ISingleton&) = delete;

    static T* GetSingleton() { return ms_Singleton; }

private:
    static inline T* ms_Singleton = nullptr;
};
