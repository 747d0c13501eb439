/*
 * Holds the state of the running game as one XML tree and tells listeners when it is replaced,
 * saved or dropped. Sections lie directly below the root, and their entries are found by idref.
 * Many getters create what they do not find, so reading can make the tree grow. Elements handed
 * out belong to the tree and dangle once LoadGameState or UnloadGameState has deleted it, so
 * listeners must renew theirs when notified. Without a tree, getters give null or fallback values,
 * and setters log an error and change nothing.
 */
#include "assets/cl_GameState.h"
#include <algorithm>
#include <vector>
#include <tinyxml.h>
#include "assets/IGameStatePools.h"
#include "common/UserFile.h"
#include "common/Logger.h"

namespace {
const char* const kRoot = "gamestate";

// Accepts a null element, so the result of FindSection can be passed in unchecked.
std::string AttributeOr(const TiXmlElement* element, const char* name, const std::string& fallback)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : fallback;
}

// InsertEndChild copies the element and returns the copy; the pointer handed back is that copy,
// owned by the parent.
TiXmlElement* AppendElement(TiXmlNode* parent, const char* name)
{
    TiXmlElement element(name);
    return parent->InsertEndChild(element)->ToElement();
}

// The first match wins, and entries without an idref are passed over.
TiXmlElement* FindByIdref(TiXmlElement* section, const char* entry, const std::string& id)
{
    if (!section)
        return nullptr;
    for (TiXmlElement* child = section->FirstChildElement(entry); child; child = child->NextSiblingElement(entry)) {
        const char* idref = child->Attribute("idref");
        if (idref && id == idref)
            return child;
    }
    return nullptr;
}
}  // namespace

cl_GameState::cl_GameState() = default;

cl_GameState::~cl_GameState()
{
    delete m_Tree;
    m_Tree = nullptr;
    m_Listeners.Clear();
}

void cl_GameState::RegisterListener(IGameStateListener* listener)
{
    m_Listeners.Add(listener);
}

void cl_GameState::UnregisterListener(IGameStateListener* listener)
{
    m_Listeners.Remove(listener);
}

template <class F>
void cl_GameState::NotifyAll(F notify)
{
    m_Listeners.Notify(notify);
}

void cl_GameState::LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                               IDataLoadListener* listener)
{
    // Asking for the present chapter again neither notifies listeners nor reloads assets.
    if (chapterFolder == m_ChapterFolder)
        return;
    NotifyAll([](IGameStateListener* l) { l->NotifyNewChapter(); });
    // Stored before the pools load, because asset loading asks the game state for the chapter
    // folder to find its state charts.
    m_ChapterFolder = chapterFolder;
    IGameStatePools* pools = cl_Seam<IGameStatePools>::Get();
    if (!pools) {
        LOG_ERROR("No pool manager: the assets of '%s' are not loaded.", chapterFolder.c_str());
        return;
    }
    pools->LoadChapter(commonFolder, chapterFolder, listener);
}

// Returns false for a missing or wrong element but installs an empty root all the same, so a tree
// exists after either result.
bool cl_GameState::LoadGameState(const TiXmlElement* element)
{
    bool valid = true;
    TiXmlElement* tree = nullptr;
    if (!element) {
        LOG_ERROR("No game state given; the game starts with an empty state.");
        valid = false;
    } else if (element->ValueStr() != kRoot) {
        LOG_ERROR("The game state element is '%s' instead of 'gamestate'; the game starts with an empty state.",
                  element->Value());
        valid = false;
    } else {
        // The element stays with the caller, so the state works on its own copy.
        tree = element->Clone()->ToElement();
    }
    if (!tree)
        tree = new TiXmlElement(kRoot);

    // The old tree stays valid until every listener has seen the new one.
    TiXmlElement* old = m_Tree;
    m_Tree = tree;
    // Two separate rounds: every listener has heard the first call before one of them gets the
    // second. The new tree is already in place in both.
    NotifyAll([](IGameStateListener* l) { l->NotifyPreNewGameState(); });
    NotifyAll([this](IGameStateListener* l) { l->NotifyNewGameState(this); });
    delete old;
    return valid;
}

