#pragma once
#include <string>
#include <vector>
#include "minigames/cl_FullscreenMinigame.h"

namespace Ogre {
class Overlay;
class OverlayElement;
}

// The credits roll: a tall text texture scrolls up through a centred column over background
// pictures that fade into one another, with music of its own. "done" when the text has passed,
// "cancel" on Escape.
class cl_Credits : public cl_FullscreenMinigame {
public:
    struct st_CreditsImage {
        std::string texture;
        float time = 0.0f;
        float fadeTime = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        float aspect = 1.0f;
    };
    // A picture's place in pixels, centred, keeping its shape inside the viewport.
    struct st_Rect {
        float left = 0.0f;
        float top = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };
    // What the background does at a time since the current picture was put up.
    enum en_BackgroundStep { BACKGROUND_HOLD, BACKGROUND_FADE, BACKGROUND_NEXT };

    ~cl_Credits() override;

    bool Update(float seconds) override;
    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    static st_Rect PlacePicture(float aspect, float viewportWidth, float viewportHeight);
    // alpha is set for BACKGROUND_FADE only.
    static en_BackgroundStep BackgroundStep(const st_CreditsImage& image, float elapsed, float& alpha);

    // A definition lacking a required part, or with fewer than two pictures, is refused.
    bool IsUsable() const { return m_Usable; }
    const std::vector<st_CreditsImage>& GetImages() const { return m_Images; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    float GetScroll() const { return m_Scroll; }
    float GetBackgroundAlpha() const { return m_BackgroundAlpha; }
    bool IsNextBackgroundShown() const { return m_NextShown; }
    bool IsMusicStarted() const { return m_MusicStarted; }
    float GetScrollSpeed() const { return m_ScrollSpeed; }
    float GetScrollOffset() const { return m_ScrollOffset; }
    const std::string& GetMusic() const { return m_Music; }
    Ogre::Overlay* GetOverlay() const { return m_Overlay; }
    Ogre::OverlayElement* GetTextPanel() const { return m_TextPanel; }

private:
    void SetBackground(int index);
    void SetAlpha(float alpha);
    void StartMusicIfQuiet();
    void FadeOutMusic();
    void DestroyOverlay();

    std::string m_Music;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_NextBackgroundPanel = nullptr;
    Ogre::OverlayElement* m_BackgroundPanel = nullptr;
    Ogre::OverlayElement* m_TextPanel = nullptr;
    std::string m_CreditsTexture;
    float m_CreditsWidth = 0.0f;
    float m_CreditsHeight = 0.0f;
    float m_ScrollOffset = 0.0f;
    float m_ScrollSpeed = 0.0f;
    std::vector<st_CreditsImage> m_Images;
    st_CreditsImage m_CurrentImage;
    int m_CurrentIndex = 0;
    float m_Elapsed = 0.0f;
    float m_ViewportWidth = 1024.0f;
    float m_ViewportHeight = 768.0f;
    float m_ViewportAspect = 4.0f / 3.0f;
    bool m_MusicStarted = false;
    // The text's vertical scroll, kept here as well as on the material, which may be missing.
    float m_Scroll = 0.0f;
    float m_BackgroundAlpha = 1.0f;
    bool m_NextShown = false;
    bool m_Usable = false;
};
