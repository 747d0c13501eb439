/*
 * Renders the camera's view as gridSize by gridSize enlarged tiles, which together hold more
 * pixels than the window. For each tile the camera gets a changed projection, a frame is rendered
 * and the window is written to a numbered file. When stitching, that file is read back, copied
 * into one RGB buffer and deleted, and the buffer is saved after the last tile. Ogre exceptions
 * end the run with a log entry and do not reach the caller.
 */
#include "graphics/scene/GridScreenshots.h"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgrePixelFormat.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreStringConverter.h>
#include "common/Logger.h"

void SaveGridScreenshots(Ogre::RenderWindow* window, Ogre::Camera* camera, int gridSize,
                         const std::string& filePrefix, const std::string& fileSuffix, bool stitch)
{
    if (!window) {
        LOG_ERROR("Screenshot without a render window.");
        return;
    }
    try {
        if (gridSize <= 1 || !camera) {
            window->writeContentsToFile(filePrefix + fileSuffix);
            return;
        }
        const Ogre::Matrix4 projection = camera->getProjectionMatrix();
        const bool hadCustomProjection = camera->isCustomProjectionMatrixEnabled();
        const Ogre::Real nearDistance = camera->getNearClipDistance();
        const Ogre::Vector3* corners = camera->getWorldSpaceCorners();
        const Ogre::Real nearWidth = (corners[0] - corners[1]).length();
        const Ogre::Real nearHeight = (corners[1] - corners[2]).length();

        Ogre::Matrix4 scale = Ogre::Matrix4::IDENTITY;
        scale[0][0] = static_cast<Ogre::Real>(gridSize);
        scale[1][1] = static_cast<Ogre::Real>(gridSize);

        std::vector<unsigned char> combined;
        uint32_t tileWidth = 0, tileHeight = 0;
        // Centres the grid on the view axis: a grid of 3 gives h = -1 and column offsets -1, 0, 1;
        // a grid of 2 gives -0.5 and 0.5.
        const Ogre::Real h = -(gridSize - 1) / 2.0f;
        for (int i = 0; i < gridSize * gridSize; ++i) {
            const int row = i / gridSize;
            const int column = i % gridSize;
            Ogre::Matrix4 translate = Ogre::Matrix4::IDENTITY;
            // The offset sits in the z column, so it grows with depth and shifts the whole frustum
            // sideways instead of moving the camera. Row 0 is the top of the view, hence the
            // opposite sign for y.
            translate[0][2] = (column + h) * nearWidth / nearDistance;
            translate[1][2] = -(row + h) * nearHeight / nearDistance;
            camera->setCustomProjectionMatrix(true, projection * translate * scale);
            Ogre::Root::getSingleton().renderOneFrame();
            const std::string tileName = filePrefix + Ogre::StringConverter::toString(i) + fileSuffix;
            window->writeContentsToFile(tileName);

            if (!stitch)
                continue;
            std::ifstream file(tileName, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            file.close();
            // The stream only borrows the memory (false), so bytes must outlive it.
            Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false));
            Ogre::Image tile;
            const std::string::size_type dot = fileSuffix.find_last_of('.');
            tile.load(stream, dot == std::string::npos ? "" : fileSuffix.substr(dot + 1));
            if (combined.empty()) {
                tileWidth = tile.getWidth();
                tileHeight = tile.getHeight();
                // Zero-filled, so a tile whose size differs from the first one's leaves a black
                // block.
                combined.assign(size_t(tileWidth) * tileHeight * gridSize * gridSize * 3, 0);
            }
            if (tile.getWidth() == tileWidth && tile.getHeight() == tileHeight) {
                const size_t rowPitch = size_t(tileWidth) * gridSize;
                // Points at the tile's top left pixel inside the whole image. With 100 by 50 tiles
                // in a grid of 2, row 1 and column 1 start at (50 * 200 + 100) * 3 = byte 30300.
                // The pitches below count pixels, not bytes, and make each copied line skip the
                // other columns.
                Ogre::PixelBox target(Ogre::Box(0, 0, tileWidth, tileHeight), Ogre::PF_BYTE_RGB,
                                      &combined[(size_t(row) * tileHeight * rowPitch + size_t(column) * tileWidth) * 3]);
                target.rowPitch = static_cast<uint32_t>(rowPitch);
                target.slicePitch = static_cast<uint32_t>(rowPitch * tileHeight);
                Ogre::PixelUtil::bulkPixelConversion(tile.getPixelBox(), target);
            }
            std::remove(tileName.c_str());
        }
        camera->setCustomProjectionMatrix(hadCustomProjection, projection);
        if (stitch && !combined.empty()) {
            Ogre::Image whole;
            // The image uses the buffer in place, so combined must live until the save is done.
            whole.loadDynamicImage(combined.data(), tileWidth * gridSize, tileHeight * gridSize, Ogre::PF_BYTE_RGB);
            whole.save(filePrefix + fileSuffix);
        }
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Screenshot '%s%s' failed: %s", filePrefix.c_str(), fileSuffix.c_str(), e.getDescription().c_str());
    }
}
