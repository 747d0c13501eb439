/*
 * Shows one object at a time in a small scene and puts materials or textures on it, picked from
 * paged text lists of what Ogre has registered. OnStart builds the scene, the texts and the lists;
 * after that the mouse and key handlers do the work, and both end in ApplyNext when a resource is
 * chosen. The mode, the page and the selected group decide what the lists show, so a change to one
 * of them is followed by refilling the rows and the page numbers. OnAbort takes everything down in
 * an order that respects who uses what.
 */
#include "minigames/cl_MGTest.h"

#include <cmath>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreTextAreaOverlayElement.h>
#include <tinyxml.h>
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "common/Logger.h"
#include "common/cl_Config.h"
#include "minigames/OverlayPicture.h"
#include "minigames/cl_MinigameManager.h"

namespace {

// A group of its own, so that the plane and the two test materials disappear with it at the end.
const char* const kGroup = "MGTest";
// Stands for no group filter. It is also the caption of the first group entry, which lets
// RuvoGroupAktion take a caption directly as the group name.
const char* const kAll = "ALL";
// Has to equal the "char_height" that MakeText sets, because it becomes the height of an entry's
// clickable box.
const float kCharHeight = 0.0375f;
enum en_Gradient { GRADIENT_NORMAL, GRADIENT_HOVER, GRADIENT_CHOSEN };
// Indexed by en_Gradient. IsChosen recognises the chosen colour by its full red, so no other
// colour here may have a red of 1.
const Ogre::ColourValue kGradients[] = {
    Ogre::ColourValue(0.3f, 0.5f, 0.3f, 1.0f),
    Ogre::ColourValue(0.7f, 0.7f, 0.7f, 1.0f),
    Ogre::ColourValue(1.0f, 0.1f, 0.1f, 1.0f),
};
// OIS codes of the keypad digits 0 to 9.
const int kKeypadDigits[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

Ogre::TextAreaOverlayElement* AsText(Ogre::OverlayElement* element)
{
    return dynamic_cast<Ogre::TextAreaOverlayElement*>(element);
}

// The edges count as inside, and a null element contains nothing. Pointer and element must use the
// same relative units.
bool Contains(const Ogre::OverlayElement* element, float x, float y)
{
    return element && x >= element->getLeft() && x <= element->getLeft() + element->getWidth() &&
           y >= element->getTop() && y <= element->getTop() + element->getHeight();
}

}  // namespace

// Does next to nothing after OnAbort, which has already emptied the lists.
cl_MGTest::~cl_MGTest()
{
    clearRuvoList();
}

// Rounds up: exactly kPageSize resources fill one page, one more makes two. Zero or fewer give no
// page.
int cl_MGTest::PageCount(int resources)
{
    return resources <= 0 ? 0 : (resources + kPageSize - 1) / kPageSize;
}

// Chooses the number at the left of the page row; page counts from 0, the result from 1. The row
// starts at the current page unless it would run past the last one. If the row held 10 numbers and
// there were 20 pages, page index 3 would give 4 to 13, and page index 12 would give 11 to 20.
// With fewer pages than places it starts at 1.
int cl_MGTest::FirstPageNumber(int page, int pages)
{
    if (page == 0)
        return 1;
    if (pages - kPageNumbers < page + 1)
        return pages < kPageNumbers ? 1 : pages - (kPageNumbers - 1);
    return page + 1;
}

// Turns a clicked caption into a page index, with -1 meaning that nothing is to change. "<-" on
// the first page and text that is no positive number give -1, "->" on the last page gives the same
// page, and "7" gives index 6.
int cl_MGTest::PageAfter(const std::string& entry, int page, int resources)
{
    if (entry == "<-")
        return page == 0 ? -1 : page - 1;
    // (page + 1) * kPageSize is the index of the next page's first resource, so that page exists
    // only if the index is below the count.
    if (entry == "->")
        return (page + 1) * kPageSize < resources ? page + 1 : page;
    const int number = std::atoi(entry.c_str());
    return number > 0 ? number - 1 : -1;
}

// Just collects the file names; LoadObjects makes entities of them when the viewer starts. A
// missing element leaves the list as it is.
void cl_MGTest::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    for (TiXmlElement* object = element->FirstChildElement("object"); object;
         object = object->NextSiblingElement("object")) {
        const char* file = object->Attribute("objfile");
        if (!file || !*file) {
            LOG_ERROR("The asset viewer's object in row %i has no objfile; it is left out.", object->Row());
            continue;
        }
        m_ObjectFiles.push_back(file);
    }
}

