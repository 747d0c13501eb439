/*
 * Maps action keywords to creator functions in one shared table, where a later registration
 * replaces an earlier one and null creators are ignored.
 */
#include "assets/SeqActionKinds.h"
#include <map>

namespace {
std::map<std::string, SeqActionCreator>& Kinds()
{
    // Built on first use, so registrations from static initialisers in other files find it ready.
    static std::map<std::string, SeqActionCreator> kinds;
    return kinds;
}
} // namespace

void RegisterSeqActionKind(const std::string& keyword, SeqActionCreator creator)
{
    if (creator)
        Kinds()[keyword] = creator;
}

void UnregisterSeqActionKind(const std::string& keyword)
{
    Kinds().erase(keyword);
}

SeqActionCreator FindSeqActionKind(const std::string& keyword)
{
    auto found = Kinds().find(keyword);
    return found == Kinds().end() ? nullptr : found->second;
}

std::vector<std::string> RegisteredSeqActionKinds()
{
    std::vector<std::string> keywords;
    for (const auto& kind : Kinds())
        keywords.push_back(kind.first);
    return keywords;
}
