// Repairs of story state that earlier builds saved inconsistently. They run in memory at every
// load of such a file; the file and its version stay as they are.
#include <tinyxml.h>
#include "common/XmlLookup.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"

namespace {

// Removes the first child element called name whose attribute has the value.
void RemoveFirst(TiXmlElement* parent, const char* name, const char* attribute, const char* value)
{
    XmlRemove(parent, XmlChildByAttribute(parent, name, attribute, value));
}

// A null logic is skipped, so the result of a lookup can be passed on untested. LinkEndChild takes
// over the new element without copying it, so the tree frees it.
void AppendState(TiXmlElement* logic, const char* stateId)
{
    if (!logic)
        return;
    TiXmlElement* state = new TiXmlElement("state");
    state->SetAttribute("stateid", stateId);
    logic->LinkEndChild(state);
}

TiXmlElement* Logic(TiXmlElement* logics, const char* id)
{
    return XmlChildByAttribute(logics, "logic", "idref", id);
}

const char* const kShowmanTopics[] = {"topics_schausteller_topic_kaninchen", "topics_schausteller_topic_zylinder"};

// The showman's rabbit and top-hat topics once the teacher's topic was done or never reached.
void PatchTopicsClosed(TiXmlElement* logics, TiXmlElement* topics, TiXmlElement* items)
{
    // States are removed before they are appended, so that one already present does not stand
    // twice. A logic holding "seq01" and "inactive" loses both, then gets "inactive" and "no2" at
    // its end.
    for (const char* id : kShowmanTopics) {
        TiXmlElement* logic = Logic(logics, id);
        for (const char* state : {"seq01", "seq02", "spoken", "inactive"})
            RemoveFirst(logic, "state", "stateid", state);
        AppendState(logic, "inactive");
        RemoveFirst(logic, "state", "stateid", "no2");
        AppendState(logic, "no2");
    }
    // The topics section has an "active" attribute of its own for the same topics; closing only
    // their logics could leave them marked as active there.
    for (const char* id : kShowmanTopics)
        if (TiXmlElement* topic = XmlChildByAttribute(topics, "topic", "idref", id))
            topic->SetAttribute("active", "false");
    // The showman is stored twice, as an item and as a logic. References to the rabbit and the top
    // hat are taken out of both.
    TiXmlElement* showman = XmlChildByAttribute(items, "item", "idref", "characters_schausteller");
    for (const char* item : {"items_kaninchen", "items_zylinder"})
        RemoveFirst(showman, "interactmouseover", "itemref", item);
    TiXmlElement* showmanLogic = Logic(logics, "characters_schausteller");
    for (const char* item : {"items_kaninchen", "items_zylinder"})
        RemoveFirst(showmanLogic, "interactionitem", "item", item);
}

// Used when the teacher's topic is neither "inactive" nor at "seq01". A logic with "no2" ends up
// with "yes2" instead, and one that has "yes2" already still holds it once. The topics section and
// the showman's entries stay as saved.
void PatchTopicsOpen(TiXmlElement* logics)
{
    for (const char* id : kShowmanTopics) {
        TiXmlElement* logic = Logic(logics, id);
        RemoveFirst(logic, "state", "stateid", "no2");
        RemoveFirst(logic, "state", "stateid", "yes2");
        AppendState(logic, "yes2");
    }
}

} // namespace

std::string cl_SaveGameManager::GetVersionTag(const TiXmlElement* root)
{
    const char* version = root ? root->Attribute("version") : nullptr;
    // A file without a version counts as "1.00", the version PatchSaveGame tests for, so the
    // repair of chapter2 reaches such files too.
    return version ? version : "1.00";
}

void cl_SaveGameManager::SetVersionTag(TiXmlElement* root, const std::string& version)
{
    if (root)
        root->SetAttribute("version", version.c_str());
}

// Changes the loaded tree in place, so it has to run before the tree is handed to the game state,
// as LoadEntry does. A file without a chapter text matches none of the repairs.
void cl_SaveGameManager::PatchSaveGame(TiXmlElement* root)
{
    if (!root)
        return;
    const std::string version = GetVersionTag(root);
    TiXmlElement* chapterElement = root->FirstChildElement("chapter");
    const char* chapterText = chapterElement ? chapterElement->GetText() : nullptr;
    const std::string chapter = chapterText ? chapterText : "";
    TiXmlElement* gamestate = root->FirstChildElement("gamestate");
    TiXmlElement* logics = gamestate ? gamestate->FirstChildElement("logics") : nullptr;
    TiXmlElement* topics = gamestate ? gamestate->FirstChildElement("topics") : nullptr;
    TiXmlElement* items = gamestate ? gamestate->FirstChildElement("items") : nullptr;
    TiXmlElement* characters = gamestate ? gamestate->FirstChildElement("charactermanager") : nullptr;

    if (chapter == "chapter2" && version == "1.00") {
        TiXmlElement* teacher = Logic(logics, "topics_lehrer_top_04");
        // Either state is enough to count as closed: a teacher's topic that stands at "seq01" need
        // not be "inactive" as well.
        const bool closed = XmlChildByAttribute(teacher, "state", "stateid", "inactive") ||
                            XmlChildByAttribute(teacher, "state", "stateid", "seq01");
        if (closed)
            PatchTopicsClosed(logics, topics, items);
        else
            PatchTopicsOpen(logics);
    }
    // Not tied to a version: the click mesh is made visible again at each load of a chapter4_3
    // save that has the element.
    if (chapter == "chapter4_3")
        if (TiXmlElement* clickmesh = XmlChildByPath(characters, "characters_termite/submeshes/clickmesh"))
            clickmesh->SetAttribute("visible", "true");
}