// Builds a new list of name and group pairs on each call. The walk positions kept by ApplyNext are
// plain indices into this order, so they can point elsewhere once resources have been added or
// removed.
cl_MGTest::ResourceList cl_MGTest::Resources(bool materials) const
{
    ResourceList list;
    Ogre::ResourceManager* manager = materials ? static_cast<Ogre::ResourceManager*>(Ogre::MaterialManager::getSingletonPtr())
                                               : static_cast<Ogre::ResourceManager*>(Ogre::TextureManager::getSingletonPtr());
    if (!manager)
        return list;
    for (const auto& entry : manager->getResourceIterator())
        list.emplace_back(entry.second->getName(), entry.second->getGroup());
    return list;
}

// An empty group or "ALL" counts everything. The comparison adds 1 or 0 per resource.
int cl_MGTest::GetAnzMaterial(const std::string& group) const
{
    int count = 0;
    for (const auto& resource : Resources(true))
        count += group.empty() || group == kAll || resource.second == group;
    return count;
}

int cl_MGTest::GetAnzTexture(const std::string& group) const
{
    int count = 0;
    for (const auto& resource : Resources(false))
        count += group.empty() || group == kAll || resource.second == group;
    return count;
}

void cl_MGTest::OnStart(const std::string& name)
{
    cl_FullscreenMinigame::OnStart(name);
    m_Name = name;
    m_Info = "No Material loaded";
    m_SelectedGroupName = kAll;
    // A viewer ended in the middle of a drag would otherwise start by turning the object.
    m_Dragging = false;
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!m_SceneManager || !overlays) {
        LOG_ERROR("The asset viewer has no scene or no overlays; it shows nothing (Escape ends it).");
        return;
    }
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // An unreadable folder is logged and the start goes on, as the lists can still show the
    // resources of other groups. The location is added before the group is initialised, since
    // initialising is what indexes its files.
    try {
        if (!groups.resourceGroupExists(kGroup))
            groups.createResourceGroup(kGroup, true);
        const cl_Config* config = cl_Config::GetSingleton();
        if (config)
            groups.addResourceLocation(config->GetGameDataPath() + "/Test", "FileSystem", kGroup);
        groups.initialiseResourceGroup(kGroup);
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The asset viewer's folder 'Test' cannot be read: %s", error.getDescription().c_str());
    }
    // This node is later found by its name, by NextObject and by the handlers that move and turn
    // the object.
    m_RootNode->createChildSceneNode("Object", Ogre::Vector3::ZERO);
    m_SceneManager->setAmbientLight(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));

    try {
        m_Overlay = overlays->create(name);
        m_Overlay->show();
        // The panel has to exist before the first text, because MakeText hangs each text under it.
        m_Panel = overlays->createOverlayElement("Panel", "_screensaver_panel");
        m_Panel->setMetricsMode(Ogre::GMM_RELATIVE);
        m_Panel->setParameter("uv_coords", "0 0 0 0");
        m_Panel->setDimensions(10.0f, 10.0f);
        m_Panel->setPosition(0.0f, 0.0f);
        m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_Panel));
        m_InfoText = MakeText("_Test_Infos", m_Info, 0.0f, 0.0f, true);
        m_AlphaText = MakeText("_Test_Chess", m_Alpha ? "Alpha ON" : "Alpha OFF", 0.9f, 0.0f, true);
        m_ModeText = MakeText("_Test_Toggle", m_MaterialMode ? "Toggle to Texturemode" : "Toggle to Materialmode",
                              0.75f, 0.95f, true);
        m_ExitText = MakeText("_Test_Exit", "EXIT", 0.0f, 0.95f, true);
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The asset viewer cannot build its texts: %s", error.getDescription().c_str());
    }

    // Comes before the light marker and the counting below: the marker uses "test_lightmat", and
    // the counts should include these materials, as the lists do.
    LoadOwnMaterial();
    m_MaterialWalk = 0;
    m_TextureWalk = 0;
    if (m_Objects.empty())
        LoadObjects();

    // The light and its visible marker hang under one node, so TranslateLight moves both together.
    Ogre::SceneNode* lightNode = m_RootNode->createChildSceneNode("LightNode");
    Ogre::Light* light = m_SceneManager->createLight("MainLight");
    light->setSpecularColour(Ogre::ColourValue(1.0f, 1.0f, 1.0f));
    Ogre::SceneNode* lightPlace = lightNode->createChildSceneNode("LightNodeLight", Ogre::Vector3(0.0f, 10.0f, -10.0f));
    lightPlace->attachObject(light);
    Ogre::SceneNode* marker = lightNode->createChildSceneNode("LightNodePos");
    if (!m_Objects.empty()) {
        // The marker is a copy of the first object, which is the plane unless making that failed.
        Ogre::Entity* lightpos = m_Objects[0]->clone("lightpos");
        lightpos->setMaterialName("test_lightmat", kGroup);
        marker->attachObject(lightpos);
    }
    // The half turn changes the light's offset from (0, 10, -10) to (0, 10, 10). With the position
    // set below, it stands at (0, 20, -10) in the root node's space.
    lightNode->yaw(Ogre::Radian(Ogre::Math::PI));
    lightNode->setScale(1.0f, 1.0f, 1.0f);
    lightNode->setPosition(0.0f, 10.0f, -20.0f);
    SetShowLight(m_ShowLight);

    // Counted before the lists are built, because createRuvoList already lays out the page numbers
    // from these values.
    m_TextureCount = GetAnzTexture(kAll);
    m_MaterialCount = GetAnzMaterial(kAll);
    try {
        createRuvoList();
        createRuvoGroup();
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The asset viewer cannot build its lists: %s", error.getDescription().c_str());
    }
    FillRuvoList();
    NextObject();
}

