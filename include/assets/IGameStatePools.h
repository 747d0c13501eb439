#pragma once
#include <string>

class IDataLoadListener;

// What the game state needs of the asset pools: reloading them for a chapter
// and resolving text ids. The engine's version reaches the pool manager;
// tests install their own through cl_GameState::SetPools.
class IGameStatePools {
public:
    virtual ~IGameStatePools() = default;
    virtual void LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                             IDataLoadListener* listener) = 0;
    virtual std::string GetTextById(const std::string& textId) = 0;
};
