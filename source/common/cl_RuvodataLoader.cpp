/*
 * Reads ruvodata XML scripts handed over by OGRE's resource system, passes the children of the
 * root to the parsers registered for their element names, and switches the game between the
 * chapters declared there. The loader is itself the parser for "chapterdata" and keeps the
 * declarations by id, so a chapter has to be parsed before EnsureChapter can switch to it. A
 * switch unloads the current chapter, then builds one resource group for speech and one for the
 * other data, and reaches the rest of the game through the installed IChapterEnvironment. Hashes
 * of the texts already read let ReloadChangedScripts parse only what is new or changed.
 */
#include "common/cl_RuvodataLoader.h"
#include <Ogre.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/XmlParse.h"
#include "common/cl_Localizer.h"

namespace {

// LoadChapter creates the groups under these names, and UnloadChapter announces and destroys them
// under the same ones.
const char* const kChapterGroup = "CHAPTERDATA";
const char* const kSpeechGroup = "SPEACHDATA";

// GetText returns null when an element has no leading text, and building a std::string from null
// is undefined, so both null cases become an empty string.
std::string ElementText(const TiXmlElement* element)
{
    if (!element || !element->GetText())
        return std::string();
    return element->GetText();
}

// A missing child arrives in ElementText as null and so gives an empty string; the parent itself
// must not be null.
std::string ChildText(const TiXmlElement* element, const char* name)
{
    return ElementText(element->FirstChildElement(name));
}

// The comparison is exact: a missing type or a spelling such as "zip" makes the entry a plain
// folder.
bool IsZip(const TiXmlElement* element)
{
    const char* type = element->Attribute("type");
    return type && std::string(type) == "Zip";
}

void OgreLog(const std::string& message)
{
    if (Ogre::LogManager* log = Ogre::LogManager::getSingletonPtr())
        log->logMessage(message);
}

// Without an installed environment chapter switching touches nothing outside the loader.
class cl_NoChapterEnvironment : public IChapterEnvironment {
public:
    void HideMouse() override {}
    void ShowMouse() override {}
    void SetCamera(Ogre::Camera*) override {}
    void RestoreCamera() override {}
    void HidePartyPanel() override {}
    void StartLoadingScreen(Ogre::SceneManager*, const std::string&, const std::string&,
                            const std::string&) override {}
    void FinishLoadingScreen() override {}
    void LoadGameStateChapter(const std::string&, const std::string&) override {}
    void UnloadGameState() override {}
    void LoadAllCharacters() override {}
    void UnloadAllCharacters() override {}
    void UnloadAllItems() override {}
    void ReleaseCurrentScene() override {}
    void DestroyParticleTemplates() override {}
    void SetLeafId(const std::string&, const std::string&) override {}
    std::string RunStartSceneScript(const std::string&) override { return std::string(); }
    std::string GetPreference(const std::string&) override { return std::string(); }
    std::string GetGameDataPath() override { return std::string(); }
    std::string GetRuvpDataPath() override { return std::string(); }
};

// The seam is asked on every call, so an environment installed or removed later takes effect at
// the next call. The shared fallback has no state, which makes one instance enough.
IChapterEnvironment& Environment()
{
    static cl_NoChapterEnvironment none;
    IChapterEnvironment* installed = cl_Seam<IChapterEnvironment>::Get();
    return installed ? *installed : none;
}

} // namespace

cl_RuvodataLoader::cl_RuvodataLoader()
{
    // Used twice: OGRE picks the files for parseScript by this pattern, and ReloadChangedScripts
    // searches the groups with it.
    m_ScriptPatterns.push_back("*.rvd");
    AddParser("chapterdata", this);
}

// OGRE keeps a plain pointer to a registered script loader, so it has to be withdrawn before this
// object goes. At shutdown the manager may already be gone, hence the null test.
cl_RuvodataLoader::~cl_RuvodataLoader()
{
    RemoveParser("chapterdata", this);
    if (m_Registered) {
        if (Ogre::ResourceGroupManager* rgm = Ogre::ResourceGroupManager::getSingletonPtr())
            rgm->_unregisterScriptLoader(this);
    }
}

