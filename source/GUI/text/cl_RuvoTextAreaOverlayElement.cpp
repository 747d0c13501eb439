/*
 * Draws a text area that wraps its caption to the element's width and adds letter and line spacing
 * to OGRE's own. A rebuild takes its metrics from CurrentMetrics, lets FillLinebreaks write the
 * breaks into the caption, then turns each visible glyph into two triangles and sets the element's
 * height from its lines. Glyph sizes are worked out in clip units, where the screen spans 2, while
 * the element keeps its position and size as screen fractions or pixels. _update converts pixel
 * spacing before OGRE's update starts the rebuild.
 */
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include <algorithm>
#include <cmath>
#include <OgreHardwareBufferManager.h>
#include <OgreRenderSystem.h>
#include <OgreRenderTarget.h>
#include <OgreRoot.h>
#include <OgreStringConverter.h>
#include <OgreViewport.h>
#include <Overlay/OgreFont.h>
#include <Overlay/OgreOverlayManager.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "GUI/ViewportSize.h"

namespace {
// The vertex layout OGRE's text area sets up in initialise: positions and texture coordinates
// in binding 0, colours in binding 1.
const unsigned short kPosTexBinding = 0;
const char32_t kZero = U'0';
const Ogre::String kTypeName = "RuvoTextArea";

// In UTF-32 one element is one code point, so the layout can index the text directly and reserve
// vertices by its length. UTF-16 surrogate pairs would count as two.
std::u32string ToCodePoints(const Ogre::DisplayString& text)
{
    const Ogre::UTFString::utf32string& wide = text.asUTF32();
    return std::u32string(wide.begin(), wide.end());
}

Ogre::DisplayString FromCodePoints(const std::u32string& text)
{
    Ogre::DisplayString out;
    for (char32_t c : text)
        out.push_back(Ogre::UTFString::unicode_char(c));
    return out;
}
}  // namespace

// The parameter dictionary keeps pointers to these command objects and is shared by the elements
// of this class, hence static storage.
cl_RuvoTextAreaOverlayElement::CmdSpacingOffset cl_RuvoTextAreaOverlayElement::msCmdSpacingOffset;
cl_RuvoTextAreaOverlayElement::CmdLineSpacing cl_RuvoTextAreaOverlayElement::msCmdLineSpacing;

cl_RuvoTextAreaOverlayElement::cl_RuvoTextAreaOverlayElement(const Ogre::String& name)
    : Ogre::TextAreaOverlayElement(name)
{
    // createParamDictionary returns true just for the first element of the class; later ones find
    // the dictionary filled and must not add the parameters again.
    if (createParamDictionary("RuvoTextAreaOverlayElement"))
        addBaseParameters();
}

cl_RuvoTextAreaOverlayElement::~cl_RuvoTextAreaOverlayElement() = default;

const Ogre::String& cl_RuvoTextAreaOverlayElement::getTypeName() const
{
    // Clones and templates are made through the factory of this name.
    return kTypeName;
}

void cl_RuvoTextAreaOverlayElement::addBaseParameters()
{
    Ogre::TextAreaOverlayElement::addBaseParameters();
    Ogre::ParamDictionary* dict = getParamDictionary();
    dict->addParameter(
        Ogre::ParameterDef("spacing_offset", "Sets the offset of the space between the characters in relation to the screen.",
                           Ogre::PT_REAL),
        &msCmdSpacingOffset);
    dict->addParameter(
        Ogre::ParameterDef("line_spacing", "Sets the space between the lines in relation the Character.height (0.5-2.0).",
                           Ogre::PT_REAL),
        &msCmdLineSpacing);
}

// Takes a screen-relative offset in relative mode and pixels otherwise. A number that is not
// finite is refused, since it would spread through the glyph positions that follow it.
void cl_RuvoTextAreaOverlayElement::setSpacingOffset(float offset)
{
    if (!std::isfinite(offset)) {
        LOG_WARNING("Text element '%s': spacing offset is no finite number; kept %g", mName.c_str(),
                    double(getSpacingOffset()));
        return;
    }
    // The pixel value loses its fraction and its sign: 2.7 becomes 2 and -1 becomes 0. It reaches
    // the layout through _update, which turns it into m_SpacingOffset.
    if (mMetricsMode == Ogre::GMM_RELATIVE)
        m_SpacingOffset = offset;
    else  // whole pixels; a huge value would not fit the unsigned cast
        m_PixelSpacingOffset = float(unsigned(std::min(std::max(offset, 0.0f), 65535.0f)));
    mGeomPositionsOutOfDate = true;
}

