#pragma once
#include <list>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;
class cl_PlaybackObject;
class cl_SingleFilePlaybackObject;
class cl_SpokentextPlaybackObject;
class cl_ManualPlaybackObject;

// One sound of the catalogue.
struct SoundDefinition {
    std::vector<std::string> files;
    std::map<std::string, std::string> params;
    std::string id;
    int loopCount = 0;  // -1: repeat without end
    bool streamed = false;
};

// One folder of the catalogue.
struct st_SoundNode {
    std::map<std::string, st_SoundNode> folders;
    std::map<std::string, SoundDefinition> sounds;
};

// The sound catalogue of sounds.xml and the owner of every playback object.
class cl_SoundPool {
public:
    cl_SoundPool();
    virtual ~cl_SoundPool();

    virtual bool LoadFromXml(TiXmlElement* element);
    virtual bool UnloadByXml(TiXmlElement* element);

    bool GetSoundDefinition(const std::string& id, SoundDefinition& definition);
    bool HasSound(const std::string& id);
    bool HasSpeachSound(const std::string& leafId);
    bool IsSoundInfinite(const std::string& id);
    std::string GetSoundFilename(const std::string& id);

    cl_PlaybackObject* CreatePlaybackObject(const std::string& id);
    cl_SpokentextPlaybackObject* CreateSpokenttextPlaybackObject(const std::string& speakerId);
    cl_ManualPlaybackObject* CreateManualPlaybackObject(int channels, int rate);
    // True when the pool made the playback; it is deleted either way.
    bool DestroyPlaybackObject(cl_PlaybackObject* playback);

    void UpdatePlaybackObject(const std::string& id, cl_SingleFilePlaybackObject* playback);
    void UpdateSpokentextPlaybackObject(const std::string& leafId, cl_SpokentextPlaybackObject* playback);

    void AddThings(TiXmlElement* element);

    // Walks the folders named by the id from `folder`, consuming them; the id is left
    // holding what follows (the sound's own id). With create, missing folders are made.
    static st_SoundNode* GetSoundNode(st_SoundNode* folder, std::string& id, bool create);
    static SoundDefinition ParseSoundDefinition(TiXmlElement* element);
    const st_SoundNode& GetRoot() const { return m_Root; }
    size_t GetPlaybackCount() const { return m_Playbacks.size(); }

private:
    void LoadChilds(TiXmlElement* element, st_SoundNode* folder);
    // The definition of an id, or null.
    const SoundDefinition* FindDefinition(const std::string& id);
    static void AddThingsOf(const st_SoundNode& folder, const std::string& path, TiXmlElement* element);

    std::list<cl_PlaybackObject*> m_Playbacks;
    st_SoundNode m_Root;
};