const Ogre::StringVector& cl_RuvodataLoader::getScriptPatterns() const
{
    return m_ScriptPatterns;
}

Ogre::Real cl_RuvodataLoader::getLoadingOrder() const
{
    return m_LoadingOrder;
}

// May be called repeatedly. If the manager does not exist yet, m_Registered stays false and a
// later call can still register.
void cl_RuvodataLoader::Init()
{
    Ogre::ResourceGroupManager* rgm = Ogre::ResourceGroupManager::getSingletonPtr();
    if (!rgm) {
        LOG_ERROR("The game-data loader needs OGRE's resource group manager.");
        return;
    }
    if (m_Registered)
        return;
    rgm->_registerScriptLoader(this);
    m_Registered = true;
}

void cl_RuvodataLoader::parseScript(Ogre::DataStreamPtr& stream, const Ogre::String& groupName)
{
    if (!stream)
        return;
    std::string text = stream->getAsString();
    // The hash is stored before parsing, so a text with errors also counts as read and is not
    // parsed again by ReloadChangedScripts until it changes.
    m_ScriptHashes.insert(StringHash(text));
    ParseText(text, groupName, stream->getName(), false);
}

// A parse error is logged but does not end the call: if the document still has a ruvodata root,
// the elements under it are handed out as usual. Elements without a registered parser are skipped
// silently.
void cl_RuvodataLoader::ParseText(const std::string& text, const std::string& resourceGroup,
                                  const std::string& fileName, bool reload)
{
    TiXmlDocument doc;
    if (!ParseXml(doc, text, fileName, TIXML_ENCODING_UTF8, false)) {
        LOG_ERROR("A parse error occured in '%s' in row %i col %i: %s", fileName.c_str(), doc.ErrorRow(),
                  doc.ErrorCol(), doc.ErrorDesc());
    }
    TiXmlElement* root = doc.FirstChildElement("ruvodata");
    if (!root)
        return;
    for (TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        auto it = m_Parsers.find(child->ValueStr());
        if (it == m_Parsers.end())
            continue;
        // One bad element must not stop the rest of the file or the resource group.
        try {
            it->second->LoadFromXml(child, resourceGroup, reload);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Reading <%s> in '%s' failed: %s", child->Value(), fileName.c_str(),
                      e.getDescription().c_str());
        } catch (const std::exception& e) {
            LOG_ERROR("Reading <%s> in '%s' failed: %s", child->Value(), fileName.c_str(), e.what());
        }
    }
}

// Reads all matching files of all groups and parses those whose text was not among the known
// hashes, new files included. Returns how many were parsed. Only the text is compared, not the
// file name, so a renamed file with the same content is not parsed again.
int cl_RuvodataLoader::ReloadChangedScripts()
{
    Ogre::ResourceGroupManager* rgm = Ogre::ResourceGroupManager::getSingletonPtr();
    if (!rgm)
        return 0;
    std::set<int> hashes;
    int count = 0;
    for (const std::string& group : rgm->getResourceGroups()) {
        for (const std::string& pattern : m_ScriptPatterns) {
            Ogre::StringVectorPtr names = rgm->findResourceNames(group, pattern);
            if (!names)
                continue;
            for (const std::string& name : *names) {
                std::string text;
                try {
                    Ogre::DataStreamPtr stream = rgm->openResource(name, group);
                    if (!stream)
                        continue;
                    text = stream->getAsString();
                } catch (const Ogre::Exception& e) {
                    LOG_ERROR("Cannot read game-data file '%s': %s", name.c_str(), e.getDescription().c_str());
                    continue;
                }
                int hash = StringHash(text);
                // Collected apart from m_ScriptHashes, so two new files with equal text are both
                // parsed in this pass.
                hashes.insert(hash);
                if (m_ScriptHashes.count(hash) == 0) {
                    ParseText(text, group, name, true);
                    ++count;
                }
            }
        }
    }
    // Only the texts seen in this pass stay known. A file changed from A to B and later back to A
    // is therefore parsed both times, and the text of a file that could not be read is forgotten
    // unless another file has it too.
    m_ScriptHashes.swap(hashes);
    return count;
}

