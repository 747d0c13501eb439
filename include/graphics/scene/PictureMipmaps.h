#pragma once
// Pictures loaded with their mipmap levels made on the CPU. Left to OGRE, the GL driver makes the
// levels by drawing them; Mesa's software rasteriser first compiles a shader for every picture
// format and size class it meets (tens of milliseconds each), which made first scene loads slow.
// Box-filtered levels look the same as the driver's.
#include <string>
#include <OgreMaterial.h>
#include <OgreTexture.h>

// Loads the picture `name` (found from `group` as OGRE finds pictures) into a texture of that name
// with up to `levels` mipmap levels (Ogre::MIP_DEFAULT: OGRE's default count). Returns an empty
// pointer, and leaves no texture behind, when the picture can't be read; a texture of that name
// that OGRE already holds is returned as it is.
Ogre::TexturePtr LoadPictureWithMipmaps(const std::string& name, const std::string& group,
                                        int levels = Ogre::MIP_DEFAULT);

// Loads that way every picture the material's texture units name that OGRE doesn't hold yet and
// that would get driver-made mipmaps (plain 2D pictures in their own format).
void LoadMaterialPictures(const Ogre::MaterialPtr& material);