float cl_RuvoTextAreaOverlayElement::getSpacingOffset() const
{
    return mMetricsMode == Ogre::GMM_PIXELS ? m_PixelSpacingOffset : m_SpacingOffset;
}

void cl_RuvoTextAreaOverlayElement::setLineSpacing(float spacing)
{
    if (!std::isfinite(spacing)) {
        LOG_WARNING("Text element '%s': line spacing is no finite number; kept %g", mName.c_str(),
                    double(m_LineSpacing));
        return;
    }
    // A factor on the glyph height: 1.0 sets lines directly below each other, 1.5 leaves half a
    // glyph height between them.
    m_LineSpacing = spacing;
    mGeomPositionsOutOfDate = true;
}

float cl_RuvoTextAreaOverlayElement::getLineSpacing() const
{
    return m_LineSpacing;
}

void cl_RuvoTextAreaOverlayElement::SetShrinkingMaxWidth(bool shrinking)
{
    // Does not ask for a rebuild by itself; the next FillLinebreaks reads it.
    m_ShrinkingMaxWidth = shrinking;
}

// Gives the widths that wrapping, measuring and drawing share, so that the three agree on where a
// line ends. Returns false, with metrics not filled, while the element has no font.
bool cl_RuvoTextAreaOverlayElement::CurrentMetrics(st_TextMetrics& metrics)
{
    if (!mFont)
        return false;
    if (!mFont->isLoaded())
        mFont->load();
    // Viewport height / width; OGRE's own coefficient is 0/0 before the first overlay render.
    float aspect = 1.0f;
    float width = 0.0f, height = 0.0f;
    if (CurrentViewportSize(width, height))
        aspect = height / width;
    else if (std::isfinite(mViewportAspectCoef) && mViewportAspectCoef > 0.0f)
        aspect = mViewportAspectCoef;
    // Glyph widths follow from the character height, so they need the viewport's aspect: height
    // 0.05 on a 1600 x 900 viewport gives 0.05 * 2 * 0.5625 = 0.05625, and a glyph half as wide as
    // high advances by 0.028125.
    const float scale = mCharHeight * 2.0f * aspect;
    const Ogre::Font* font = mFont.get();
    // The function holds a plain pointer to the font, so the metrics must not outlive mFont or be
    // kept after a change of font.
    metrics.advance = [font, scale](char32_t c) { return font->getGlyphAspectRatio(c) * scale; };
    // A space is as wide as a "0" unless a width was given ("space_width" 0 derives it again).
    if (!mSpaceWidthOverridden || mSpaceWidth <= 0.0f) {
        // Keeps OGRE's own member in step with the character height. It is stored without the
        // aspect factor, which the clip-unit width below includes. An overridden 0 stays 0, so the
        // next call derives the width again.
        if (!mSpaceWidthOverridden)
            mSpaceWidth = font->getGlyphAspectRatio(kZero) * mCharHeight;
        metrics.spaceWidth = metrics.advance(kZero);
    } else {
        metrics.spaceWidth = mSpaceWidth * 2.0f * aspect;
    }
    metrics.spacingOffset = m_SpacingOffset;
    return true;
}

std::u32string cl_RuvoTextAreaOverlayElement::CaptionCodePoints() const
{
    return ToCodePoints(mCaption);
}

// Writes the breaks into the caption itself. A later pass treats them as given breaks, so a
// caption wrapped once is not joined again when the element grows wider.
void cl_RuvoTextAreaOverlayElement::FillLinebreaks()
{
    st_TextMetrics metrics;
    if (!CurrentMetrics(metrics))
        return;
    // Assigned directly, because setCaption would mark the geometry out of date in the middle of
    // its own rebuild.
    mCaption = FromCodePoints(WrapText(CaptionCodePoints(), metrics, mWidth, m_ShrinkingMaxWidth));
}

// Measures the caption's first line as it stands, without wrapping it first. The clip width is
// halved into a screen fraction: 0.5 gives 0.25, or 320 pixels on a viewport 1280 wide. Without a
// font the result is 0.
float cl_RuvoTextAreaOverlayElement::GetStringWidth()
{
    st_TextMetrics metrics;
    if (!CurrentMetrics(metrics))
        return 0.0f;
    float width = MeasureTextLine(CaptionCodePoints(), 0, metrics);
    if (mMetricsMode == Ogre::GMM_PIXELS) {
        float viewportWidth = 0.0f, viewportHeight = 0.0f;
        if (CurrentViewportSize(viewportWidth, viewportHeight))
            width *= viewportWidth;
        else
            LOG_WARNING("Text element '%s': no viewport yet; width given relative, not in pixels", mName.c_str());
    }
    return width * 0.5f;
}