// A second parser for the same element name replaces the first. The map does not own the parser,
// which must stay alive until it is removed.
void cl_RuvodataLoader::AddParser(const std::string& elementName, IRuvodataParser* parser)
{
    if (!parser) {
        LOG_ERROR("No parser given for the game-data element '%s'.", elementName.c_str());
        return;
    }
    m_Parsers[elementName] = parser;
}

void cl_RuvodataLoader::RemoveParser(const std::string& elementName, IRuvodataParser* parser)
{
    auto it = m_Parsers.find(elementName);
    // The pointer is compared so that a parser which has been replaced cannot remove its successor
    // when it unregisters.
    if (it != m_Parsers.end() && it->second == parser)
        m_Parsers.erase(it);
}

// A parser registered under several element names is called once for each of them, so UnloadGroup
// must cope with being repeated for the same group.
void cl_RuvodataLoader::NotifyUnloadGroup(const std::string& resourceGroup)
{
    // Copy: a parser may unregister while it unloads.
    std::map<std::string, IRuvodataParser*> parsers = m_Parsers;
    for (auto& entry : parsers)
        entry.second->UnloadGroup(resourceGroup);
}

void cl_RuvodataLoader::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload)
{
    // Declarations are taken only on the first read: ReloadChangedScripts passes reload as true,
    // which leaves the stored chapters as they are.
    if (reload || !element)
        return;
    const char* id = element->Attribute("id");
    if (!id)
        return;
    st_ChapterData chapter;
    // Repeated elements add up in document order, and LoadChapter later adds the locations and
    // reads the files in that order.
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string& name = child->ValueStr();
        if (name == "resourcelocation")
            (IsZip(child) ? chapter.m_ResourceArchives : chapter.m_ResourceLocations).push_back(ElementText(child));
        else if (name == "speachlocation")
            (IsZip(child) ? chapter.m_SpeachArchives : chapter.m_SpeachLocations).push_back(ElementText(child));
        else if (name == "language")
            chapter.m_LanguageFiles.push_back(ElementText(child));
        else if (name == "leafids")
            chapter.m_LeafIdFiles.push_back(ElementText(child));
    }
    chapter.m_Ruvpdata = ChildText(element, "ruvpdata");
    if (TiXmlElement* start = element->FirstChildElement("startscene")) {
        chapter.m_StartScene = ElementText(start);
        const char* isScript = start->Attribute("isscript");
        // Only the exact text "true" makes the start scene a script; a missing attribute or "True"
        // leaves it a plain scene name.
        chapter.m_StartSceneIsScript = isScript && std::string(isScript) == "true";
    }
    if (const char* title = element->Attribute("title"))
        chapter.m_Title = title;
    if (const char* subtitle = element->Attribute("subtitle"))
        chapter.m_Subtitle = subtitle;
    if (const char* illu = element->Attribute("illuname"))
        chapter.m_IlluName = illu;
    // A later declaration with the same id replaces the earlier one entirely; their lists are not
    // merged.
    m_Chapters[id] = chapter;
}

void cl_RuvodataLoader::UnloadGroup(const std::string& resourceGroup)
{
    // Chapter declarations stay until shutdown.
}

// Appends to the list without clearing what the caller already has in it.
void cl_RuvodataLoader::GetChapterIds(std::list<std::string>& ids) const
{
    for (const auto& entry : m_Chapters)
        ids.push_back(entry.first);
}

// An unknown id gives default data, which looks like a chapter without content; IsChapterDeclared
// tells the two apart.
cl_RuvodataLoader::st_ChapterData cl_RuvodataLoader::GetChapterData(const std::string& id) const
{
    auto it = m_Chapters.find(id);
    return it != m_Chapters.end() ? it->second : st_ChapterData();
}

bool cl_RuvodataLoader::IsChapterDeclared(const std::string& id) const
{
    return m_Chapters.count(id) != 0;
}

