#include "assets/IGameStatePools.h"
#include "assets/cl_PoolManager.h"
#include "common/Logger.h"

namespace {

// The game state's pools in the running engine: the pool manager's.
class cl_EngineGameStatePools : public IGameStatePools {
public:
    void LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                     IDataLoadListener* listener) override
    {
        if (!cl_PoolManager::GetSingleton()) {
            LOG_ERROR("No pool manager: the assets of '%s' are not loaded.", chapterFolder.c_str());
            return;
        }
        LOG_ERROR("The pool manager cannot load chapters yet: the assets of '%s' are not loaded.",
                  chapterFolder.c_str());
    }
    std::string GetTextById(const std::string& textId) override
    {
        return textId;
    }
};

}  // namespace

IGameStatePools* CreateEngineGameStatePools()
{
    return new cl_EngineGameStatePools();
}
