#pragma once
#include <string>
#include <OgreColourValue.h>
#include <OgreVector.h>

class TiXmlElement;

// What one patch element of a backdrop asks for, read without touching OGRE's scene.
struct st_PatchElement {
    enum en_Kind { KIND_PATCH, KIND_ANIMATED, KIND_MULTITEXTURE, KIND_LIGHT };

    en_Kind kind = KIND_PATCH;
    float width = 0.0f, height = 0.0f;
    std::string texture;      // ".dds" added when the name has no extension
    int textureCount = 1;     // multitexture: ceil(count / frames per texture)
    int framesPerTexture = 1;
    Ogre::Vector2 position = Ogre::Vector2::ZERO;
    Ogre::Vector2 uvOffset = Ogre::Vector2::ZERO;
    Ogre::Vector2 texSize = Ogre::Vector2::ZERO;
    int renderQueue = 0;
    int priority = 0;
    bool depthWrite = false;
    bool depthCheck = false;
    bool alphaBlending = false;
    bool hasManualAlpha = false;
    float manualAlpha = 1.0f;
    bool hasCamDist = false;
    float camDist = 0.0f;
    bool visible = true;
    unsigned fxFlags = 1;
    // Animated patches.
    float duration = 1.0f;
    int framesPerLine = 1;
    int frameCount = 1;
    bool enabled = false;
    int loop = -1;  // -1: the patch's own default
    float timePosition = 0.0f;
    // Light patches.
    float lightAlpha = 1.0f;
    int lightMode = 0;
    bool hasLightColour = false;
    Ogre::ColourValue lightColour = Ogre::ColourValue::White;
    // An "alpha" child: the float source driving the alpha.
    std::string alphaSource;

    // False (and nothing to make) for an unknown element name or without "width" and "height".
    static bool Read(const TiXmlElement* element, st_PatchElement& result);
    // A number 0..255, or a queue name with an optional "+n" or "-n"; otherwise the fallback.
    static int ParseRenderQueue(const std::string& text, int fallback);
};