// The height is a by-product of building the glyphs, so a pending rebuild is done at once instead
// of waiting for the next overlay update.
float cl_RuvoTextAreaOverlayElement::GetTextHeight()
{
    // OGRE initialises an element when it joins an overlay; callers may measure before that.
    if (!mInitialised)
        initialise();
    if (mGeomPositionsOutOfDate && mInitialised) {
        updatePositionGeometry();
        // Without a derived position yet the glyphs are built again once there is one.
        mGeomPositionsOutOfDate = !std::isfinite(_getDerivedLeft()) || !std::isfinite(_getDerivedTop());
    }
    return getHeight();
}

// Wraps, writes the vertices and sets the height in one pass. Without a font or vertex data the
// old geometry stays.
void cl_RuvoTextAreaOverlayElement::updatePositionGeometry()
{
    if (!mFont || !mRenderOp.vertexData)
        return;
    st_TextMetrics metrics;
    if (!CurrentMetrics(metrics))
        return;
    // Must come before the text is read: wrapping can add characters, and the buffer size below
    // depends on the final length.
    FillLinebreaks();
    const std::u32string text = CaptionCodePoints();

    checkMemoryAllocation(text.size());
    // Starts from six vertices per code point and takes back those of spaces and breaks in the
    // loop. "ab c" CR LF "d" has 7 code points: 42 - 6 - 12 = 24, which is four glyphs.
    mRenderOp.vertexData->vertexCount = text.size() * 6;
    const Ogre::HardwareVertexBufferSharedPtr& buffer =
        mRenderOp.vertexData->vertexBufferBinding->getBuffer(kPosTexBinding);
    // Discarding drops the old contents, so the glyphs are written afresh from the start. Spaces
    // and breaks write nothing and do not move the pointer, which keeps the vertices packed.
    float* vertex = static_cast<float*>(buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));

    // An element outside any container has no derived position before the first overlay
    // render (OGRE divides by the viewport size); its own position stands in until then.
    float derivedLeft = _getDerivedLeft();
    float derivedTop = _getDerivedTop();
    if (!std::isfinite(derivedLeft) || !std::isfinite(derivedTop)) {
        derivedLeft = mLeft;
        derivedTop = mTop;
    }
    const float glyphHeight = mCharHeight * 2.0f;
    const float lineAdvance = glyphHeight * m_LineSpacing;
    // Screen fractions from 0 to 1 become clip units from -1 to 1, with y turned upwards: left
    // 0.25 gives -0.5 and top 0.25 gives 0.5.
    const float lineStart = derivedLeft * 2.0f - 1.0f;
    float left = lineStart;
    float top = -(derivedTop * 2.0f - 1.0f);
    bool newLine = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (newLine) {
            // The derived left edge is the anchor: right-aligned lines end there and centred ones
            // lie around it. Each line is measured on its own at its first character.
            const float length = MeasureTextLine(text, i, metrics);
            if (mAlignment == Right)
                left -= length;
            else if (mAlignment == Center)
                left -= length * 0.5f;
            newLine = false;
        }
        const char32_t c = text[i];
        if (IsTextLineBreak(c)) {
            left = lineStart;
            top -= lineAdvance;
            newLine = true;
            mRenderOp.vertexData->vertexCount -= 6;
            // CR LF moves down one line but had vertices reserved for two characters, so both
            // shares are taken back.
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
                ++i;
                mRenderOp.vertexData->vertexCount -= 6;
            }
            continue;
        }
        if (c == U' ') {
            left += metrics.spaceWidth;
            mRenderOp.vertexData->vertexCount -= 6;
            continue;
        }
        const float glyphWidth = metrics.advance(c);
        const Ogre::Font::UVRect& uv = mFont->getGlyphTexCoords(c);
        const float right = left + glyphWidth;
        const float bottom = top - glyphHeight;
        // Two triangles per glyph, corners and texture coordinates as OGRE's text area has them:
        // upper left, bottom left, top right; top right, bottom left, bottom right.
        const float corners[6][4] = {
            {left, top, uv.left, uv.top},         {left, bottom, uv.left, uv.bottom},
            {right, top, uv.right, uv.top},       {right, top, uv.right, uv.top},
            {left, bottom, uv.left, uv.bottom},   {right, bottom, uv.right, uv.bottom},
        };
        for (const auto& corner : corners) {
            *vertex++ = corner[0];
            *vertex++ = corner[1];
            *vertex++ = -1.0f;
            *vertex++ = corner[2];
            *vertex++ = corner[3];
        }
        // The spacing is added after the quad, so it moves the next glyph without stretching this
        // one. MeasureTextLine adds it per glyph in the same way, which keeps aligned lines in
        // place.
        left = right + metrics.spacingOffset;
    }
    // Unlocked ahead of the early return below, which would otherwise leave the buffer locked.
    buffer->unlock();

    // The block is as high as its lines; the width stays as the layout gave it.
    float height = (1.0f - (top - lineAdvance)) * 0.5f - derivedTop;
    // So far the height is a screen fraction. With top edge 0.25, character height 0.05 and line
    // spacing 1, one line gives (1 - 0.4) / 2 - 0.25 = 0.05.
    if (mMetricsMode == Ogre::GMM_PIXELS) {
        float viewportWidth = 0.0f, viewportHeight = 0.0f;
        if (CurrentViewportSize(viewportWidth, viewportHeight))
            height *= viewportHeight;
        else
            return;  // no pixel size to give yet; the next update sets it
    }
    // setHeight marks the element's geometry out of date, so an unchanged height must not reach
    // it.
    if (getHeight() != height)
        setHeight(height);
}

