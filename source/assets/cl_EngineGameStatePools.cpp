/*
 * Forwards chapter loading and text lookup from the game state to the pool manager. The manager is
 * looked up at each call, so it may be created after this object.
 */
#include "assets/IGameStatePools.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_TextAsset.h"
#include "common/Logger.h"

namespace {

// The game state's pools in the running engine: the pool manager's.
class cl_EngineGameStatePools : public IGameStatePools {
public:
    void LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                     IDataLoadListener* listener) override
    {
        cl_PoolManager* pools = cl_PoolManager::GetSingleton();
        if (!pools) {
            LOG_ERROR("No pool manager: the assets of '%s' are not loaded.", chapterFolder.c_str());
            return;
        }
        pools->LoadChapter(commonFolder, chapterFolder, listener);
    }
    std::string GetTextById(const std::string& textId) override
    {
        cl_PoolManager* pools = cl_PoolManager::GetSingleton();
        // Without a pool manager the text is empty and nothing is logged, unlike in LoadChapter.
        return pools ? pools->GetTextPool()->GetTextById(textId) : std::string();
    }
};

}  // namespace

// The caller receives a new object and owns it.
IGameStatePools* CreateEngineGameStatePools()
{
    return new cl_EngineGameStatePools();
}
