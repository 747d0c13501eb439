#pragma once
#include <map>
#include <string>
#include "common/Interfaces/ISingleton.h"
#include "common/Interfaces/IPreferenceListener.h"
#include "common/cl_ListenerList.h"

class TiXmlDocument;
class TiXmlElement;

// The player's preferences: config.xml with root "config", one child element per key whose text
// is the value. Read from the user data directory, else from the application directory; written
// to the user data directory. Also answers the engine's data paths.
class cl_Config : public ISingleton<cl_Config> {
public:
    cl_Config(const std::string& userDataPath, const std::string& appPath, const std::string& dataBasePath);
    ~cl_Config();

    // True when a preferences file with a "config" element was read.
    bool Load(const std::string& fileName = "");
    // True when the file was written.
    bool Save();

    std::string GetValue(const std::string& key) const;
    void SetValue(const std::string& key, const std::string& value);

    void AddListener(const std::string& key, IPreferenceListener* listener);
    void RemoveListener(const std::string& key, IPreferenceListener* listener);

    bool HasUnsafedPreferences() const { return m_Unsaved; }

    std::string GetAppPath() const { return m_AppPath; }
    // Where Save writes OGRE's render settings while OGRE runs; empty (the default): nowhere.
    void SetRenderSettingsFile(const std::string& path) { m_RenderSettingsFile = path; }
    // "" gives the user data directory; a sub-path is standardised and created on disk.
    std::string GetUserDataPath(const std::string& subPath = "") const;
    std::string GetGameDataPath() const;
    std::string GetRuvpDataPath() const;

private:
    void NotifyChanges(TiXmlElement* oldRoot, TiXmlElement* newRoot);

    std::map<std::string, cl_ListenerList<IPreferenceListener>> m_Listeners;
    TiXmlDocument* m_Document = nullptr;
    TiXmlElement* m_Root = nullptr;
    std::string m_FileName;
    std::string m_UserDataPath;
    std::string m_AppPath;
    std::string m_DataBasePath;
    std::string m_RenderSettingsFile;
    bool m_Unsaved = false;
};
