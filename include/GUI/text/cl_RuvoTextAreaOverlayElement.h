#pragma once
// The game's text element: OGRE's text area with word wrap into the element's width, letter
// and line spacing, and the height of the wrapped block written back to the element.
#include <string>
#include <OgreStringInterface.h>
#include <Overlay/OgreOverlayElementFactory.h>
#include <Overlay/OgreTextAreaOverlayElement.h>
#include "GUI/text/TextWrap.h"
#include "graphics/sceneloading/IMeasuredText.h"

class cl_RuvoTextAreaOverlayElement : public Ogre::TextAreaOverlayElement, public IMeasuredText {
public:
    explicit cl_RuvoTextAreaOverlayElement(const Ogre::String& name);
    ~cl_RuvoTextAreaOverlayElement() override;

    // Letter spacing: relative units in relative metrics mode, else whole pixels (never below 0).
    void setSpacingOffset(float offset);
    float getSpacingOffset() const;
    // Factor on the line advance.
    void setLineSpacing(float spacing);
    float getLineSpacing() const;
    // On (the default): the wrap width shrinks to each wrapped line; off for fixed-width boxes.
    void SetShrinkingMaxWidth(bool shrinking);

    // Width of the caption's first line as it is now (no wrap): a fraction of the viewport
    // width, pixels in pixel metrics mode.
    float GetStringWidth() override;
    // Height of the wrapped caption; rebuilds the glyphs first when they are out of date.
    float GetTextHeight();

    const Ogre::String& getTypeName() const override;
    void _update() override;

    class CmdSpacingOffset : public Ogre::ParamCommand {
    public:
        Ogre::String doGet(const void* target) const override;
        void doSet(void* target, const Ogre::String& value) override;
    };
    class CmdLineSpacing : public Ogre::ParamCommand {
    public:
        Ogre::String doGet(const void* target) const override;
        void doSet(void* target, const Ogre::String& value) override;
    };

protected:
    void updatePositionGeometry() override;
    void addBaseParameters() override;

private:
    void FillLinebreaks();
    // The glyph measures of the current font, character height and viewport; false without a font.
    bool CurrentMetrics(st_TextMetrics& metrics);
    std::u32string CaptionCodePoints() const;

    float m_PixelSpacingOffset = 0.0f;
    float m_SpacingOffset = 0.0f;
    float m_LineSpacing = 1.0f;
    bool m_ShrinkingMaxWidth = true;
    int m_LastViewportHeight = 0;  // the pixel spacing is converted again when it changes

    static CmdSpacingOffset msCmdSpacingOffset;
    static CmdLineSpacing msCmdLineSpacing;
};

// Makes "RuvoTextArea" elements for OGRE's overlay manager.
class cl_RuvoTextAreaOverlayElementFactory : public Ogre::OverlayElementFactory {
public:
    Ogre::OverlayElement* createOverlayElement(const Ogre::String& instanceName) override;
    const Ogre::String& getTypeName() const override;
};
