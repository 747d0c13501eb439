#include "common/CommonIncludes.h"
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <iterator>
#include <system_error>
#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreImage.h>
#include <OgreMath.h>
#include <OgreMesh.h>
#include <OgreRenderWindow.h>
#include <OgreRoot.h>
#include <OgreStringConverter.h>
#include <OgreHardwareBufferManager.h>
#include <OgrePixelFormat.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>
#include <OgreSubEntity.h>
#include <OgreSubMesh.h>
#include <tinyxml.h>
#include "common/Logger.h"

// ---- Text ----

std::string string_format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer);
}

int string_replace(std::string& text, const std::string& pattern, const std::string& replacement)
{
    // An empty pattern would match everywhere forever.
    if (pattern.empty())
        return 0;
    int count = 0;
    std::string::size_type pos = text.find(pattern);
    while (pos != std::string::npos) {
        text.replace(pos, pattern.size(), replacement);
        ++count;
        pos = text.find(pattern, pos + replacement.size());
    }
    return count;
}

std::string string_split(const std::string& text, const std::string& separator, std::string& rest)
{
    const std::string source = text;  // rest may alias text
    const std::string::size_type pos = separator.empty() ? std::string::npos : source.find(separator);
    if (pos == std::string::npos) {
        rest = source;
        return "";
    }
    rest = source.substr(pos + separator.size());
    return source.substr(0, pos);
}

std::string string_multi_replace(const std::string& text, const std::string table[][2], int count)
{
    std::string result = text;
    for (std::string::size_type p = 0; p < result.size(); ++p) {
        for (int i = 0; i < count; ++i) {
            const std::string& pattern = table[i][0];
            if (!pattern.empty() && result.compare(p, pattern.size(), pattern) == 0) {
                result.replace(p, pattern.size(), table[i][1]);
                break;
            }
        }
    }
    return result;
}

namespace {
const std::string kXmlEncode[5][2] = {
    {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"},
};
const std::string kXmlDecode[5][2] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"},
};
}  // namespace

std::string string_xml_encode(const std::string& text)
{
    return string_multi_replace(text, kXmlEncode, 5);
}

std::string string_xml_decode(const std::string& text)
{
    return string_multi_replace(text, kXmlDecode, 5);
}

int StringHash(const std::string& text)
{
    uint32_t h = 0;  // unsigned arithmetic wraps at 32 bits without undefined behaviour
    for (char c : text)
        h = h * 31u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return static_cast<int32_t>(h);
}

// ---- XML and files ----

bool LoadXmlDoc(TiXmlDocument& document, const std::string& resourceName)
{
    Ogre::DataStreamPtr stream;
    try {
        // The game data first; any other group may hold it too.
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        stream = groups.openResource(resourceName, "GAMEDATA", nullptr, false);
        if (!stream)
            stream = groups.openResource(resourceName, groups.findGroupContainingResource(resourceName));
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("XML resource '%s' cannot be opened: %s", resourceName.c_str(), e.getDescription().c_str());
        document.Clear();
        return false;
    }
    if (!stream) {
        LOG_ERROR("XML resource '%s' cannot be opened.", resourceName.c_str());
        document.Clear();
        return false;
    }
    const std::string text = stream->getAsString();
    document.Clear();
    document.Parse(text.c_str());
    return true;
}

namespace {
void CollectFilenames(std::vector<std::string>& files, const std::filesystem::path& directory,
                      const std::string& extension, std::set<std::filesystem::path>& visited)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A directory link back up the tree would otherwise recurse forever.
    const fs::path canonical = fs::canonical(directory, ec);
    if (ec || !visited.insert(canonical).second)
        return;
    fs::directory_iterator it(directory, ec);
    if (ec)
        return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const fs::path path = it->path();
        std::error_code typeError;
        if (it->is_directory(typeError))
            CollectFilenames(files, path, extension, visited);
        if (path.extension().string() == extension)
            files.push_back(path.string());
    }
}
}  // namespace

void GetFilenames(std::vector<std::string>& files, const std::string& directory, const std::string& extension)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec))
        return;
    std::set<std::filesystem::path> visited;
    CollectFilenames(files, directory, extension, visited);
}

