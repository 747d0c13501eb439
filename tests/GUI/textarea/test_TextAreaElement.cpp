/*
 * Checks the game's text element on a real GL window: how it wraps its caption, measures height
 * and width, stores spacing and decodes UTF-8. One window with fonts, scene and overlay serves the
 * whole TextAreaElement suite, and every test makes its own element, sets a caption and destroys
 * the element again. The last test stands outside that suite and builds its own window without a
 * scene, to measure before any viewport exists. Without an X display the tests are skipped.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>
#include "support/GLTestWorld.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"

namespace {

const float kCharHeight = 0.05f;

// A GL window with the bundle's interface fonts in the group "Essential", as the game has them,
// and the game's text element type registered.
class TextAreaWorld {
public:
    // withViewport false: no viewport anywhere, as before the game's first frame.
    explicit TextAreaWorld(bool withViewport = true) : world(false)
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("Essential");
        groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/interface/fonts", "FileSystem",
                                   "Essential");
        groups.initialiseResourceGroup("Essential");
        // The factory has to be registered before NewText, which asks the overlay manager for the
        // element by its type name.
        overlays().addOverlayElementFactory(new cl_RuvoTextAreaOverlayElementFactory);
        // Without a viewport, scene and overlay stay null, which is why the destructor tests both.
        if (!withViewport)
            return;
        scene = world.CreateScene("textarea");
        overlay = overlays().create("textarea_test");
        overlay->show();
    }
    // The body runs before the members are destroyed, so overlay and scene go while the window and
    // OGRE in world still exist.
    ~TextAreaWorld()
    {
        if (overlay)
            overlays().destroy(overlay);
        if (scene)
            world.DestroyScene(scene);
    }
    static Ogre::OverlayManager& overlays() { return Ogre::OverlayManager::getSingleton(); }

    // A relative-metrics element of the given width, 0.1 from the top left, in the interface font.
    cl_RuvoTextAreaOverlayElement* NewText(const std::string& name, float width)
    {
        // OGRE allows one living element per name. Tests that loop over cases reuse a name and so
        // must call Destroy at the end of each round.
        auto* text = dynamic_cast<cl_RuvoTextAreaOverlayElement*>(overlays().createOverlayElement("RuvoTextArea", name));
        text->setMetricsMode(Ogre::GMM_RELATIVE);
        text->setPosition(0.1f, 0.1f);
        text->setDimensions(width, kCharHeight);
        text->setParameter("font_name", "FormalOutline");
        text->setParameter("char_height", Ogre::StringConverter::toString(kCharHeight));
        text->getFont()->load();  // glyph sizes are known once the font is loaded
        return text;
    }
    void Destroy(cl_RuvoTextAreaOverlayElement* text) { overlays().destroyOverlayElement(text); }
    void RenderFrame() { world.root->renderOneFrame(); }

    // This member is built before the constructor's body runs, and the body relies on it: the OGRE
    // singletons used there must already exist.
    GLTestWorld world;
    Ogre::SceneManager* scene = nullptr;
    Ogre::Overlay* overlay = nullptr;
};

class TextAreaElement : public ::testing::Test {
protected:
    // The window is opened once for the suite and closed after its last test. That keeps it apart
    // from the window of TextAreaBeforeFirstFrame, as OGRE's root and managers are singletons.
    static void SetUpTestSuite()
    {
        if (GLTestWorld::HasDisplay())
            s_World.reset(new TextAreaWorld());
    }
    static void TearDownTestSuite() { s_World.reset(); }
    void SetUp() override
    {
        if (!s_World)
            GTEST_SKIP() << "no X display";
    }
    static std::unique_ptr<TextAreaWorld> s_World;
};
std::unique_ptr<TextAreaWorld> TextAreaElement::s_World;

// Only line feeds are counted, so CR LF is one break and "a\r\nb" gives 2. An empty caption still
// counts as one line.
int CountLines(const Ogre::DisplayString& caption)
{
    int lines = 1;
    for (Ogre::UTFString::unicode_char c : caption.asUTF32())
        lines += c == '\n';
    return lines;
}

} // namespace

TEST_F(TextAreaElement, TheFactoryMakesTheGameElement)
{
    EXPECT_EQ(cl_RuvoTextAreaOverlayElementFactory().getTypeName(), "RuvoTextArea");
    cl_RuvoTextAreaOverlayElement* text = s_World->NewText("factory", 0.5f);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getTypeName(), "RuvoTextArea");
    EXPECT_EQ(text->getParameter("line_spacing"), "1");
    EXPECT_EQ(text->getParameter("spacing_offset"), "0");
    s_World->Destroy(text);
}

// The height is that of the wrapped block: lines x character height x line spacing.
TEST_F(TextAreaElement, HeightIsTheWrappedBlock)
{
    // Two lines at spacing 2 give 2 x 0.05 x 2 = 0.2. The caption with a blank line counts as 2,
    // not 3, because blank lines are dropped. The eight words in a width of 0.1 stand one to a
    // line, which makes 0.4.
    struct Case {
        const char* caption;
        float lineSpacing;
        float width;
        int lines;
    } cases[] = {
        {"", 1.0f, 0.5f, 1},
        {"a", 1.0f, 0.5f, 1},
        {"a\r\n\r\nb", 1.0f, 0.5f, 2},
        {"a\nb", 1.0f, 0.5f, 2},
        {"a\nb", 2.0f, 0.5f, 2},
        {"a\nb", 0.8f, 0.5f, 2},
        {"one two three four five six seven eight", 1.0f, 0.1f, 8},
        {"Donaudampfschifffahrtsgesellschaft", 1.0f, 0.05f, 1},  // wider than the element
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " / line spacing " + std::to_string(c.lineSpacing));
        cl_RuvoTextAreaOverlayElement* text = s_World->NewText("height", c.width);
        text->setParameter("line_spacing", Ogre::StringConverter::toString(c.lineSpacing));
        text->setCaption(c.caption);
        EXPECT_NEAR(text->GetTextHeight(), c.lines * kCharHeight * c.lineSpacing, 1e-5f);
        EXPECT_EQ(CountLines(text->getCaption()), c.lines);
        EXPECT_EQ(text->getWidth(), c.width);  // never widened to the longest line
        s_World->Destroy(text);
    }
}

TEST_F(TextAreaElement, SpacingOffsetIsWholePixelsInPixelMode)
{
    // Relative mode keeps fractions and negative values. Pixel mode cuts 3.7 down to 3 and turns
    // -2 into 0.
    struct Case {
        Ogre::GuiMetricsMode mode;
        const char* value;
        float stored;
        const char* text;
    } cases[] = {
        {Ogre::GMM_RELATIVE, "-0.002", -0.002f, "-0.002"},
        {Ogre::GMM_RELATIVE, "0.01", 0.01f, "0.01"},
        {Ogre::GMM_PIXELS, "3.7", 3.0f, "3"},
        {Ogre::GMM_PIXELS, "-2", 0.0f, "0"},
        {Ogre::GMM_PIXELS, "no number", 0.0f, "0"},  // refused: the earlier value stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        cl_RuvoTextAreaOverlayElement* text = s_World->NewText("spacing", 0.5f);
        // The mode comes before the value because it decides how the same text is read; NewText
        // leaves the element in relative mode.
        text->setMetricsMode(c.mode);
        text->setParameter("spacing_offset", c.value);
        EXPECT_FLOAT_EQ(text->getSpacingOffset(), c.stored);
        EXPECT_EQ(text->getParameter("spacing_offset"), c.text);
        s_World->Destroy(text);
    }
}

TEST_F(TextAreaElement, StringWidthIsTheFirstLineInViewportUnits)
{
    // The width of 2 is more than the screen, so only the line feed can break these captions.
    cl_RuvoTextAreaOverlayElement* text = s_World->NewText("width", 2.0f);
    const Ogre::FontPtr font = text->getFont();
    ASSERT_TRUE(font);
    const float aspect = 120.0f / 160.0f;  // the test window's height / width
    // A glyph's aspect ratio is its width over its height, and the character height is a share of
    // the viewport's height. Multiplying by 0.75 turns that into a share of its width: a ratio of
    // 0.5 gives 0.5 x 0.05 x 0.75 = 0.01875.
    const float ab = (font->getGlyphAspectRatio('a') + font->getGlyphAspectRatio('b')) * kCharHeight * aspect;
    text->setCaption("ab\ncd");
    EXPECT_NEAR(text->GetStringWidth(), ab, 1e-5f);
    text->setSpacingOffset(0.01f);
    EXPECT_NEAR(text->GetStringWidth(), ab + 0.01f, 1e-5f);  // half of two offsets in clip units
    // Without a line feed the space and the second pair belong to the first line, so the measure
    // has to grow.
    text->setCaption("ab cd");
    EXPECT_GT(text->GetStringWidth(), ab + 0.01f);
    s_World->Destroy(text);
}

TEST_F(TextAreaElement, WideningAfterTheWrapKeepsTheLines)
{
    const char* caption = "aa bb cc dd ee ff";
    cl_RuvoTextAreaOverlayElement* text = s_World->NewText("widen", 0.08f);
    text->setCaption(caption);
    const float narrow = text->GetTextHeight();
    const int lines = CountLines(text->getCaption());
    EXPECT_GT(lines, 1);
    // getCaption returns the wrapped text with its breaks in it. A new width alone finds those
    // breaks again and keeps them, so height and line count stay exactly as they were.
    text->setWidth(1.0f);
    EXPECT_EQ(text->GetTextHeight(), narrow);
    EXPECT_EQ(CountLines(text->getCaption()), lines);
    text->setCaption(caption);  // only a new caption flows into the new width
    EXPECT_NEAR(text->GetTextHeight(), kCharHeight, 1e-5f);
    EXPECT_EQ(CountLines(text->getCaption()), 1);
    s_World->Destroy(text);
}

// Captions come as UTF-8; the interface fonts hold the German letters.
TEST_F(TextAreaElement, UmlautsDecodeAndHaveGlyphs)
{
    cl_RuvoTextAreaOverlayElement* text = s_World->NewText("umlauts", 1.0f);
    const Ogre::FontPtr dauphin = Ogre::FontManager::getSingleton().getByName("Dauphin", "Essential");
    ASSERT_TRUE(dauphin);
    // NewText loads only the element's own font, and glyph coordinates are known only after
    // loading.
    dauphin->load();
    const std::u32string letters = U"\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc\u00df";
    // Both lists have the same order, so index i pairs a code point with its bytes. For the first,
    // C3 A4 decodes to 3 x 64 + 36 = 228, which is U+00E4.
    const std::string utf8[] = {"\xc3\xa4", "\xc3\xb6", "\xc3\xbc", "\xc3\x84", "\xc3\x96", "\xc3\x9c", "\xc3\x9f"};
    for (size_t i = 0; i < letters.size(); ++i) {
        SCOPED_TRACE(utf8[i]);
        text->setCaption(utf8[i]);
        // Two bytes must become one character; reading them one by one would give a size of 2.
        ASSERT_EQ(text->getCaption().asUTF32().size(), 1u);
        EXPECT_EQ(char32_t(text->getCaption().asUTF32()[0]), letters[i]);
        EXPECT_GT(text->GetStringWidth(), 0.0f);
        for (const Ogre::FontPtr& font : {text->getFont(), dauphin})
            EXPECT_GT(font->getGlyphTexCoords(letters[i]).width(), 0.0f) << font->getName();
    }
    s_World->Destroy(text);
}

TEST_F(TextAreaElement, DrawsInAnOverlayWithTheViewportKnown)
{
    cl_RuvoTextAreaOverlayElement* text = s_World->NewText("drawn", 0.3f);
    // An overlay takes only containers directly, so the text needs a panel around it to be drawn.
    Ogre::OverlayContainer* panel = static_cast<Ogre::OverlayContainer*>(
        TextAreaWorld::overlays().createOverlayElement("Panel", "drawn_panel"));
    panel->addChild(text);
    s_World->overlay->add2D(panel);
    // The literal is split after \x9f because a hex escape swallows all hex digits that follow,
    // and the next letter, e, is one.
    text->setCaption("Gr\xc3\xbc\xc3\x9f Gott, sch\xc3\xb6ne Stra\xc3\x9f" "e am Flu\xc3\x9f");
    s_World->RenderFrame();
    EXPECT_GT(CountLines(text->getCaption()), 1);
    EXPECT_NEAR(text->getHeight(), CountLines(text->getCaption()) * kCharHeight, 1e-5f);
    // Pixel mode: spacing in whole pixels becomes relative at the next update; heights in pixels.
    text->setMetricsMode(Ogre::GMM_PIXELS);
    text->setParameter("char_height", "12");
    text->setParameter("spacing_offset", "2");
    // The new mode, height and spacing are checked after another frame, since the update happens
    // while the overlay is drawn.
    s_World->RenderFrame();
    EXPECT_NEAR(text->getHeight(), CountLines(text->getCaption()) * 12.0f, 1e-3f);
    EXPECT_EQ(text->getSpacingOffset(), 2.0f);
    // Taken apart from the outside in: the overlay is shared by the suite and must not keep a
    // destroyed panel, nor the panel a destroyed text.
    s_World->overlay->remove2D(panel);
    panel->removeChild(text->getName());
    TextAreaWorld::overlays().destroyOverlayElement(panel);
    s_World->Destroy(text);
}

// Before the first frame OGRE knows no viewport size: measures fall back to a square viewport
// instead of dividing by 0.
TEST(TextAreaBeforeFirstFrame, MeasuresWithoutAViewport)
{
    // This test has no fixture to skip it, so it looks for the display itself before a window is
    // opened.
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    TextAreaWorld world(false);
    ASSERT_EQ(Ogre::OverlayManager::getSingleton().getViewportWidth(), 0);
    cl_RuvoTextAreaOverlayElement* text = world.NewText("early", 0.5f);
    const Ogre::FontPtr font = text->getFont();
    text->setCaption("ab");
    // There is no aspect factor here, because a square viewport has height / width = 1.
    const float ab = (font->getGlyphAspectRatio('a') + font->getGlyphAspectRatio('b')) * kCharHeight;
    EXPECT_NEAR(text->GetStringWidth(), ab, 1e-5f);
    EXPECT_NEAR(text->GetTextHeight(), kCharHeight, 1e-5f);
    text->setMetricsMode(Ogre::GMM_PIXELS);
    text->setCaption("ab cd");
    // A division by the viewport size of 0 would give infinity or not-a-number, which isfinite
    // catches in both measures.
    EXPECT_TRUE(std::isfinite(text->GetStringWidth()));
    EXPECT_TRUE(std::isfinite(text->GetTextHeight()));
    world.Destroy(text);
}
