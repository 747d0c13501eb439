/*
 * Hands out numbered tokens in named groups, so that several holders can wait until all of them
 * are ready. cl_SyncManager finds or creates the group by name, and the group issues the token as
 * not yet ready. A st_SyncToken carries only two numbers and looks its group up through the
 * singleton at each use, so a token whose group is gone turns invalid instead of dangling.
 * Returning the last token destroys the group.
 */
#include "common/Interfaces/ISingleton.h"
#include "common/SyncManager.h"
#include "common/Interfaces/IActionInitiator.h"
#include "common/Logger.h"

const st_SyncToken ISyncedActionInitiator::NoSyncToken;

// --- st_SyncToken -----------------------------------------------------------

st_SyncToken::st_SyncToken(const std::string& groupName)
{
    if (groupName.empty())
        return;
    cl_SyncManager* manager = cl_SyncManager::GetSingleton();
    if (!manager) {
        LOG_ERROR("No sync manager: can't hand out a token of the group '%s'.", groupName.c_str());
        return;
    }
    *this = manager->RequestNewSyncToken(groupName);
}

cl_SyncGroup* st_SyncToken::GetGroup() const
{
    if (group == -1 || token == -1)
        return nullptr;
    cl_SyncManager* manager = cl_SyncManager::GetSingleton();
    return manager ? manager->GetGroup(group) : nullptr;
}

bool st_SyncToken::IsValid() const
{
    cl_SyncGroup* g = GetGroup();
    return g && g->HasToken(token);
}

bool st_SyncToken::IsGroupReady() const
{
    cl_SyncGroup* g = GetGroup();
    return g && g->IsReady();
}

void st_SyncToken::SetReady()
{
    if (cl_SyncGroup* g = GetGroup())
        g->SetTokenReady(token);
}

void st_SyncToken::SetDone()
{
    if (cl_SyncGroup* g = GetGroup())
        g->ReturnToken(token);
    // Cleared even if the group is already gone; a second call then stops at the -1 check in
    // GetGroup and returns nothing twice.
    group = -1;
    token = -1;
}

// --- cl_SyncGroup -----------------------------------------------------------

st_SyncToken cl_SyncGroup::GetNewToken()
{
    // A newcomer starts as not ready and would throw a ready group back into waiting, so it is
    // refused.
    if (IsReady()) {
        LOG_ERROR("SyncGroup is ready! Can't add new tokens to a ready group.");
        return st_SyncToken();
    }
    // Numbers are not reused within a group, so a stale copy of a returned token cannot match a
    // later one.
    int number = m_NextToken++;
    m_Tokens[number] = false;
    return st_SyncToken(number, m_Id);
}

bool cl_SyncGroup::HasToken(int token) const
{
    return m_Tokens.count(token) != 0;
}

void cl_SyncGroup::SetTokenReady(int token)
{
    auto it = m_Tokens.find(token);
    if (it != m_Tokens.end())
        it->second = true;
}

void cl_SyncGroup::ReturnToken(int token)
{
    // Returning an unready token can make the rest ready: of {0: true, 1: false}, returning 1
    // leaves a ready group.
    m_Tokens.erase(token);
    if (!m_Tokens.empty())
        return;
    cl_SyncManager* manager = cl_SyncManager::GetSingleton();
    // Only a group the manager owns is dropped; this deletes *this, so
    // nothing may follow.
    if (manager && manager->GetGroup(m_Id) == this)
        manager->RemoveGroup(m_Id);
}

bool cl_SyncGroup::IsReady() const
{
    // Without this an empty group would count as ready, and a new group would refuse its first
    // token.
    if (m_Tokens.empty())
        return false;
    for (const auto& entry : m_Tokens) {
        if (!entry.second)
            return false;
    }
    return true;
}

// --- cl_SyncManager ---------------------------------------------------------

cl_SyncManager::cl_SyncManager() = default;

st_SyncToken cl_SyncManager::RequestNewSyncToken(const std::string& groupName)
{
    int id;
    auto name = m_Names.find(groupName);
    if (name == m_Names.end()) {
        id = m_NextGroupId++;
        m_Names[groupName] = id;
        m_Groups[id] = std::make_unique<cl_SyncGroup>(id);
    } else {
        id = name->second;
    }
    return m_Groups[id]->GetNewToken();
}

cl_SyncGroup* cl_SyncManager::GetGroup(int id) const
{
    auto it = m_Groups.find(id);
    return it == m_Groups.end() ? nullptr : it->second.get();
}

bool cl_SyncManager::RemoveGroup(int id)
{
    auto it = m_Groups.find(id);
    if (it == m_Groups.end())
        return false;
    // The name goes with the group; a later request for it gets a fresh id, so old tokens stay
    // invalid.
    for (auto name = m_Names.begin(); name != m_Names.end(); ++name) {
        if (name->second == id) {
            m_Names.erase(name);
            break;
        }
    }
    // Release ownership before destroying: the group may be calling us.
    std::unique_ptr<cl_SyncGroup> group = std::move(it->second);
    m_Groups.erase(it);
    return true;
}