bool EnsureDirectoryExists(const std::string& path)
{
    namespace fs = std::filesystem;
    if (path.empty())
        return false;
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path)) {
        LOG_ERROR("Directory '%s' cannot be created: %s", path.c_str(), ec ? ec.message().c_str() : "not a directory");
        return false;
    }
    return true;
}

// ---- Numbers and matrices ----

float getGaussianRandom(float high, float cutoff)
{
    float u, v, s;
    do {
        u = Ogre::Math::RangeRandom(0.0f, 1.0f);
        v = Ogre::Math::RangeRandom(0.0f, 1.0f);
        s = u * u + v * v;
    } while (!(s > 0.0f && s < 1.0f));
    const float g = u * std::sqrt(-2.0f * std::log(s) / s);
    const float m = std::fabs(std::trunc(g));
    return std::min(cutoff, m) * high / cutoff;
}

float EaseInEaseOut(float t)
{
    const float x = 2.0f * t;
    if (x < 1.0f)
        return 0.5f * x * x;
    const float y = x - 1.0f;
    return -0.5f * (y * (y - 2.0f) - 1.0f);
}

void MakeOrtho2D(float left, float right, float bottom, float top, float nearPlane, float farPlane,
                 Ogre::Matrix4& matrix)
{
    matrix = Ogre::Matrix4::ZERO;
    matrix[0][0] = 2.0f / (right - left);
    matrix[1][1] = 2.0f / (top - bottom);
    matrix[2][2] = -2.0f / (farPlane - nearPlane);
    matrix[3][3] = 1.0f;
    matrix[0][3] = -(right + left) / (right - left);
    matrix[1][3] = -(top + bottom) / (top - bottom);
    matrix[2][3] = -(farPlane + nearPlane) / (farPlane - nearPlane);
}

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
        const Ogre::Real h = -(gridSize - 1) / 2.0f;
        for (int i = 0; i < gridSize * gridSize; ++i) {
            const int row = i / gridSize;
            const int column = i % gridSize;
            Ogre::Matrix4 translate = Ogre::Matrix4::IDENTITY;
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
            Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false));
            Ogre::Image tile;
            const std::string::size_type dot = fileSuffix.find_last_of('.');
            tile.load(stream, dot == std::string::npos ? "" : fileSuffix.substr(dot + 1));
            if (combined.empty()) {
                tileWidth = tile.getWidth();
                tileHeight = tile.getHeight();
                combined.assign(size_t(tileWidth) * tileHeight * gridSize * gridSize * 3, 0);
            }
            if (tile.getWidth() == tileWidth && tile.getHeight() == tileHeight) {
                const size_t rowPitch = size_t(tileWidth) * gridSize;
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
            whole.loadDynamicImage(combined.data(), tileWidth * gridSize, tileHeight * gridSize, Ogre::PF_BYTE_RGB);
            whole.save(filePrefix + fileSuffix);
        }
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Screenshot '%s%s' failed: %s", filePrefix.c_str(), fileSuffix.c_str(), e.getDescription().c_str());
    }
}

// ---- Picking ----

