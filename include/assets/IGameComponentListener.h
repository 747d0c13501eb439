#pragma once
#include <string>

class cl_ItemAsset;

// Hears the hub's mouse-over item, hand item and player character (the HUD and its panels).
class IGameComponentListener {
public:
    virtual void MouseOverItemChanged(cl_ItemAsset* item) = 0;
    virtual void HandItemChanged(cl_ItemAsset* item) = 0;
    virtual void CurrentCharacterChanged(const std::string& characterId) = 0;

protected:
    ~IGameComponentListener() = default;
};
