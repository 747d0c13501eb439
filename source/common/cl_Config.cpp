/*
 * Keeps the preferences as a TinyXML document in memory and tells listeners, key by key, when a
 * value changes. Load takes the player's file or, failing that, the shipped one, and leaves m_Root
 * pointing at the "config" element inside m_Document, or null if neither could be used. GetValue
 * and SetValue work on that tree, and Save writes it back to the player's folder. A file name must
 * have been given to Load before Save can write.
 */
#include "common/cl_Config.h"
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>
#include <OgreRoot.h>
#include <OgreStringConverter.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/UserFile.h"
#include "common/XmlParse.h"

namespace {
const char* const kRootName = "config";

// A missing root, a missing element and an element without text all give an empty string, so
// callers cannot tell an absent key from an empty value.
std::string TextOf(TiXmlElement* root, const std::string& key)
{
    if (!root)
        return "";
    TiXmlElement* element = root->FirstChildElement(key.c_str());
    if (!element)
        return "";
    const char* text = element->GetText();
    return text ? std::string(text) : std::string();
}

// Keys become element names; anything else would make the file unreadable next time.
bool IsValidKey(const std::string& key)
{
    if (key.empty())
        return false;
    // The cast matters: passing a negative char to isalpha is undefined, and bytes of non-ASCII
    // characters are negative where char is signed. Digits, '-' and '.' are accepted after the
    // first character, so "aa-2" passes and "2-aa" does not.
    const unsigned char first = static_cast<unsigned char>(key[0]);
    if (!(std::isalpha(first) || first == '_'))
        return false;
    for (unsigned char c : key)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// A folder would read as a file of absurd size; only regular files are parsed.
bool LoadRegularFile(TiXmlDocument& document, const std::string& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        if (std::filesystem::exists(file, error))
            LOG_ERROR("Preferences '%s' are not a file; ignored.", file.c_str());
        document.Clear();
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    return ParseXmlFile(document, file);
}

// Ogre turns backslashes into slashes and ends the path with one, so the result always names a
// folder: "data\maps" becomes "data/maps/".
std::string Standardised(const std::string& path)
{
    return Ogre::StringUtil::standardisePath(path);
}
}  // namespace

// File names are appended to these paths as they stand, so the user and application paths must end
// with a separator. The whitespace switch is static in TinyXML and therefore also affects
// documents parsed elsewhere in the program.
cl_Config::cl_Config(const std::string& userDataPath, const std::string& appPath, const std::string& dataBasePath)
    : m_Document(new TiXmlDocument()),
      m_UserDataPath(userDataPath),
      m_AppPath(appPath),
      m_DataBasePath(dataBasePath)
{
    // Preference values keep their whitespace as written.
    TiXmlBase::SetCondenseWhiteSpace(false);
}

cl_Config::~cl_Config()
{
    delete m_Document;
    m_Document = nullptr;
    m_Root = nullptr;
}

// Compares the two trees for each key that has a listener list. A null oldRoot reads as all empty:
// after Load, a key holding "80" is reported, while a key that is absent or empty is not. The
// final false marks a change that did not come from SetValue, which passes true.
void cl_Config::NotifyChanges(TiXmlElement* oldRoot, TiXmlElement* newRoot)
{
    if (!newRoot)
        return;
    // Keys registered while the listeners are told wait for the next change.
    std::vector<std::string> keys;
    for (const auto& keyAndList : m_Listeners)
        keys.push_back(keyAndList.first);
    for (const std::string& key : keys) {
        const std::string newValue = TextOf(newRoot, key);
        if (newValue == TextOf(oldRoot, key))
            continue;
        m_Listeners[key].Notify(
            [&](IPreferenceListener* listener) { listener->OnPreferenceChanged(key, newValue, false); });
    }
}

bool cl_Config::Load(const std::string& fileName)
{
    // An empty name keeps the previous one, so Load("") reads the same preferences again.
    if (!fileName.empty())
        m_FileName = fileName;

    const std::string userFile = m_UserDataPath + m_FileName;
    const std::string appFile = m_AppPath + m_FileName;
    // The pointer leads into the tree that parsing is about to replace, so it is cleared first.
    m_Root = nullptr;

    // The player's file first; one that cannot be read or has no "config" element gives way
    // to the shipped defaults, and is kept aside so the next save does not destroy it.
    const std::string files[] = {userFile, appFile};
    for (const std::string& file : files) {
        if (m_FileName.empty())
            break;
        // Comparing addresses tells the two candidates apart even if both paths have the same
        // text.
        const bool isUserFile = &file == &files[0];
        std::error_code ec;
        const bool exists = std::filesystem::is_regular_file(file, ec);
        std::string problem;
        if (LoadRegularFile(*m_Document, file)) {
            m_Root = m_Document->FirstChildElement(kRootName);
            if (m_Root)
                break;
            problem = string_format("no '%s' element", kRootName);
        } else if (m_Document->ErrorId() != TiXmlBase::TIXML_ERROR_OPENING_FILE) {
            problem = string_format("malformed XML in row %i, column %i", m_Document->ErrorRow(),
                                    m_Document->ErrorCol());
        } else if (exists) {
            problem = "it cannot be opened";
        } else {
            // An absent file is passed over without a message of its own; with no user file yet,
            // the loop simply goes on to the shipped one.
            continue;
        }
        m_Document->Clear();
        if (isUserFile)
            KeepDamagedUserFile(file, problem);
        else
            LOG_ERROR("Preferences '%s' cannot be read: %s.", file.c_str(), problem.c_str());
    }
    if (!m_Root) {
        LOG_ERROR("No preferences could be read from '%s' nor '%s'.", userFile.c_str(), appFile.c_str());
        // The document object stays alive but empty; SetValue builds a new "config" root in it
        // when m_Root is null.
        m_Document->Clear();
    }

    NotifyChanges(nullptr, m_Root);
    m_Unsaved = false;
    return m_Root != nullptr;
}

bool cl_Config::Save()
{
    const std::string userFile = m_UserDataPath + m_FileName;

    TiXmlDocument onDisk;
    TiXmlElement* oldRoot = nullptr;
    if (!m_FileName.empty() && LoadRegularFile(onDisk, userFile))
        oldRoot = onDisk.FirstChildElement(kRootName);
    // The comparison is with the file on disk, so listeners hear of what changed since it was
    // written. They are told before the document is printed, which means that a value set by a
    // listener at this point is written too.
    NotifyChanges(oldRoot, m_Root);

    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (root && !m_RenderSettingsFile.empty())
        SaveOgreSettings(*root, m_RenderSettingsFile);

    bool written = false;
    if (m_FileName.empty())
        LOG_ERROR("Preferences cannot be saved: no file name was loaded.");
    else {
        TiXmlPrinter printer;
        m_Document->Accept(&printer);
        // Written through a temporary file: the player's settings survive a kill or a full disk.
        written = WriteUserFile(userFile, printer.Str());
        if (!written)
            LOG_ERROR("Preferences cannot be written to '%s'; they stay unsaved.", userFile.c_str());
    }
    // Only what reached the disk counts as saved; the player may still retry.
    if (written)
        m_Unsaved = false;
    return written;
}

std::string cl_Config::GetValue(const std::string& key) const
{
    return TextOf(m_Root, key);
}

// Changes the tree in memory and tells listeners at once, even if the value is the same as before.
// Going from "50" to "80" is reported here with true, and again by Save with false, because the
// file still holds "50".
void cl_Config::SetValue(const std::string& key, const std::string& value)
{
    if (!IsValidKey(key)) {
        LOG_ERROR("Preference key '%s' is not a valid element name; not stored.", key.c_str());
        return;
    }
    if (!m_Root) {
        // No preferences were read: start a fresh document so the player's settings are not lost.
        m_Document->Clear();
        m_Document->InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
        // InsertEndChild stores a copy and returns it, so the pointer to keep is its result and
        // not the temporary.
        m_Root = m_Document->InsertEndChild(TiXmlElement(kRootName))->ToElement();
    }
    if (m_Root) {
        TiXmlElement* element = m_Root->FirstChildElement(key.c_str());
        if (!element)
            element = m_Root->InsertEndChild(TiXmlElement(key.c_str()))->ToElement();
        if (element) {
            TiXmlText* text = nullptr;
            // Replaces the first text node in place, so that comments and other children of the
            // element survive.
            for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
                if ((text = child->ToText()) != nullptr)
                    break;
            if (text)
                text->SetValue(value.c_str());
            else
                element->InsertEndChild(TiXmlText(value.c_str()));
        }
    }

    auto it = m_Listeners.find(key);
    if (it != m_Listeners.end())
        it->second.Notify([&](IPreferenceListener* listener) { listener->OnPreferenceChanged(key, value, true); });
    m_Unsaved = true;
}

void cl_Config::AddListener(const std::string& key, IPreferenceListener* listener)
{
    if (listener)
        m_Listeners[key].Add(listener);
}

void cl_Config::RemoveListener(const std::string& key, IPreferenceListener* listener)
{
    // An emptied list stays: a notification may still be walking it.
    auto it = m_Listeners.find(key);
    if (it != m_Listeners.end())
        it->second.Remove(listener);
}

// Creates the subfolder if need be. An empty subPath returns the stored path unchanged and creates
// nothing.
std::string cl_Config::GetUserDataPath(const std::string& subPath) const
{
    if (subPath.empty())
        return m_UserDataPath;
    const std::string path = Standardised(m_UserDataPath + subPath);
    EnsureDirectoryExists(path);
    return path;
}

// Reads the preference on each call, so a new value takes effect at once. Without one, the result
// is the base data path itself.
std::string cl_Config::GetGameDataPath() const
{
    return Standardised(m_DataBasePath + GetValue("gamedata"));
}

std::string cl_Config::GetRuvpDataPath() const
{
    return Standardised(m_DataBasePath + GetValue("ruvpdata"));
}
