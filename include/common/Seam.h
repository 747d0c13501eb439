#pragma once
#include <algorithm>
#include <vector>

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
    static I* Get()
    {
        const std::vector<I*>& installed = Installed();
        return installed.empty() ? nullptr : installed.back();
    }
    static void Install(I* implementation)
    {
        if (!implementation)
            return;
        Uninstall(implementation);
        Installed().push_back(implementation);
    }
    static void Uninstall(I* implementation)
    {
        std::vector<I*>& installed = Installed();
        installed.erase(std::remove(installed.begin(), installed.end(), implementation), installed.end());
    }

private:
    static std::vector<I*>& Installed()
    {
        // Never destroyed: an uninstall from another static's destructor stays safe.
        static std::vector<I*>* installed = new std::vector<I*>();
        return *installed;
    }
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
