/*
 * Reads a light shaft's settings from XML and works out the geometry that draws it. The
 * description starts from its defaults and takes over only values that parse; LightShaftSlices
 * then spreads billboards along the beam, and LightTextureViewProjection gives the matrix that
 * projects the light's texture onto them.
 */
#include "graphics/effects/LightShaftDescription.h"
#include <OgreStringConverter.h>
#include <OgreStringVector.h>
#include <tinyxml.h>
#include "common/Logger.h"

namespace {

const int kMaxBillboards = 1000;

// OGRE's converter takes blank text for a number; here it is none.
bool IsNumber(const char* text)
{
    std::string trimmed = text ? text : "";
    Ogre::StringUtil::trim(trimmed);
    return !trimmed.empty() && Ogre::StringConverter::isNumber(trimmed);
}

void ReadNumber(const TiXmlElement* effect, const char* name, float& value)
{
    const char* text = effect->Attribute(name);
    if (text && IsNumber(text))
        value = Ogre::StringConverter::parseReal(text);
}

} // namespace

st_LightShaftDescription ReadLightShaftDescription(const TiXmlElement* effect)
{
    st_LightShaftDescription d;
    if (!effect)
        return d;
    const TiXmlElement* parent = effect->FirstChildElement("parent");
    if (parent && parent->GetText())
        d.parent = parent->GetText();
    ReadNumber(effect, "near", d.nearDistance);
    ReadNumber(effect, "far", d.farDistance);
    ReadNumber(effect, "angle", d.angleDegrees);
    // Read as a float to share ReadNumber; the fraction is dropped at the end, so "12.7" gives 12
    // slices.
    float count = static_cast<float>(d.billboardCount);
    ReadNumber(effect, "billboardcount", count);
    // Each slice is drawn every frame; beyond a few hundred the beam looks no different.
    if (!(count <= kMaxBillboards)) {
        LOG_WARNING("Light shaft '%s': %g slices are too many, %d are made",
                    effect->Attribute("id") ? effect->Attribute("id") : "", count, kMaxBillboards);
        count = kMaxBillboards;
    }
    if (count < 0)
        count = 0;
    d.billboardCount = static_cast<int>(count);
    const TiXmlElement* texture = effect->FirstChildElement("texture");
    if (texture && texture->GetText())
        d.texture = texture->GetText();
    return d;
}

// Slices run along negative z, starting at the near distance and stopping one step short of the
// far one. For near 2, far 10, count 4 and far width 5, the step is 2 and nearWidth is 1: the
// slices lie at -2, -4, -6 and -8 with widths 1, 2, 3 and 4.
std::vector<st_LightShaftSlice> LightShaftSlices(float nearDistance, float farDistance, int count, float farWidth,
                                                 float farHeight)
{
    std::vector<st_LightShaftSlice> slices;
    if (count <= 0)
        return slices;
    const float step = (farDistance - nearDistance) / count;
    const float nearWidth = farDistance != 0.0f ? farWidth * nearDistance / farDistance : 0.0f;
    for (int i = 0; i < count; ++i)
        slices.push_back({Ogre::Vector3(0, 0, -(nearDistance + i * step)),
                          nearWidth + i * (farWidth - nearWidth) / count,
                          nearWidth + i * (farHeight - nearWidth) / count});
    return slices;
}

Ogre::Matrix4 LightTextureViewProjection(const Ogre::Matrix4& view, const Ogre::Matrix4& projection)
{
    // Maps clip space from -1..1 to texture space 0..1 with y flipped: y 1 becomes 0 and y -1
    // becomes 1. The product applies from right to left, view first.
    const Ogre::Matrix4 clipToTexture(0.5f, 0, 0, 0.5f, 0, -0.5f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1);
    return clipToTexture * projection * view;
}
