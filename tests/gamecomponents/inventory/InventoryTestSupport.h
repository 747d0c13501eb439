#pragma once
#include <list>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "assets/cl_GameState.h"
#include "common/XmlParse.h"
#include "assets/IInventoryListener.h"
#include "assets/IPartyListener.h"
#include "support/CapturingLogger.h"

// The hero carries a lamp and a map, the sage a rope; both are in the party, the hero as lead.
inline const char* kHeroAndSageState = R"(<gamestate>
  <inventory>
    <character characterid="char_hero"><item itemid="items_lamp"/><item itemid="items_map"/></character>
    <character characterid="char_sage"><item itemid="items_rope"/></character>
  </inventory>
  <party><member characterid="char_hero" tag="lead"/><member characterid="char_sage"/></party>
</gamestate>)";

// Writes what the inventory and the party tell into one trace, "|"-separated.
class cl_TraceListener : public IInventoryListener, public IPartyListener {
public:
    void InventoryItemAdded(const std::string& itemId, bool current) override
    {
        Record("added " + itemId + (current ? " current" : " other"));
    }
    void InventoryItemRemoved(const std::string& itemId, bool current) override
    {
        Record("removed " + itemId + (current ? " current" : " other"));
    }
    void InventoryItemChanged(const std::string& itemId) override { Record("changed " + itemId); }
    void InventoryChanged() override { Record("inventory"); }
    void PartyMemberAdded(const std::string& id) override { Record("joined " + id); }
    void PartyMemberRemoved(const std::string& id) override { Record("left " + id); }
    void PartyChanged() override { Record("party"); }

    std::string trace;

private:
    void Record(const std::string& what) { trace += (trace.empty() ? "" : "|") + what; }
};

inline std::string Join(const std::list<std::string>& ids)
{
    std::string text;
    for (const std::string& id : ids)
        text += (text.empty() ? "" : " ") + id;
    return text;
}

inline std::string AttributeText(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : "-";
}

// The inventory section as "char_hero[items_lamp items_rope] char_sage[]"; the icon tags are left out.
inline std::string InventorySummary(const TiXmlElement* section)
{
    std::string text;
    for (const TiXmlElement* c = section ? section->FirstChildElement("character") : nullptr; c;
         c = c->NextSiblingElement("character")) {
        std::string items;
        for (const TiXmlElement* i = c->FirstChildElement("item"); i; i = i->NextSiblingElement("item"))
            items += (items.empty() ? "" : " ") + AttributeText(i, "itemid");
        text += (text.empty() ? "" : " ") + AttributeText(c, "characterid") + "[" + items + "]";
    }
    return text;
}

// The party section as "char_hero(lead) char_sage"; a member without tag shows its id alone.
inline std::string PartySummary(const TiXmlElement* section)
{
    std::string text;
    for (const TiXmlElement* m = section ? section->FirstChildElement("member") : nullptr; m;
         m = m->NextSiblingElement("member")) {
        text += (text.empty() ? "" : " ") + AttributeText(m, "characterid");
        if (m->Attribute("tag"))
            text += std::string("(") + m->Attribute("tag") + ")";
    }
    return text;
}

// The quest log as "q1'title'{s1=t1:true}<t1 t2>; q2..."; the title shows "-" when unset.
inline std::string QuestSummary(const TiXmlElement* section)
{
    std::string text;
    for (const TiXmlElement* q = section ? section->FirstChildElement("quest") : nullptr; q;
         q = q->NextSiblingElement("quest")) {
        std::string entry = AttributeText(q, "id") + "'" + AttributeText(q, "titleref") + "'";
        for (const TiXmlElement* slots = q->FirstChildElement("slots"); slots;
             slots = slots->NextSiblingElement("slots")) {
            std::string list;
            for (const TiXmlElement* s = slots->FirstChildElement("slot"); s; s = s->NextSiblingElement("slot"))
                list += (list.empty() ? "" : " ") + AttributeText(s, "id") + "=" + AttributeText(s, "textref") + ":" +
                        AttributeText(s, "done");
            entry += "{" + list + "}";
        }
        for (const TiXmlElement* texts = q->FirstChildElement("texts"); texts;
             texts = texts->NextSiblingElement("texts")) {
            std::string list;
            for (const TiXmlElement* t = texts->FirstChildElement("text"); t; t = t->NextSiblingElement("text"))
                list += (list.empty() ? "" : " ") + AttributeText(t, "textref");
            entry += "<" + list + ">";
        }
        text += (text.empty() ? "" : "; ") + entry;
    }
    return text;
}

inline std::string Compact(const TiXmlNode* node)
{
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    node->Accept(&printer);
    return printer.Str();
}

// Starts a game from a gamestate text.
inline bool StartGame(cl_GameState& state, const std::string& xml)
{
    TiXmlDocument document;
    if (!ParseXml(document, xml, "test game state"))
        return false;
    return state.LoadGameState(document.RootElement());
}

// Saves the game as a save file would hold it (printed, then parsed again) and loads what was
// written; the text that was saved is returned, "" when it could not be read back.
inline std::string SaveAndReload(cl_GameState& state)
{
    TiXmlDocument written;
    state.ToXml(&written);
    TiXmlPrinter printer;
    written.Accept(&printer);
    TiXmlDocument read;
    if (!ParseXml(read, printer.Str(), "saved game") || !read.FirstChildElement("gamestate"))
        return "";
    state.LoadGameState(read.FirstChildElement("gamestate"));
    return Compact(read.FirstChildElement("gamestate"));
}