// Creates one text in relative units and hangs it under the panel. Ogre refuses a second overlay
// element of the same name, so each caller needs its own names and the texts must be destroyed
// before the viewer starts again.
Ogre::OverlayElement* cl_MGTest::MakeText(const std::string& name, const std::string& caption, float x, float y,
                                         bool fixedWidth)
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    Ogre::OverlayElement* text = overlays.createOverlayElement("RuvoTextArea", name);
    text->setMetricsMode(Ogre::GMM_RELATIVE);
    text->setDimensions(1.0f, 0.0f);
    text->setPosition(x, y);
    text->setParameter("font_name", "FormalOutline");
    text->setParameter("char_height", "0.0375");
    text->setParameter("spacing_offset", "-0.002");
    text->setParameter("line_spacing", "1");
    text->setColour(Ogre::ColourValue::White);
    SetGradient(text, GRADIENT_NORMAL);
    if (fixedWidth)
        if (auto* ruvo = dynamic_cast<cl_RuvoTextAreaOverlayElement*>(text))
            ruvo->SetShrinkingMaxWidth(false);
    if (m_Panel)
        static_cast<Ogre::OverlayContainer*>(m_Panel)->addChild(text);
    text->setCaption(caption);
    text->show();
    return text;
}

// With sized set, the element's box is fitted to the width of the caption, and Contains tests the
// pointer against that box. A text of another type gets width 0.
void cl_MGTest::SetCaption(Ogre::OverlayElement* text, const std::string& caption, bool sized)
{
    if (!text)
        return;
    text->setCaption(caption);
    if (!sized)
        return;
    auto* ruvo = dynamic_cast<cl_RuvoTextAreaOverlayElement*>(text);
    text->setDimensions(ruvo ? ruvo->GetStringWidth() : 0.0f, kCharHeight);
}

// Top and bottom get the same colour, so the text looks plain. Null and elements that are not text
// areas are passed over.
void cl_MGTest::SetGradient(Ogre::OverlayElement* text, int kind)
{
    if (Ogre::TextAreaOverlayElement* area = AsText(text)) {
        area->setColourTop(kGradients[kind]);
        area->setColourBottom(kGradients[kind]);
    }
}

// The colour itself is the record of what is chosen; there is no separate flag. The other two
// colours have a red of 0.3 and 0.7.
bool cl_MGTest::IsChosen(Ogre::OverlayElement* text) const
{
    Ogre::TextAreaOverlayElement* area = AsText(text);
    return area && area->getColourTop().r >= 1.0f;
}