namespace {
struct st_VertexSource {
    const Ogre::VertexData* data = nullptr;
    size_t offset = 0;  // start of its vertices in the output array
    bool copied = false;
};

// Reads the first element of the given semantic of every vertex as floats.
void ReadVertexElement(const Ogre::VertexData* data, Ogre::VertexElementSemantic semantic, size_t components,
                       std::vector<float>& out)
{
    out.assign(data->vertexCount * components, 0.0f);
    const Ogre::VertexElement* element = data->vertexDeclaration->findElementBySemantic(semantic);
    if (!element)
        return;
    if (Ogre::VertexElement::getBaseType(element->getType()) != Ogre::VET_FLOAT1 ||
        Ogre::VertexElement::getTypeCount(element->getType()) < components) {
        LOG_WARNING("Vertex element %i of unsupported type %i is read as zero.", int(semantic), int(element->getType()));
        return;
    }
    Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(element->getSource());
    if (!buffer)
        return;
    const size_t stride = buffer->getVertexSize();
    if (data->vertexStart + data->vertexCount > buffer->getNumVertices()) {
        LOG_WARNING("Vertex data reaches beyond its buffer; read as zero.");
        return;
    }
    Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
    const unsigned char* vertex = static_cast<const unsigned char*>(lock.pData) + data->vertexStart * stride;
    for (size_t j = 0; j < data->vertexCount; ++j, vertex += stride) {
        float* value = nullptr;
        element->baseVertexPointerToElement(const_cast<unsigned char*>(vertex), &value);
        for (size_t k = 0; k < components; ++k)
            out[j * components + k] = value[k];
    }
}

void CollectMesh(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices, Ogre::Vector2** coords,
                 size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                 const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, bool animated)
{
    vertexCount = 0;
    indexCount = 0;
    vertices = nullptr;
    indices = nullptr;
    if (coords)
        *coords = nullptr;
    if (!entity)
        return;
    const Ogre::MeshPtr& mesh = entity->getMesh();
    if (!mesh)
        return;

    const bool useSkinned = animated && entity->hasSkeleton();
    if (useSkinned) {
        // Ask for software skinning and force a fresh blend of the current pose.
        entity->addSoftwareAnimationRequest(false);
        if (entity->getAllAnimationStates())
            entity->getAllAnimationStates()->_notifyDirty();
        entity->_updateAnimation();
    }

    const unsigned short subCount = mesh->getNumSubMeshes();
    std::vector<st_VertexSource> sources(subCount);
    st_VertexSource shared;
    size_t totalIndices = 0;
    for (unsigned short i = 0; i < subCount; ++i) {
        Ogre::SubMesh* subMesh = mesh->getSubMesh(i);
        if (subMesh->useSharedVertices) {
            if (!shared.data) {
                shared.data = useSkinned ? entity->_getSkelAnimVertexData() : mesh->sharedVertexData;
                if (!shared.data)
                    shared.data = mesh->sharedVertexData;
                if (shared.data) {
                    shared.offset = vertexCount;
                    vertexCount += shared.data->vertexCount;
                }
            }
        } else {
            const Ogre::VertexData* data = subMesh->vertexData;
            if (useSkinned && entity->getSubEntity(i)->_getSkelAnimVertexData())
                data = entity->getSubEntity(i)->_getSkelAnimVertexData();
            sources[i].data = data;
            if (data) {
                sources[i].offset = vertexCount;
                vertexCount += data->vertexCount;
            }
        }
        if (subMesh->indexData && subMesh->indexData->indexBuffer)
            totalIndices += subMesh->indexData->indexCount / 3 * 3;
    }

    vertices = new Ogre::Vector3[vertexCount];
    if (coords)
        *coords = new Ogre::Vector2[vertexCount];
    indices = new Ogre::uint32[totalIndices];

    std::vector<float> values;
    auto copyVertices = [&](st_VertexSource& source) {
        if (!source.data || source.copied)
            return;
        source.copied = true;
        ReadVertexElement(source.data, Ogre::VES_POSITION, 3, values);
        for (size_t j = 0; j < source.data->vertexCount; ++j) {
            const Ogre::Vector3 p(values[j * 3], values[j * 3 + 1], values[j * 3 + 2]);
            vertices[source.offset + j] = orientation * (p * scale) + position;
        }
        if (coords) {
            ReadVertexElement(source.data, Ogre::VES_TEXTURE_COORDINATES, 2, values);
            for (size_t j = 0; j < source.data->vertexCount; ++j)
                (*coords)[source.offset + j] = Ogre::Vector2(values[j * 2], values[j * 2 + 1]);
        }
    };

    for (unsigned short i = 0; i < subCount; ++i) {
        Ogre::SubMesh* subMesh = mesh->getSubMesh(i);
        st_VertexSource& source = subMesh->useSharedVertices ? shared : sources[i];
        copyVertices(source);
        if (!source.data)
            continue;

        const Ogre::IndexData* indexData = subMesh->indexData;
        if (!indexData || !indexData->indexBuffer)
            continue;
        Ogre::HardwareIndexBufferSharedPtr buffer = indexData->indexBuffer;
        const size_t count = indexData->indexCount / 3 * 3;
        if (indexData->indexStart + count > buffer->getNumIndexes()) {
            LOG_WARNING("Index data of submesh %i of '%s' reaches beyond its buffer; skipped.", int(i),
                        mesh->getName().c_str());
            continue;
        }
        const bool use32 = buffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
        Ogre::HardwareBufferLockGuard lock(buffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
        const size_t limit = source.data->vertexCount;
        for (size_t k = 0; k < count; ++k) {
            const size_t at = indexData->indexStart + k;
            size_t value = use32 ? static_cast<const Ogre::uint32*>(lock.pData)[at]
                                 : static_cast<const Ogre::uint16*>(lock.pData)[at];
            if (value >= limit)
                value = 0;  // a broken index must not read outside the vertex array
            indices[indexCount++] = static_cast<Ogre::uint32>(value + source.offset);
        }
    }

    if (useSkinned)
        entity->removeSoftwareAnimationRequest(false);
}
}  // namespace

void GetMeshInformation(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices,
                        size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                        const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, bool animated)
{
    CollectMesh(entity, vertexCount, vertices, nullptr, indexCount, indices, position, orientation, scale, animated);
}

void GetMeshInformationWithCoords(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices,
                                  Ogre::Vector2*& coords, size_t& indexCount, Ogre::uint32*& indices,
                                  const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                  const Ogre::Vector3& scale, bool animated)
{
    CollectMesh(entity, vertexCount, vertices, &coords, indexCount, indices, position, orientation, scale, animated);
}

namespace {
st_HitResult HitTestImpl(Ogre::RaySceneQuery* query, Ogre::Vector2* coord, bool animated)
{
    st_HitResult result;
    if (!query)
        return result;
    const Ogre::Ray ray = query->getRay();
    Ogre::RaySceneQueryResult& hits = query->execute();

    Ogre::Real closest = -1.0f;
    for (const Ogre::RaySceneQueryResultEntry& entry : hits) {
        if (closest >= 0.0f && closest < entry.distance)
            break;
        if (!entry.movable || entry.movable->getMovableType() != "Entity")
            continue;
        Ogre::Entity* entity = static_cast<Ogre::Entity*>(entry.movable);
        Ogre::Node* node = entity->getParentNode();
        if (!node)
            continue;

        size_t vertexCount = 0, indexCount = 0;
        Ogre::Vector3* vertices = nullptr;
        Ogre::Vector2* coords = nullptr;
        Ogre::uint32* indices = nullptr;
        if (coord)
            GetMeshInformationWithCoords(entity, vertexCount, vertices, coords, indexCount, indices,
                                         node->_getDerivedPosition(), node->_getDerivedOrientation(),
                                         node->getScale(), animated);
        else
            GetMeshInformation(entity, vertexCount, vertices, indexCount, indices, node->_getDerivedPosition(),
                               node->_getDerivedOrientation(), node->getScale(), animated);

        for (size_t i = 0; i + 2 < indexCount; i += 3) {
            const Ogre::Vector3& k = vertices[indices[i]];
            const Ogre::Vector3& l = vertices[indices[i + 1]];
            const Ogre::Vector3& m = vertices[indices[i + 2]];
            // Both faces count for plain picking; texture picking takes front faces only.
            const std::pair<bool, Ogre::Real> hit = Ogre::Math::intersects(ray, k, l, m, true, coord == nullptr);
            if (!hit.first || (closest >= 0.0f && hit.second >= closest))
                continue;
            closest = hit.second;
            result.entity = entity;
            if (coord) {
                const Ogre::Vector3 p = ray.getPoint(hit.second);
                const Ogre::Real area = (l - k).crossProduct(m - k).length();
                if (area > 0.0f) {
                    const Ogre::Real wK = (l - p).crossProduct(m - p).length() / area;
                    const Ogre::Real wL = (m - k).crossProduct(p - k).length() / area;
                    const Ogre::Vector2& tK = coords[indices[i]];
                    const Ogre::Vector2& tL = coords[indices[i + 1]];
                    const Ogre::Vector2& tM = coords[indices[i + 2]];
                    *coord = tK * wK + tL * wL + tM * (1.0f - wK - wL);
                }
            }
        }
        delete[] vertices;
        delete[] coords;
        delete[] indices;
    }
    if (result.entity) {
        result.position = ray.getPoint(closest);
        result.hit = true;
    }
    return result;
}
}  // namespace

st_HitResult PerTriangleHitTest(Ogre::RaySceneQuery* query, bool animated)
{
    return HitTestImpl(query, nullptr, animated);
}

st_HitResult PerTriangleHitTestWithCoords(Ogre::RaySceneQuery* query, Ogre::Vector2& coord, bool animated)
{
    return HitTestImpl(query, &coord, animated);
}
