/*
 * Keeps the state of a timed picture sequence: the pictures, one timing shared by them all, the
 * elapsed time, the opacity and the index of the next picture. Outside code can read this state
 * through the getters, but moves the show on only through the overridden minigame calls.
 */
#pragma once
#include <string>
#include <vector>
#include "minigames/SplashTiming.h"
#include "minigames/cl_FullscreenMinigame.h"

namespace Ogre {
// Forward declarations are enough for the pointers held here; code that uses the objects needs
// OGRE's overlay headers.
class Overlay;
class OverlayElement;
}

// Full-screen pictures that fade in, hold and fade out one after the other, then "done".
class cl_SplashScreen : public cl_FullscreenMinigame {
public:
    struct st_SplashImage {
        std::string texture;
        float u = 1.0f;
        float v = 1.0f;
        float aspect = 1.0f;
    };

    ~cl_SplashScreen() override;

    bool Update(float seconds) override;
    void MouseDown(float x, float y, int button) override;
    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    const std::vector<st_SplashImage>& GetImages() const { return m_Images; }
    const st_SplashTiming& GetTiming() const { return m_Timing; }
    float GetElapsed() const { return m_Elapsed; }
    float GetAlpha() const { return m_Alpha; }
    // Index of the picture shown, -1 before the first.
    int GetCurrentImage() const { return m_NextImage - 1; }
    Ogre::OverlayElement* GetPanel() const { return m_Panel; }

private:
    bool SetImage(int index);
    void SetAlpha(float alpha);
    void Skip();
    void DestroyOverlay();

    float m_ViewportWidth = 800.0f;
    float m_ViewportHeight = 600.0f;
    float m_Elapsed = 0.0f;
    st_SplashTiming m_Timing;
    std::vector<st_SplashImage> m_Images;
    // One ahead of the picture shown: 0 makes GetCurrentImage give -1, 3 makes it give 2.
    int m_NextImage = 0;
    float m_Alpha = 0.0f;
    // Raw pointers, null at first; destroying the members does not free what they point to.
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_Panel = nullptr;
};