void cl_GameState::UnloadGameState()
{
    delete m_Tree;
    // Set to null before the listeners run, so calls they make into this class do not reach the
    // deleted tree. They must drop the elements they hold without reading them.
    m_Tree = nullptr;
    NotifyAll([](IGameStateListener* l) { l->NotifyInvalidGameState(); });
}

void cl_GameState::ToXml(TiXmlNode* parent)
{
    if (!parent)
        return;
    if (!m_Tree) {
        LOG_ERROR("No game is loaded; there is no game state to write.");
        return;
    }
    // Must come before the copy, as this is where listeners can still write their values into the
    // tree.
    NotifyAll([this](IGameStateListener* l) { l->NotifyGameStateSaving(this); });
    // A listener may have unloaded the state while saving.
    if (m_Tree)
        parent->InsertEndChild(*m_Tree);
}

bool cl_GameState::Save(const std::string& path)
{
    TiXmlDocument document;
    ToXml(&document);
    // ToXml adds nothing when no game is loaded. A missing root therefore means there is nothing
    // to save, and the file at path is left alone.
    if (!document.FirstChildElement(kRoot))
        return false;
    TiXmlPrinter printer;
    document.Accept(&printer);
    // A save is the player's file: written through a temporary file, never in place.
    if (!WriteUserFile(path, printer.Str())) {
        LOG_ERROR("The game state cannot be written to '%s'.", path.c_str());
        return false;
    }
    return true;
}

// ---- Sections ----

bool cl_GameState::CheckTree(const char* what) const
{
    if (m_Tree)
        return true;
    LOG_ERROR("No game is loaded; '%s' of the game state is not available.", what);
    return false;
}

// Looks without creating or logging, for readers that have a fallback; GetOrCreateSection is for
// those that need the element.
TiXmlElement* cl_GameState::FindSection(const char* name) const
{
    return m_Tree ? m_Tree->FirstChildElement(name) : nullptr;
}

TiXmlElement* cl_GameState::GetOrCreateSection(const char* name)
{
    if (!CheckTree(name))
        return nullptr;
    TiXmlElement* section = m_Tree->FirstChildElement(name);
    return section ? section : AppendElement(m_Tree, name);
}

// Finds or appends the entry with this idref. The flag created is true only when a new element was
// appended, so callers can fill in defaults; it stays false when null is returned.
TiXmlElement* cl_GameState::GetOrCreateEntry(const char* section, const char* entry, const std::string& id,
                                             bool& created)
{
    created = false;
    TiXmlElement* parent = GetOrCreateSection(section);
    if (!parent)
        return nullptr;
    if (TiXmlElement* found = FindByIdref(parent, entry, id))
        return found;
    TiXmlElement* element = AppendElement(parent, entry);
    element->SetAttribute("idref", id);
    created = true;
    return element;
}

TiXmlElement* cl_GameState::GetQuestlogState()
{
    return GetOrCreateSection("questlog");
}

TiXmlElement* cl_GameState::GetInventoryState()
{
    return GetOrCreateSection("inventory");
}

TiXmlElement* cl_GameState::GetPartyState()
{
    return GetOrCreateSection("party");
}

TiXmlElement* cl_GameState::GetDataBindingState()
{
    return GetOrCreateSection("databinding");
}

TiXmlElement* cl_GameState::GetLogicState(const std::string& assetId)
{
    bool created;
    return GetOrCreateEntry("logics", "logic", assetId, created);
}

TiXmlElement* cl_GameState::GetTopicState(const std::string& topicId)
{
    bool created;
    TiXmlElement* topic = GetOrCreateEntry("topics", "topic", topicId, created);
    if (created)
        LOG_ERROR("No State found for topic '%s'. Creating an empty one.", topicId.c_str());
    return topic;
}

TiXmlElement* cl_GameState::GetItemState(const std::string& itemId)
{
    bool created;
    TiXmlElement* item = GetOrCreateEntry("items", "item", itemId, created);
    // True only together with a non-null item, so no null test is needed inside.
    if (created) {
        // With this mode cl_ItemAsset::IsInteractable is false, so a fresh item stays out of play
        // until its mode is set.
        item->SetAttribute("interactionmode", "none");
        item->SetAttribute("visualisation", "default");
        // Character ids do not begin with "items": their missing entries are expected.
        if (itemId.compare(0, 5, "items") == 0)
            LOG_ERROR("No State found for item '%s'. Creating an empty one.", itemId.c_str());
    }
    return item;
}

