#pragma once
#include <string>

class cl_SyncGroup;

// Handle on one token of a sync group; (-1, -1) is the invalid token.
// Actions that share a group wait until every token of it is ready.
struct st_SyncToken {
    int group = -1;
    int token = -1;

    st_SyncToken() = default;
    // Note the order: token number first, group id second.
    st_SyncToken(int tokenNumber, int groupId) : group(groupId), token(tokenNumber) {}
    // Requests a new token of the named group; an empty name gives (-1, -1).
    explicit st_SyncToken(const std::string& groupName);
    explicit st_SyncToken(const char* groupName) : st_SyncToken(std::string(groupName ? groupName : "")) {}

    cl_SyncGroup* GetGroup() const;
    bool IsValid() const;
    bool IsGroupReady() const;
    void SetReady();
    void SetDone();

    bool operator==(const st_SyncToken& other) const { return group == other.group && token == other.token; }
    bool operator!=(const st_SyncToken& other) const { return !(*this == other); }
};
