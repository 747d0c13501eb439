/*
 * Holds the id, name, tags and optional logic of an asset and gives defaults for its virtual
 * methods. Starting, stopping and game state events are passed on to the logic, and an asset
 * without logic ignores them. The text form comes from the owning pool, which the hash check
 * relies on.
 */
#include "assets/cl_Asset.h"
#include <algorithm>
#include "assets/cl_AssetLogic.h"
#include "assets/cl_AssetPool.h"
#include "common/CommonIncludes.h"

namespace {
const std::string::size_type kThingTextLength = 50;
}

cl_Asset::cl_Asset()
{
    m_Argument.SetString("");
}

cl_Asset::cl_Asset(const std::string& id)
{
    SetId(id);
}

cl_Asset::~cl_Asset()
{
    // The asset owns its logic, and deleting null is harmless.
    delete m_Logic;
}

std::string cl_Asset::GetAssetType() const
{
    return "asset";
}

void cl_Asset::NotifyGameStateSaving(cl_GameState* state)
{
    if (m_Logic)
        m_Logic->NotifyGameStateSaving(state);
}

void cl_Asset::NotifyPreNewGamestate() {}

void cl_Asset::NotifyNewGamestate(cl_GameState* state)
{
    if (m_Logic)
        m_Logic->NotifyNewGamestate(state);
}

void cl_Asset::Init()
{
    if (m_Logic)
        m_Logic->Start();
}

void cl_Asset::DeInit()
{
    if (m_Logic)
        m_Logic->Stop();
}

std::string cl_Asset::GetThingType() const
{
    return "";
}

std::string cl_Asset::GetThingContent() const
{
    return "";
}

bool cl_Asset::IsGlobalThing() const
{
    return false;
}

void cl_Asset::SetId(const std::string& id)
{
    m_Id = id;
    // The argument mirrors the id, so both must change together.
    m_Argument.SetString(id);
}

std::string cl_Asset::GetDisplayName() const
{
    return m_Name.empty() ? m_Id : m_Name;
}

bool cl_Asset::HasTag(const std::string& tag) const
{
    return std::find(m_Tags.begin(), m_Tags.end(), tag) != m_Tags.end();
}

void cl_Asset::AddTag(const std::string& tag)
{
    if (!HasTag(tag))
        m_Tags.push_back(tag);
}

bool cl_Asset::HasTags(const TagList& tags) const
{
    // An empty list matches no asset, rather than every one.
    if (tags.empty())
        return false;
    for (const std::string& tag : tags)
        if (!HasTag(tag))
            return false;
    return true;
}

int cl_Asset::GetCurrentHash()
{
    return StringHash(m_Pool ? m_Pool->GetAssetAsString(this) : std::string());
}

bool cl_Asset::IsHashOkay()
{
    return GetCurrentHash() == m_FileHash;
}

void cl_Asset::SetLogic(cl_AssetLogic* logic)
{
    // Setting the same logic again must not delete it.
    if (logic == m_Logic)
        return;
    delete m_Logic;
    m_Logic = logic;
}

std::string cl_Asset::ShortenThingText(const std::string& text)
{
    // Counted in characters: continuation bytes of UTF-8 do not count.
    std::string::size_type characters = 0;
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // Cuts only when a 51st character begins, so 50 characters stay whole and no UTF-8
        // sequence is split.
        if (characters == kThingTextLength)
            return text.substr(0, i) + "...";
        ++characters;
    }
    return text;
}
