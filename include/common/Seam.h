#pragma once
#include <array>
#include "common/Logger.h"

// Where a lower layer reaches a service that lives higher up or is made later.
// The interface I lives in the lower layer; its provider installs an implementation
// and uninstalls it before the implementation goes away. Callers ask Get() at each
// use and skip the call (or log) when it is null. Nothing is owned.
//
// Installs stack: the latest implementation still installed answers, so a test's
// stand-in shadows the engine's and uninstalling it brings the engine's back,
// whatever order the two are removed in. Main thread only.
template <class I>
class cl_Seam {
public:
    // More nested stand-ins than this is a mistake in the caller, not a need.
    static constexpr int kMaxInstalled = 8;

    static I* Get() { return s_Count == 0 ? nullptr : s_Installed[s_Count - 1]; }
    static bool Install(I* implementation)
    {
        if (!implementation)
            return false;
        Uninstall(implementation);
        if (s_Count == kMaxInstalled) {
            LOG_ERROR("Seam full: %i implementations are installed already.", kMaxInstalled);
            return false;
        }
        s_Installed[s_Count++] = implementation;
        return true;
    }
    static void Uninstall(I* implementation)
    {
        int kept = 0;
        for (int i = 0; i < s_Count; ++i)
            if (s_Installed[i] != implementation)
                s_Installed[kept++] = s_Installed[i];
        for (int i = kept; i < s_Count; ++i)
            s_Installed[i] = nullptr;
        s_Count = kept;
    }

private:
    // A plain array with no destructor: an uninstall from another static's destructor
    // stays safe, and nothing is left on the heap at exit.
    static inline std::array<I*, kMaxInstalled> s_Installed{};
    static inline int s_Count = 0;
};

// Installs an implementation for its own lifetime (tests' stand-ins).
template <class I>
class cl_SeamGuard {
public:
    explicit cl_SeamGuard(I* implementation) : m_Implementation(implementation)
    {
        cl_Seam<I>::Install(implementation);
    }
    ~cl_SeamGuard() { cl_Seam<I>::Uninstall(m_Implementation); }
    cl_SeamGuard(const cl_SeamGuard&) = delete;
    cl_SeamGuard& operator=(const cl_SeamGuard&) = delete;

private:
    I* m_Implementation;
};