// The plane comes first and so normally gets index 0, which the keypad's 0 selects; the files
// follow in their XML order. One that fails is logged and takes no index.
void cl_MGTest::LoadObjects()
{
    // Drops the pointers without deleting, since the entities belong to the scene manager.
    m_Objects.clear();
    try {
        Ogre::MeshManager::getSingleton().createPlane("textureplane", kGroup, Ogre::Plane(Ogre::Vector3::UNIT_Z, 0.0f),
                                                      5.0f, 5.0f, 5, 5, true, 1, 1.0f, 1.0f, Ogre::Vector3::UNIT_Y);
        m_Objects.push_back(m_SceneManager->createEntity("Textureplane", "textureplane", kGroup));
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The asset viewer cannot make its plane: %s", error.getDescription().c_str());
    }
    for (const std::string& file : m_ObjectFiles) {
        try {
            // The file name serves as entity name too. Entity names are unique in a scene, so a
            // file listed twice is logged and shown once.
            m_Objects.push_back(m_SceneManager->createEntity(file, file));
        } catch (const Ogre::Exception& error) {
            LOG_ERROR("The asset viewer's object '%s' cannot be shown: %s", file.c_str(), error.getDescription().c_str());
        }
    }
    m_CurrentObject = 0;
    m_ObjectCount = uint16_t(m_Objects.size());
}

void cl_MGTest::LoadOwnMaterial()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    try {
        Ogre::MaterialPtr test = materials.create("test_material", kGroup);
        Ogre::Pass* pass = test->getTechnique(0)->getPass(0);
        // Unit 0 holds the chess picture. Unit 1 stays empty until ApplyNext puts the chosen
        // texture there, where it either covers the chess picture or blends over it.
        pass->createTextureUnitState("chess.PNG");
        pass->createTextureUnitState();
        test->load();
        Ogre::MaterialPtr light = materials.create("test_lightmat", kGroup);
        Ogre::Pass* lightPass = light->getTechnique(0)->getPass(0);
        lightPass->createTextureUnitState("light.png");
        lightPass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        light->load();
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The asset viewer cannot make its materials: %s", error.getDescription().c_str());
    }
}

// Shows the object that m_CurrentObject names; it does not advance the index itself. Callers set
// the index first.
void cl_MGTest::NextObject()
{
    Ogre::SceneNode* node = m_SceneManager ? m_SceneManager->getSceneNode("Object", false) : nullptr;
    if (!node || m_CurrentObject >= m_Objects.size())
        return;
    // Just one object hangs on the node at a time, so the old one has to leave first.
    node->detachAllObjects();
    node->attachObject(m_Objects[m_CurrentObject]);
    // Scale, place and turn are set anew, so dragging and moving done to the previous object are
    // lost. The 5 by 5 plane appears as 50 by 50.
    node->setScale(10.0f, 10.0f, 10.0f);
    node->setPosition(0.0f, 0.0f, -20.0f);
    node->setOrientation(Ogre::Quaternion(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y));
}

// Rows stand 0.04 apart below the top line: the third row, i = 2, lies at 0.13.
void cl_MGTest::createRuvoList()
{
    for (int i = 0; i < kPageSize; ++i)
        m_ListEntries.push_back(
            MakeText(Ogre::StringUtil::format("_Test_BUTTON_%02i", i), "Element", 0.0f, i * 0.04f + 0.05f, false));
    createRuvoMenueNumbers();
    fillRuvoMenueNumbers();
}

// The order counts here: the two arrows take places 0 and 1, and fillRuvoMenueNumbers and
// GetShownPageNumbers expect the numbers from place 2 on.
void cl_MGTest::createRuvoMenueNumbers()
{
    const float y = kPageSize * 0.04f + 0.05f;
    m_NavigationEntries.push_back(MakeText("_Test_BUTTON_GOLEFT", "<-", 0.0f, y, false));
    m_NavigationEntries.push_back(MakeText("_Test_BUTTON_GORIGHT", "->", 0.1375f, y, false));
    for (int i = 1; i <= kPageNumbers; ++i)
        m_NavigationEntries.push_back(
            MakeText(Ogre::StringUtil::format("_Test_BUTTON_NUM_%02i", i), "", i * 0.021f + 0.005f, y, true));
}

// Lists "ALL" and then the groups that exist at this moment; one created later does not appear.
// Numbering from 1 leaves the first line free for "ALL".
void cl_MGTest::createRuvoGroup()
{
    m_SelectedGroup = MakeText("_Test_BUTTON_GROUP_ALL", kAll, 0.0f, kPageSize * 0.04f + 0.1f, false);
    SetCaption(m_SelectedGroup, kAll, true);
    SetGradient(m_SelectedGroup, GRADIENT_CHOSEN);
    m_GroupEntries.push_back(m_SelectedGroup);
    int i = 1;
    for (const std::string& group : Ogre::ResourceGroupManager::getSingleton().getResourceGroups()) {
        Ogre::OverlayElement* entry = MakeText(Ogre::StringUtil::format("_Test_Group_%02i", i), group, 0.0f,
                                               kPageSize * 0.04f + i * 0.04f + 0.1f, false);
        SetCaption(entry, group, true);
        m_GroupEntries.push_back(entry);
        ++i;
    }
}