// Pixel spacing depends on the viewport height: 3 pixels at height 600 become 0.005. This has to
// happen before the base class's update, which rebuilds the glyphs with the value.
void cl_RuvoTextAreaOverlayElement::_update()
{
    if (mMetricsMode != Ogre::GMM_RELATIVE) {
        const int viewportHeight = Ogre::OverlayManager::getSingleton().getViewportHeight();
        // A viewport height of 0 is skipped, as it would divide by zero; the conversion then waits
        // for a later update.
        if ((viewportHeight != m_LastViewportHeight || mGeomPositionsOutOfDate) && viewportHeight > 0) {
            m_SpacingOffset = m_PixelSpacingOffset / float(viewportHeight);
            mGeomPositionsOutOfDate = true;
        }
        m_LastViewportHeight = viewportHeight;
    }
    Ogre::TextAreaOverlayElement::_update();
}

Ogre::String cl_RuvoTextAreaOverlayElement::CmdSpacingOffset::doGet(const void* target) const
{
    return Ogre::StringConverter::toString(static_cast<const cl_RuvoTextAreaOverlayElement*>(target)->getSpacingOffset());
}

// Text that does not parse leaves the old spacing. A parsed number goes through setSpacingOffset,
// so scripts follow the same unit and range handling as code.
void cl_RuvoTextAreaOverlayElement::CmdSpacingOffset::doSet(void* target, const Ogre::String& value)
{
    auto* element = static_cast<cl_RuvoTextAreaOverlayElement*>(target);
    float offset = 0.0f;
    if (!ParseFiniteFloat(value.c_str(), offset)) {
        LOG_WARNING("Text element '%s': spacing_offset '%s' is no number; kept %g", element->getName().c_str(),
                    value.c_str(), double(element->getSpacingOffset()));
        return;
    }
    element->setSpacingOffset(offset);
}

Ogre::String cl_RuvoTextAreaOverlayElement::CmdLineSpacing::doGet(const void* target) const
{
    return Ogre::StringConverter::toString(static_cast<const cl_RuvoTextAreaOverlayElement*>(target)->getLineSpacing());
}

// Goes through setLineSpacing, so a value from a script also triggers the rebuild.
void cl_RuvoTextAreaOverlayElement::CmdLineSpacing::doSet(void* target, const Ogre::String& value)
{
    auto* element = static_cast<cl_RuvoTextAreaOverlayElement*>(target);
    float spacing = 1.0f;
    if (!ParseFiniteFloat(value.c_str(), spacing)) {
        LOG_WARNING("Text element '%s': line_spacing '%s' is no number; kept %g", element->getName().c_str(),
                    value.c_str(), double(element->getLineSpacing()));
        return;
    }
    element->setLineSpacing(spacing);
}

// OGRE's factory base class frees elements with OGRE_DELETE, so they must be allocated with
// OGRE_NEW.
Ogre::OverlayElement* cl_RuvoTextAreaOverlayElementFactory::createOverlayElement(const Ogre::String& instanceName)
{
    return OGRE_NEW cl_RuvoTextAreaOverlayElement(instanceName);
}

// OGRE finds the factory by this name, so it has to be the one the elements report as their own
// type.
const Ogre::String& cl_RuvoTextAreaOverlayElementFactory::getTypeName() const
{
    return kTypeName;
}
