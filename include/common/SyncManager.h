#pragma once
#include <map>
#include <memory>
#include <string>
#include "common/Interfaces/ISingleton.h"
#include "common/SyncToken.h"

// The tokens handed out under one group name and whether each is ready.
class cl_SyncGroup {
public:
    explicit cl_SyncGroup(int id) : m_Id(id) {}

    int GetId() const { return m_Id; }
    // A ready group refuses new tokens (logs an error, returns (-1, -1)).
    st_SyncToken GetNewToken();
    bool HasToken(int token) const;
    void SetTokenReady(int token);
    // Removes the token; when it was the last one the manager drops this group,
    // so the group must not be used after a call that empties it.
    void ReturnToken(int token);
    // Ready: at least one token and every token ready.
    bool IsReady() const;
    bool IsEmpty() const { return m_Tokens.empty(); }

private:
    int m_Id;
    int m_NextToken = 0;
    std::map<int, bool> m_Tokens;
};

class cl_SyncManager : public ISingleton<cl_SyncManager> {
public:
    cl_SyncManager();
    virtual ~cl_SyncManager() = default;

    st_SyncToken RequestNewSyncToken(const std::string& groupName);
    cl_SyncGroup* GetGroup(int id) const;
    bool RemoveGroup(int id);

private:
    std::map<int, std::unique_ptr<cl_SyncGroup>> m_Groups;
    std::map<std::string, int> m_Names;
    int m_NextGroupId = 0;
};