// Filters by group first and skips afterwards, so page 2 passes over 2 * kPageSize matching
// resources, not just any.
void cl_MGTest::FillRuvoList()
{
    const ResourceList resources = Resources(m_MaterialMode);
    std::vector<std::string> names;
    int skip = m_Page * kPageSize;
    for (const auto& resource : resources) {
        if (m_SelectedGroupName != kAll && resource.second != m_SelectedGroupName)
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        names.push_back(resource.first);
        if (names.size() == kPageSize)
            break;
    }
    // Rows beyond the last name are emptied, or a short last page would still show names of the
    // page before.
    for (size_t i = 0; i < m_ListEntries.size(); ++i)
        SetCaption(m_ListEntries[i], i < names.size() ? names[i] : "", true);
}

void cl_MGTest::fillRuvoMenueNumbers()
{
    // If building the row broke off with an exception, the places used below do not exist.
    if (m_NavigationEntries.size() < 2 + kPageNumbers)
        return;
    const int pages = PageCount(m_MaterialMode ? m_MaterialCount : m_TextureCount);
    const int first = FirstPageNumber(m_Page, pages);
    for (int i = 0; i < kPageNumbers; ++i) {
        Ogre::OverlayElement* entry = m_NavigationEntries[2 + i];
        const int number = first + i;
        SetCaption(entry, Ogre::StringConverter::toString(number), true);
        SetGradient(entry, number == m_Page + 1 ? GRADIENT_CHOSEN : GRADIENT_NORMAL);
        // Numbers past the last page are hidden rather than removed, and InRuvoMenue ignores
        // hidden entries. With no page at all the row starts at 1, which is already too high, so
        // every number vanishes.
        if (number > pages)
            entry->hide();
        else
            entry->show();
    }
}

// Finds the current resource again by comparing captions with m_Info, so the mark returns when the
// player pages back to it. Equal names from different groups are both marked.
void cl_MGTest::markListPos()
{
    for (Ogre::OverlayElement* entry : m_ListEntries)
        SetGradient(entry, entry->getCaption() == Ogre::DisplayString(m_Info) ? GRADIENT_CHOSEN : GRADIENT_NORMAL);
}

Ogre::OverlayElement* cl_MGTest::InRuvoList(float x, float y) const
{
    for (Ogre::OverlayElement* entry : m_ListEntries)
        if (Contains(entry, x, y))
            return entry;
    return nullptr;
}

// Tests visibility too, since page numbers can be hidden but keep their box.
Ogre::OverlayElement* cl_MGTest::InRuvoMenue(float x, float y) const
{
    for (Ogre::OverlayElement* entry : m_NavigationEntries)
        if (entry->isVisible() && Contains(entry, x, y))
            return entry;
    return nullptr;
}

Ogre::OverlayElement* cl_MGTest::InRuvoGroup(float x, float y) const
{
    for (Ogre::OverlayElement* entry : m_GroupEntries)
        if (entry->isVisible() && Contains(entry, x, y))
            return entry;
    return nullptr;
}

void cl_MGTest::RuvoMenueAktion(Ogre::OverlayElement* entry)
{
    const int page = PageAfter(entry->getCaption().asUTF8(), m_Page, m_MaterialMode ? m_MaterialCount : m_TextureCount);
    if (page < 0)
        return;
    m_Page = uint16_t(page);
    // The rows are filled before they are marked, because markListPos compares the captions that
    // are on screen.
    FillRuvoList();
    fillRuvoMenueNumbers();
    markListPos();
}

// Counts materials and textures alike, so that a later change of mode finds the right number of
// pages for this group.
void cl_MGTest::RuvoGroupAktion(Ogre::OverlayElement* entry)
{
    if (m_SelectedGroup)
        SetGradient(m_SelectedGroup, GRADIENT_NORMAL);
    m_SelectedGroup = entry;
    SetGradient(entry, GRADIENT_CHOSEN);
    m_SelectedGroupName = entry->getCaption().asUTF8();
    m_TextureCount = GetAnzTexture(m_SelectedGroupName);
    m_MaterialCount = GetAnzMaterial(m_SelectedGroupName);
    // The old page may not exist in the new group.
    m_Page = 0;
    FillRuvoList();
    fillRuvoMenueNumbers();
}