std::string cl_RuvodataLoader::GetCurrentRuvpdataPath()
{
    return GetRuvpdataPath(m_CurrentChapter);
}

// The two parts are joined without a separator, so the environment's path has to end with one:
// "data/" and "ch1" give "data/ch1". An undeclared chapter gives an empty string.
std::string cl_RuvodataLoader::GetRuvpdataPath(const std::string& chapterId)
{
    auto it = m_Chapters.find(chapterId);
    if (it == m_Chapters.end())
        return std::string();
    return Environment().GetRuvpDataPath() + it->second.m_Ruvpdata;
}

// For a script, the stored text goes to the environment and its result is returned, so each call
// runs the script again. Without a current chapter the result is empty.
std::string cl_RuvodataLoader::GetStartScene()
{
    auto it = m_Chapters.find(m_CurrentChapter);
    if (it == m_Chapters.end())
        return std::string();
    if (!it->second.m_StartSceneIsScript)
        return it->second.m_StartScene;
    return Environment().RunStartSceneScript(it->second.m_StartScene);
}

// Asking for the current chapter does nothing and succeeds unless force is set, which unloads and
// loads it anew.
bool cl_RuvodataLoader::EnsureChapter(const std::string& id, bool force)
{
    if (id == m_CurrentChapter && !force)
        return true;
    // Checked before anything is unloaded, so a wrong id leaves the running chapter untouched.
    if (!IsChapterDeclared(id)) {
        LOG_ERROR("Cannot switch to chapter '%s': no chapterdata declares it.", id.c_str());
        return false;
    }
    UnloadChapter(m_CurrentChapter);
    // Set before loading, so the path and start scene getters already answer for the new chapter
    // while it loads. It also stays set if LoadChapter returns false.
    m_CurrentChapter = id;
    Environment().UnloadGameState();
    return LoadChapter(id);
}

void cl_RuvodataLoader::GameOver()
{
    if (m_CurrentChapter.empty())
        return;
    UnloadChapter(m_CurrentChapter);
    // With no current chapter, the next EnsureChapter loads even the chapter that was just left.
    m_CurrentChapter.clear();
    Environment().UnloadGameState();
}

// Locations are pairs of path and OGRE archive type. One that cannot be added is logged and
// skipped, so the others still become available.
void cl_RuvodataLoader::CreateChapterGroup(const std::string& group,
                                           const std::vector<std::pair<std::string, std::string>>& locations)
{
    Ogre::ResourceGroupManager& rgm = Ogre::ResourceGroupManager::getSingleton();
    if (rgm.resourceGroupExists(group)) {
        LOG_WARNING("Resource group '%s' was left over from an earlier chapter; dropping it.", group.c_str());
        DestroyChapterGroup(group);
    }
    // The true puts the group into OGRE's global pool, so its resources are also found by lookups
    // that do not name the group.
    rgm.createResourceGroup(group, true);
    for (const auto& location : locations) {
        try {
            rgm.addResourceLocation(location.first, location.second, group, false);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Cannot add '%s' (%s) to resource group '%s': %s", location.first.c_str(),
                      location.second.c_str(), group.c_str(), e.getDescription().c_str());
        }
    }
    try {
        // Initialising parses the scripts found in the locations, so these must all be added
        // before it; loading comes last because it needs the resources those scripts declare.
        rgm.initialiseResourceGroup(group);
        rgm.loadResourceGroup(group);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Loading resource group '%s' failed: %s", group.c_str(), e.getDescription().c_str());
    }
}

// A group that does not exist is ignored, so the call can be repeated or made before any chapter
// was loaded.
void cl_RuvodataLoader::DestroyChapterGroup(const std::string& group)
{
    Ogre::ResourceGroupManager& rgm = Ogre::ResourceGroupManager::getSingleton();
    if (!rgm.resourceGroupExists(group))
        return;
    try {
        rgm.unloadResourceGroup(group, true);
        rgm.destroyResourceGroup(group);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Releasing resource group '%s' failed: %s", group.c_str(), e.getDescription().c_str());
    }
}

