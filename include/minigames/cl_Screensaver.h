#pragma once
#include <string>
#include <vector>
#include "minigames/cl_FullscreenMinigame.h"

namespace Ogre {
class Overlay;
class OverlayElement;
}

// A slide show of full-screen pictures with a caption line, each picture fading out over the
// next one. The application runs it in its screensaver state.
class cl_Screensaver : public cl_FullscreenMinigame {
public:
    struct st_ScreensaverImage {
        std::string texture;
        std::string caption;
        float duration = 10.0f;
        float u = 1.0f;
        float v = 1.0f;
    };

    ~cl_Screensaver() override;

    bool Update(float seconds) override;
    void MouseMoved(float x, float y) override {}
    void MouseDown(float x, float y, int button) override {}
    void MouseUp(float x, float y, int button) override {}
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    // The 16:10 main panel's width as a fraction of the screen width.
    static float PanelWidth(float viewportWidth, float viewportHeight);
    // The caption's left edge relative to the main panel, for a caption of that width.
    static float CaptionLeft(float panelLeft, float captionWidth);

    // Whether the main menu has been left alone long enough for the screensaver: the preference
    // gives the seconds (missing: kDefaultIdleSeconds; 0, less or not a number: never).
    static constexpr float kDefaultIdleSeconds = 300.0f;
    static bool IsDue(float idleSeconds, const std::string& preference);

    // Goes on to the next picture; false when the show ends there.
    bool NextImage();

    const std::vector<st_ScreensaverImage>& GetImages() const { return m_Images; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    int GetNextIndex() const { return m_NextIndex; }
    bool IsLooping() const { return m_Loop; }
    float GetDefaultDuration() const { return m_DefaultDuration; }
    float GetFadeTime() const { return m_FadeTime; }
    float GetRemaining() const { return m_Remaining; }
    float GetAlpha() const { return m_Alpha; }
    // The caption shown, set by every advance that goes on.
    const std::string& GetCaption() const { return m_Caption; }
    Ogre::OverlayElement* GetMainPanel() const { return m_MainPanel; }

private:
    void SetAlpha(float alpha);
    void DestroyOverlay();

    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_MainPanel = nullptr;
    Ogre::OverlayElement* m_CurrentPanel = nullptr;
    Ogre::OverlayElement* m_CaptionText = nullptr;
    std::vector<st_ScreensaverImage> m_Images;
    int m_CurrentIndex = 0;
    int m_NextIndex = 0;
    bool m_Loop = false;
    float m_DefaultDuration = 10.0f;
    float m_FadeTime = 1.0f;
    float m_Remaining = 0.0f;
    float m_Alpha = 1.0f;
    float m_PanelLeft = 0.0f;
    std::string m_Caption;
};