void cl_MGTest::SetNextMaterial(const std::string& name, bool onlySelectedGroup)
{
    ApplyNext(true, name, onlySelectedGroup);
}

void cl_MGTest::SetNextTexture(const std::string& name, bool onlySelectedGroup)
{
    ApplyNext(false, name, onlySelectedGroup);
}

// Works in two ways. With a name it finds the first resource so called and sets the walk there;
// with an empty name it takes the next one from the walk position, if wanted only from the
// selected group. Both modes keep their own position.
void cl_MGTest::ApplyNext(bool materials, const std::string& name, bool onlySelectedGroup)
{
    const ResourceList resources = Resources(materials);
    // A reference, so that moving it on is remembered for the next call.
    size_t& walk = materials ? m_MaterialWalk : m_TextureWalk;
    if (!name.empty()) {
        size_t found = 0;
        while (found < resources.size() && resources[found].first != name)
            ++found;
        if (found == resources.size())
            return;
        walk = found;
        // Calls itself without a name and without the group filter, so that exactly the resource
        // just found is taken.
        ApplyNext(materials, "", false);
        return;
    }
    const bool filter = onlySelectedGroup && m_SelectedGroupName != kAll;
    while (walk < resources.size() && filter && resources[walk].second != m_SelectedGroupName)
        ++walk;
    if (walk >= resources.size())
        return;
    // The position moves on before the resource is applied, so one that throws is not tried again
    // by the next step.
    const std::string taken = resources[walk++].first;
    Ogre::Entity* object = m_CurrentObject < m_Objects.size() ? m_Objects[m_CurrentObject] : nullptr;
    try {
        if (materials) {
            if (object)
                object->setMaterialName(taken);
        } else {
            Ogre::MaterialPtr test = Ogre::MaterialManager::getSingleton().getByName("test_material");
            Ogre::Pass* pass = test ? test->getTechnique(0)->getPass(0) : nullptr;
            // Checked because LoadOwnMaterial may have failed before it added the second unit.
            if (pass && pass->getNumTextureUnitStates() > 1) {
                Ogre::TextureUnitState* unit = pass->getTextureUnitState(1);
                unit->setTextureName(taken, Ogre::TEX_TYPE_2D);
                // Blending lets the chess picture show through transparent places of the texture;
                // replacing hides it completely.
                unit->setColourOperation(m_Alpha ? Ogre::LBO_ALPHA_BLEND : Ogre::LBO_REPLACE);
            }
            if (object)
                object->setMaterialName("test_material", kGroup);
        }
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The asset viewer cannot apply '%s': %s", taken.c_str(), error.getDescription().c_str());
    }
    // The name is shown even if applying it failed, so the screen and the log speak of the same
    // resource.
    m_Info = taken;
    SetCaption(m_InfoText, m_Info, true);
    markListPos();
    // After the last resource the walk begins again at the first.
    if (walk >= resources.size())
        walk = 0;
}

// Expects m_MaterialMode to be flipped already. The caption names the mode that a click would lead
// to, not the present one.
void cl_MGTest::ToogleView()
{
    m_Page = 0;
    SetCaption(m_ModeText, m_MaterialMode ? "Toggle to Texturemode" : "Toggle to Materialmode", false);
    // Textures are shown on the first object, so texture mode goes back to it.
    if (!m_MaterialMode) {
        m_CurrentObject = 0;
        NextObject();
    }
    FillRuvoList();
    fillRuvoMenueNumbers();
}

// Applies the already flipped m_Alpha to the texture on show, without moving the walk on.
void cl_MGTest::ToggleChess()
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    Ogre::MaterialPtr test = materials ? materials->getByName("test_material") : Ogre::MaterialPtr();
    Ogre::Pass* pass = test ? test->getTechnique(0)->getPass(0) : nullptr;
    if (pass && pass->getNumTextureUnitStates() > 1)
        pass->getTextureUnitState(1)->setColourOperation(m_Alpha ? Ogre::LBO_ALPHA_BLEND : Ogre::LBO_REPLACE);
}

// Hides just the marker; the light hangs on another node and keeps shining.
void cl_MGTest::SetShowLight(bool show)
{
    m_ShowLight = show;
    if (Ogre::SceneNode* node = m_SceneManager ? m_SceneManager->getSceneNode("LightNodePos", false) : nullptr)
        node->setVisible(show, true);
}