// Returns false only when the chapter is undeclared or OGRE is missing. Errors during the load are
// logged and still end in true, so true does not mean that every resource was loaded.
bool cl_RuvodataLoader::LoadChapter(const std::string& id)
{
    auto it = m_Chapters.find(id);
    if (it == m_Chapters.end()) {
        LOG_ERROR("Cannot load chapter '%s': no chapterdata declares it.", id.c_str());
        return false;
    }
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!root) {
        LOG_ERROR("Cannot load chapter '%s' without OGRE.", id.c_str());
        return false;
    }
    // A copy, because initialising the groups can parse further chapterdata, and LoadFromXml may
    // then overwrite this map entry during the load.
    const st_ChapterData chapter = it->second;

    Environment().HideMouse();
    OgreLog("LoadChapter");

    // OGRE refuses a second scene manager with the same name, so one left from an earlier load has
    // to go first.
    if (root->hasSceneManager("loading_screen"))
        root->destroySceneManager(root->getSceneManager("loading_screen"));
    Ogre::SceneManager* sceneManager = root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME,
                                                                "loading_screen");
    // Remembers whether StartLoadingScreen returned normally, so that FinishLoadingScreen is not
    // called for a screen that was not started.
    bool screenStarted = false;
    try {
        Ogre::Camera* camera = sceneManager->createCamera("loadingscreencam");
        camera->setFOVy(Ogre::Degree(45.0f));
        Ogre::SceneNode* cameraNode = sceneManager->getRootSceneNode()->createChildSceneNode();
        cameraNode->attachObject(camera);
        cameraNode->setFixedYawAxis(true);  // as a camera turns: no roll
        cameraNode->setPosition(0.0f, 0.0f, 1.0f);
        cameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        camera->setNearClipDistance(5.0f);
        Environment().SetCamera(camera);
        sceneManager->setAmbientLight(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f));
        Environment().HidePartyPanel();

        cl_Localizer* localizer = cl_Localizer::GetSingleton();
        // Without a localizer the subtitle is shown as it was declared.
        std::string subtitle = localizer ? localizer->ResolveToken(chapter.m_Subtitle) : chapter.m_Subtitle;
        Environment().StartLoadingScreen(sceneManager, chapter.m_Title, subtitle, chapter.m_IlluName);
        screenStarted = true;

        std::string gameData = Environment().GetGameDataPath();
        std::string ruvpData = Environment().GetRuvpDataPath();
        std::string language = Environment().GetPreference("language");
        // German is used when no language preference is set.
        if (language.empty())
            language = "de";
        // standardisePath turns backslashes into slashes and ends the path with one, so names can
        // be appended directly: "data/" and "de" give "data/lang/de/".
        std::string languageDir = Ogre::StringUtil::standardisePath(gameData + "lang/" + language);

        Environment().LoadGameStateChapter(ruvpData + "common/", ruvpData + chapter.m_Ruvpdata + "/");

        // Speech comes from the language folder alone, while the other archives come from the
        // common data folder alone.
        std::vector<std::pair<std::string, std::string>> locations;
        for (const std::string& archive : chapter.m_SpeachArchives)
            locations.emplace_back(languageDir + archive, "Zip");
        for (const std::string& folder : chapter.m_SpeachLocations)
            locations.emplace_back(languageDir + folder, "FileSystem");
        CreateChapterGroup(kSpeechGroup, locations);

        locations.clear();
        for (const std::string& archive : chapter.m_ResourceArchives)
            locations.emplace_back(gameData + archive, "Zip");
        // Plain folders are added twice, once common and once for the language: "gfx" gives
        // "data/gfx" and "data/lang/de/gfx".
        for (const std::string& folder : chapter.m_ResourceLocations) {
            locations.emplace_back(gameData + folder, "FileSystem");
            locations.emplace_back(languageDir + folder, "FileSystem");
        }
        CreateChapterGroup(kChapterGroup, locations);

        Environment().LoadAllCharacters();
        // Token and leaf-id files are looked up through the resource groups, so both groups must
        // be in place by now.
        LoadTokenFiles(chapter);
        LoadLeafIdFiles(chapter);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Loading chapter '%s' failed: %s", id.c_str(), e.getDescription().c_str());
    } catch (const std::exception& e) {
        LOG_ERROR("Loading chapter '%s' failed: %s", id.c_str(), e.what());
    }

    // Always leave the loading scene, so the game's camera and cursor come back.
    if (screenStarted)
        Environment().FinishLoadingScreen();
    OgreLog("Loading Done");
    // Comes before the scene manager is destroyed, because that also destroys the camera given to
    // SetCamera.
    Environment().RestoreCamera();
    root->destroySceneManager(sceneManager);
    Environment().ShowMouse();
    return true;
}

