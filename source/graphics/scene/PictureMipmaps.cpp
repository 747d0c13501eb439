#include "graphics/scene/PictureMipmaps.h"
#include <algorithm>
#include <OgreException.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreImage.h>
#include <OgrePass.h>
#include <OgrePixelFormat.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include "common/Logger.h"

namespace {

// Halvings down to 1 x 1, as GL counts a 2D picture's levels.
Ogre::uint32 FullChainLevels(Ogre::uint32 width, Ogre::uint32 height)
{
    Ogre::uint32 levels = 0;
    while (width > 1 || height > 1) {
        width = std::max<Ogre::uint32>(1, width / 2);
        height = std::max<Ogre::uint32>(1, height / 2);
        ++levels;
    }
    return levels;
}

// Only plain 2D pictures are given CPU-made levels; anything else (compressed data, levels of its
// own, cube maps, volumes) goes to the texture as read, as OGRE would load it.
bool WantsLevels(const Ogre::Image& image)
{
    return image.getNumMipmaps() == 0 && image.getNumFaces() == 1 && image.getDepth() == 1 &&
           !Ogre::PixelUtil::isCompressed(image.getFormat());
}

// Levels 1 to `levels` of the texture, each box-filtered from the one above (a bilinear halving
// samples each 2 x 2 block at its centre) and handed to GL level by level: no second copy of the
// whole picture is made.
void UploadLevels(const Ogre::Image& picture, Ogre::uint32 levels, Ogre::Texture& texture)
{
    Ogre::Image made[2];
    const Ogre::Image* above = &picture;
    for (Ogre::uint32 level = 1; level <= levels; ++level) {
        Ogre::Image& below = made[level % 2];
        below.create(picture.getFormat(), std::max<Ogre::uint32>(1, picture.getWidth() >> level),
                     std::max<Ogre::uint32>(1, picture.getHeight() >> level));
        Ogre::Image::scale(above->getPixelBox(), below.getPixelBox(), Ogre::Image::FILTER_BILINEAR);
        texture.getBuffer(0, level)->blitFromMemory(below.getPixelBox());
        above = &below;
    }
}

// A texture OGRE was told of but hasn't read yet, in its plain form: its first load can be ours.
bool TakesOurLoad(const Ogre::Texture& texture)
{
    return texture.getLoadingState() == Ogre::Resource::LOADSTATE_UNLOADED && !texture.isManuallyLoaded() &&
           texture.getTextureType() == Ogre::TEX_TYPE_2D && texture.getDesiredFormat() == Ogre::PF_UNKNOWN &&
           texture.getGamma() == 1.0f && !texture.isHardwareGammaEnabled();
}

}  // namespace

Ogre::TexturePtr LoadPictureWithMipmaps(const std::string& name, const std::string& group, int levels)
{
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!textures || name.empty())
        return Ogre::TexturePtr();
    Ogre::TexturePtr texture = textures->getByName(name, group);
    if (texture && !TakesOurLoad(*texture))
        return texture;
    Ogre::Image picture;
    try {
        picture.load(name, texture ? texture->getGroup() : group);
    } catch (const Ogre::Exception& e) {
        LOG_WARNING("Picture '%s' can't be read: %s", name.c_str(), e.getDescription().c_str());
        return texture;
    }
    if (levels < 0)
        levels = int(texture ? texture->getNumMipmaps() : textures->getDefaultNumMipmaps());
    const bool own = WantsLevels(picture);
    const Ogre::uint32 made = own ? std::min(FullChainLevels(picture.getWidth(), picture.getHeight()), Ogre::uint32(levels)) : 0;
    const bool created = !texture;
    try {
        // An ordinary, file-backed texture: should OGRE ever reload it, it reads the file itself.
        if (created)
            texture = textures->create(name, group);
        // The texture gets its levels, but the driver is not to make them.
        if (own) {
            texture->setNumMipmaps(made);
            texture->setUsage(texture->getUsage() & ~Ogre::TU_AUTOMIPMAP);
        }
        texture->loadImage(picture);
        UploadLevels(picture, made, *texture);
    } catch (const Ogre::Exception& e) {
        LOG_WARNING("Picture '%s' can't be made a texture: %s", name.c_str(), e.getDescription().c_str());
        if (created && texture) {
            textures->remove(texture);
            return Ogre::TexturePtr();
        }
        // Half made: OGRE reads it again itself when it is shown.
        texture->unload();
        return texture;
    }
    return texture;
}

void LoadMaterialPictures(const Ogre::MaterialPtr& material)
{
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!material || !textures)
        return;
    for (Ogre::Technique* technique : material->getTechniques())
        for (Ogre::Pass* pass : technique->getPasses())
            for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates()) {
                if (unit->getContentType() != Ogre::TextureUnitState::CONTENT_NAMED ||
                    unit->getTextureType() != Ogre::TEX_TYPE_2D || unit->getNumMipmaps() == 0 ||
                    unit->getDesiredFormat() != Ogre::PF_UNKNOWN || unit->getGamma() != 1.0f ||
                    unit->isHardwareGammaEnabled())
                    continue;
                for (unsigned frame = 0; frame < unit->getNumFrames(); ++frame) {
                    const std::string& name = unit->getFrameTextureName(frame);
                    LoadPictureWithMipmaps(name, material->getGroup(), unit->getNumMipmaps());
                }
            }
}