// Moves in the parent's space, so the half turn given to the node in OnStart does not reverse the
// directions.
void cl_MGTest::TranslateLight(float x, float y, float z)
{
    if (Ogre::SceneNode* node = m_SceneManager ? m_SceneManager->getSceneNode("LightNode", false) : nullptr)
        node->translate(x, y, z, Ogre::Node::TS_PARENT);
}

// Parent space again: the object moves the same way however it has been turned by dragging.
void cl_MGTest::TranslateObject(float x, float y, float z)
{
    if (Ogre::SceneNode* node = m_SceneManager ? m_SceneManager->getSceneNode("Object", false) : nullptr)
        node->translate(x, y, z, Ogre::Node::TS_PARENT);
}

// The three corner texts are tested first and win over a list entry lying there. Any other press
// begins a drag, also one that hits an entry. The button number makes no difference.
void cl_MGTest::MouseDown(float x, float y, int button)
{
    if (x > 0.75f && y > 0.95f) {
        m_MaterialMode = !m_MaterialMode;
        ToogleView();
    } else if (x < 0.1f && y > 0.95f) {
        if (cl_MinigameManager* manager = cl_MinigameManager::GetSingleton())
            manager->StopMinigame();
    } else if (x > 0.9f && y < 0.05f) {
        m_Alpha = !m_Alpha;
        SetCaption(m_AlphaText, m_Alpha ? "Alpha ON" : "Alpha OFF", false);
        ToggleChess();
    } else {
        m_Dragging = true;
        m_LastX = x;
        m_LastY = y;
        if (Ogre::OverlayElement* entry = InRuvoList(x, y)) {
            const std::string caption = entry->getCaption().asUTF8();
            if (m_MaterialMode)
                SetNextMaterial(caption, false);
            else
                SetNextTexture(caption, false);
        } else if (Ogre::OverlayElement* navigation = InRuvoMenue(x, y)) {
            RuvoMenueAktion(navigation);
        } else if (Ogre::OverlayElement* group = InRuvoGroup(x, y)) {
            RuvoGroupAktion(group);
        }
    }
}

void cl_MGTest::MouseMoved(float x, float y)
{
    if (m_Dragging) {
        // The axis lies at right angles to the pointer's movement: moving straight right gives (0,
        // 1, 0), so the object turns about the upright axis.
        Ogre::Vector3 axis(m_LastY - y, x - m_LastX, 0.0f);
        const float length = axis.normalise();
        // Without movement there is no axis to turn about.
        if (length > 0.0f)
            if (Ogre::SceneNode* node = m_SceneManager ? m_SceneManager->getSceneNode("Object", false) : nullptr)
                node->rotate(axis, Ogre::Radian(1.0f / 18.0f), Ogre::Node::TS_WORLD);
        m_LastX = x;
        m_LastY = y;
        return;
    }
    SetGradient(m_ModeText, x > 0.75f && y > 0.95f ? GRADIENT_HOVER : GRADIENT_NORMAL);
    SetGradient(m_ExitText, x < 0.1f && y > 0.95f ? GRADIENT_HOVER : GRADIENT_NORMAL);
    SetGradient(m_AlphaText, x > 0.85f && y < 0.05f ? GRADIENT_HOVER : GRADIENT_NORMAL);
    Ogre::OverlayElement* entry = InRuvoList(x, y);
    if (!entry)
        entry = InRuvoMenue(x, y);
    if (!entry)
        entry = InRuvoGroup(x, y);
    // A chosen entry keeps its colour under the pointer, since that colour is what marks it as
    // chosen.
    if (!entry || IsChosen(entry))
        return;
    // The entry left behind may have been chosen by a click in the meantime, and then it must not
    // be set back.
    if (m_Hovered && !IsChosen(m_Hovered))
        SetGradient(m_Hovered, GRADIENT_NORMAL);
    SetGradient(entry, GRADIENT_HOVER);
    m_Hovered = entry;
}