// Creates nothing: an unknown scene, or no loaded game, gives null, and the caller must test for
// it.
TiXmlElement* cl_GameState::GetSceneState(const std::string& sceneId)
{
    return FindByIdref(FindSection("scenes"), "scene", sceneId);
}

// ---- Current values ----

std::string cl_GameState::GetCurrentCharacterId() const
{
    return AttributeOr(FindSection("currentcharacter"), "characterid", "");
}

void cl_GameState::SetCurrentCharacterId(const std::string& id)
{
    if (TiXmlElement* element = GetOrCreateSection("currentcharacter"))
        element->SetAttribute("characterid", id);
}

std::string cl_GameState::GetCurrentSceneId() const
{
    return AttributeOr(FindSection("currentscene"), "sceneid", "");
}

void cl_GameState::SetCurrentSceneId(const std::string& id)
{
    if (TiXmlElement* element = GetOrCreateSection("currentscene"))
        element->SetAttribute("sceneid", id);
}

std::string cl_GameState::GetCurrentBackdropName() const
{
    return AttributeOr(FindSection("currentscene"), "backdrop", "default");
}

// Shares one element with the current scene id; setting either attribute leaves the other as it
// was.
void cl_GameState::SetCurrentBackdropName(const std::string& name)
{
    if (TiXmlElement* element = GetOrCreateSection("currentscene"))
        element->SetAttribute("backdrop", name);
}

std::string cl_GameState::GetCurrentSection() const
{
    // The first text node, as SetCurrentSection writes it (a comment may come first).
    const TiXmlElement* chapter = FindSection("currentchapter");
    for (const TiXmlNode* child = chapter ? chapter->FirstChild() : nullptr; child; child = child->NextSibling())
        if (const TiXmlText* text = child->ToText())
            return text->ValueStr();
    return "";
}

void cl_GameState::SetCurrentSection(const std::string& id)
{
    if (!CheckTree("currentchapter"))
        return;
    TiXmlElement* chapter = m_Tree->FirstChildElement("currentchapter");
    if (!chapter) {
        chapter = AppendElement(m_Tree, "currentchapter");
        chapter->InsertEndChild(TiXmlText(id));
        return;
    }
    // Replaces only the first text node, the one GetCurrentSection reads, so comments in the
    // element survive.
    for (TiXmlNode* child = chapter->FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlText* text = child->ToText()) {
            text->SetValue(id);
            return;
        }
    }
    // Reached when the element exists but holds no text, for example only a comment.
    chapter->InsertEndChild(TiXmlText(id));
}

// Keeps one hint per character, in a child element named after the character id, so the id has to
// be usable as an element name.
void cl_GameState::SetCurrentHint(const std::string& textId, const std::string& characterId)
{
    TiXmlElement* hints = GetOrCreateSection("currenthint");
    if (!hints)
        return;
    if (characterId.empty()) {
        LOG_ERROR("A hint needs a character id; hint '%s' is not stored.", textId.c_str());
        return;
    }
    TiXmlElement* hint = hints->FirstChildElement(characterId.c_str());
    if (!hint)
        hint = AppendElement(hints, characterId.c_str());
    // Drops the previous hint first, so that a single text remains for GetCurrentHint to read.
    hint->Clear();
    hint->InsertEndChild(TiXmlText(textId));
}

// Turns the text id stored for the current character into its text. If the character is "hero" and
// the child named hero holds "hint_3", the text pool is asked for "hint_3". No character, no
// stored hint or no pools gives an empty string.
std::string cl_GameState::GetCurrentHint()
{
    const std::string characterId = GetCurrentCharacterId();
    TiXmlElement* hints = FindSection("currenthint");
    if (!hints || characterId.empty())
        return "";
    TiXmlElement* hint = hints->FirstChildElement(characterId.c_str());
    const char* textId = hint ? hint->GetText() : nullptr;
    if (!textId)
        return "";
    IGameStatePools* pools = cl_Seam<IGameStatePools>::Get();
    return pools ? pools->GetTextById(textId) : std::string();
}
