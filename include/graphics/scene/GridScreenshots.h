#pragma once
#include <string>

namespace Ogre {
class Camera;
class RenderWindow;
}

// Renders the view as n x n tiles of a larger picture; with stitch the tiles become one image.
void SaveGridScreenshots(Ogre::RenderWindow* window, Ogre::Camera* camera, int gridSize,
                         const std::string& filePrefix, const std::string& fileSuffix, bool stitch);