void cl_MGTest::KeyPressed(int key)
{
    switch (key) {
    case 1:
        if (cl_MinigameManager* manager = cl_MinigameManager::GetSingleton())
            manager->StopMinigame();
        return;
    case 17: TranslateLight(0, 0, 1); return;
    case 31: TranslateLight(0, 0, -1); return;
    case 32: TranslateLight(0, 1, 0); return;
    case 46: TranslateLight(0, -1, 0); return;
    case 45: TranslateLight(1, 0, 0); return;
    case 47: TranslateLight(-1, 0, 0); return;
    case 38: SetShowLight(!m_ShowLight); return;
    case 203: TranslateObject(1, 0, 0); return;
    case 205: TranslateObject(-1, 0, 0); return;
    case 74:
    case 78:
        if (m_SceneManager) {
            Ogre::ColourValue ambient = m_SceneManager->getAmbientLight();
            const float step = key == 78 ? 0.1f : -0.1f;
            // The ambient light starts black and its three channels move together, so testing red
            // is enough. The limits lie slightly inside 0 and 1 because steps of 0.1 do not add up
            // exactly; ten steps reach full light.
            if ((key == 78 && ambient.r < 0.99f) || (key == 74 && ambient.r > 0.01f)) {
                ambient.r += step;
                ambient.g += step;
                ambient.b += step;
                m_SceneManager->setAmbientLight(ambient);
            }
        }
        return;
    case 200:
        // Steps through the selected group alone, unlike a click on a row.
        ApplyNext(m_MaterialMode, "", true);
        return;
    default:
        break;
    }
    for (int digit = 0; digit < 10; ++digit) {
        if (kKeypadDigits[digit] != key)
            continue;
        if (digit + 1 > m_ObjectCount || digit >= int(m_Objects.size()))
            return;
        // Read before m_CurrentObject changes, since in material mode the new object takes over
        // the material of the old one's first part.
        Ogre::Entity* previous = m_CurrentObject < m_Objects.size() ? m_Objects[m_CurrentObject] : nullptr;
        std::string material = "test_material";
        if (m_MaterialMode && previous && previous->getNumSubEntities() > 0)
            material = previous->getSubEntity(0)->getMaterialName();
        m_CurrentObject = uint16_t(digit);
        NextObject();
        try {
            m_Objects[digit]->setMaterialName(material);
        } catch (const Ogre::Exception& error) {
            LOG_ERROR("The asset viewer cannot apply '%s': %s", material.c_str(), error.getDescription().c_str());
        }
        return;
    }
}

// Returns one entry per row, with empty texts for rows that hold no resource.
std::vector<std::string> cl_MGTest::GetListCaptions() const
{
    std::vector<std::string> captions;
    for (Ogre::OverlayElement* entry : m_ListEntries)
        captions.push_back(entry->getCaption().asUTF8());
    return captions;
}

std::vector<std::string> cl_MGTest::GetShownPageNumbers() const
{
    std::vector<std::string> numbers;
    // Begins after the two arrows.
    for (size_t i = 2; i < m_NavigationEntries.size(); ++i)
        if (m_NavigationEntries[i]->isVisible())
            numbers.push_back(m_NavigationEntries[i]->getCaption().asUTF8());
    return numbers;
}

// Removes the text by way of its parent, so the panel must still exist.
void cl_MGTest::DestroyText(Ogre::OverlayElement*& text)
{
    OverlayPicture::DestroyChild(m_Panel, text);
}

void cl_MGTest::clearRuvoList()
{
    for (std::vector<Ogre::OverlayElement*>* list : {&m_ListEntries, &m_NavigationEntries, &m_GroupEntries}) {
        for (Ogre::OverlayElement*& entry : *list)
            DestroyText(entry);
        list->clear();
    }
    // Both pointed into the lists just destroyed.
    m_Hovered = nullptr;
    m_SelectedGroup = nullptr;
}

// Takes down in the order of use: texts before the panel that holds them, then the scene, and the
// resource group last.
void cl_MGTest::OnAbort()
{
    m_MaterialWalk = m_TextureWalk = 0;
    // Emptied so that the next start calls LoadObjects for its new scene.
    m_Objects.clear();
    for (Ogre::OverlayElement** text : {&m_InfoText, &m_ModeText, &m_ExitText, &m_AlphaText})
        DestroyText(*text);
    clearRuvoList();
    OverlayPicture::DestroyOverlay(m_Overlay, m_Panel);
    // The scene goes first: its entities use the group's plane and materials.
    cl_FullscreenMinigame::OnAbort();
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    if (groups && groups->resourceGroupExists(kGroup)) {
        // False unloads the resources that cannot be reloaded too, such as the plane made in code.
        // Destroying the group then frees its names, which the next start creates again.
        groups->unloadResourceGroup(kGroup, false);
        groups->destroyResourceGroup(kGroup);
    }
}
