#pragma once
#include <string>
#include "common/Seam.h"

// The texts of the in-game HUD that sequences show: subtitles of spoken lines and plain
// on-screen texts, each under a key. The HUD installs itself through cl_Seam<IHudTexts>;
// without one the texts are simply not shown.
class IHudTexts {
public:
    // A spoken line; its key is the speaker id.
    virtual void ShowSpokenText(const std::string& text, const std::string& speakerId) = 0;
    // Replaces whatever text shows under the key.
    virtual void ShowText(const std::string& text, const std::string& key) = 0;
    virtual void RemoveText(const std::string& key) = 0;

protected:
    ~IHudTexts() = default;
};
