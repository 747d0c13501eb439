#pragma once
#include <string>
#include "common/Seam.h"

class IDataLoadListener;

// What the game state needs of the asset pools: reloading them for a chapter
// and resolving text ids. Reached through cl_Seam<IGameStatePools>; the pool
// manager installs itself, tests may install their own over it.
class IGameStatePools {
public:
    virtual ~IGameStatePools() = default;
    virtual void LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                             IDataLoadListener* listener) = 0;
    virtual std::string GetTextById(const std::string& textId) = 0;
};
