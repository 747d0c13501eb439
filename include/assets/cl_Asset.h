#pragma once
#include <string>
#include <vector>
#include "common/Argument.h"

class cl_AssetLogic;
class cl_AssetPool;
class cl_GameState;

// Base of all authored game data: id, display name, tags, source file, file
// hash and an optional logic (owned).
class cl_Asset {
public:
    typedef std::vector<std::string> TagList;

    cl_Asset();
    explicit cl_Asset(const std::string& id);
    virtual ~cl_Asset();

    cl_Asset(const cl_Asset&) = delete;
    cl_Asset& operator=(const cl_Asset&) = delete;

    virtual std::string GetAssetType() const;
    // The game-state notifications reach the logic through these.
    virtual void NotifyGameStateSaving(cl_GameState* state);
    virtual void NotifyPreNewGamestate();
    virtual void NotifyNewGamestate(cl_GameState* state);
    // Start and stop the logic.
    virtual void Init();
    virtual void DeInit();
    // Answers for the debug "thing" listing.
    virtual std::string GetThingType() const;
    virtual std::string GetThingContent() const;
    virtual bool IsGlobalThing() const;

    const std::string& GetId() const { return m_Id; }
    // Keeps the argument equal to the id.
    void SetId(const std::string& id);
    // The id as a string argument, handed along when the asset reports itself.
    const cl_Argument& GetArgument() const { return m_Argument; }
    cl_Argument* GetArgumentPtr() { return &m_Argument; }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    // The name, or the id when no name is authored.
    std::string GetDisplayName() const;

    bool HasTag(const std::string& tag) const;
    void AddTag(const std::string& tag);
    // True only for a non-empty list whose every tag is present.
    bool HasTags(const TagList& tags) const;
    const TagList& GetTags() const { return m_Tags; }

    int GetFileHash() const { return m_FileHash; }
    void SetFileHash(int hash) { m_FileHash = hash; }
    // Hash of the asset's file as the pool prints it.
    int GetCurrentHash();
    // False when the file was edited by other means than live editing.
    bool IsHashOkay();

    bool IsTemporary() const { return m_Temporary; }
    void SetTemporary(bool temporary) { m_Temporary = temporary; }

    const std::string& GetSourceFile() const { return m_SourceFile; }
    void SetSourceFile(const std::string& path) { m_SourceFile = path; }

    cl_AssetLogic* GetLogic() const { return m_Logic; }
    // Takes ownership; a previous logic is deleted.
    void SetLogic(cl_AssetLogic* logic);

    cl_AssetPool* GetPool() const { return m_Pool; }
    void SetPool(cl_AssetPool* pool) { m_Pool = pool; }

    // Texts longer than 50 characters are cut to 50 and get "...".
    static std::string ShortenThingText(const std::string& text);

private:
    cl_Argument m_Argument;
    int m_FileHash = 0;
    bool m_Temporary = false;
    std::string m_Id;
    std::string m_Name;
    std::string m_SourceFile;
    cl_AssetLogic* m_Logic = nullptr;
    cl_AssetPool* m_Pool = nullptr;
    TagList m_Tags;
};