// A missing or unreadable file costs only its own texts; the loop goes on with the next one.
void cl_RuvodataLoader::LoadTokenFiles(const st_ChapterData& chapter)
{
    Ogre::ResourceGroupManager& rgm = Ogre::ResourceGroupManager::getSingleton();
    cl_Localizer* localizer = cl_Localizer::GetSingleton();
    for (const std::string& file : chapter.m_LanguageFiles) {
        if (!rgm.resourceExistsInAnyGroup(file)) {
            LOG_ERROR("Token file '%s' not found; its texts stay untranslated.", file.c_str());
            continue;
        }
        try {
            Ogre::DataStreamPtr stream = rgm.openResource(file, Ogre::RGN_AUTODETECT);
            if (localizer)
                localizer->LoadFromCsv(stream);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Cannot read token file '%s': %s", file.c_str(), e.getDescription().c_str());
        }
    }
}

void cl_RuvodataLoader::LoadLeafIdFiles(const st_ChapterData& chapter)
{
    Ogre::ResourceGroupManager& rgm = Ogre::ResourceGroupManager::getSingleton();
    for (const std::string& file : chapter.m_LeafIdFiles) {
        if (!rgm.resourceExistsInAnyGroup(file)) {
            LOG_ERROR("Leaf-id file '%s' not found; its spoken texts have no voice.", file.c_str());
            continue;
        }
        try {
            LoadLeafIds(rgm.openResource(file, Ogre::RGN_AUTODETECT));
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Cannot read leaf-id file '%s': %s", file.c_str(), e.getDescription().c_str());
        }
    }
}

void cl_RuvodataLoader::LoadLeafIds(Ogre::DataStreamPtr stream)
{
    if (!stream)
        return;
    while (!stream->eof()) {
        // The true trims the line, so lines of blanks and a trailing carriage return also end up
        // empty and are skipped.
        std::string line = stream->getLine(true);
        if (line.empty())
            continue;
        std::string leafId;
        // The return value is used as the spoken text's id, and the leaf id comes back through the
        // last argument.
        std::string spokenTextId = string_split(line, ";", leafId);
        Environment().SetLeafId(spokenTextId, leafId);
    }
}

// The id only decides whether there is anything to unload. m_CurrentChapter is left alone, so the
// callers set or clear it afterwards.
bool cl_RuvodataLoader::UnloadChapter(const std::string& id)
{
    if (id.empty())
        return false;
    OgreLog("UnloadChapter");
    // Scene, particle templates, items and characters are released first, while the resource
    // groups they may use still exist.
    Environment().ReleaseCurrentScene();
    Environment().DestroyParticleTemplates();
    Environment().UnloadAllItems();
    Environment().UnloadAllCharacters();

    // Parsers hear of the unload before the group is destroyed, so they can drop what they hold
    // from it. They are told even when OGRE's manager is gone.
    NotifyUnloadGroup(kChapterGroup);
    if (Ogre::ResourceGroupManager::getSingletonPtr())
        DestroyChapterGroup(kChapterGroup);
    NotifyUnloadGroup(kSpeechGroup);
    if (Ogre::ResourceGroupManager::getSingletonPtr())
        DestroyChapterGroup(kSpeechGroup);
    LOG_INFO("Unloaded chapter.");
    return true;
}
