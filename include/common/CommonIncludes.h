#pragma once
#include <string>
#include <utility>
#include <vector>
#include <OgrePrerequisites.h>
#include <OgreVector.h>
#include <OgreMatrix4.h>

class TiXmlDocument;

// ---- Text ----

// printf-style formatting, cut at 1023 characters.
std::string string_format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Replaces every occurrence of pattern in text (searching on behind each replacement); returns the count.
int string_replace(std::string& text, const std::string& pattern, const std::string& replacement);

// The text before the first separator; rest gets the text after it. Without the separator: ""
// and rest = the whole text. rest may be the same string as text.
std::string string_split(const std::string& text, const std::string& separator, std::string& rest);

// Walks the text once; at each position the first table entry whose pattern starts there is replaced.
std::string string_multi_replace(const std::string& text, const std::string table[][2], int count);

std::string string_xml_encode(const std::string& text);
std::string string_xml_decode(const std::string& text);

// 32-bit hash: h = h * 31 + byte, bytes taken as signed values.
int StringHash(const std::string& text);

// ---- XML and files ----

// Parses the resource of that name (group "GAMEDATA", other groups searched too) into document.
// A missing resource or malformed XML is logged (with row and column) and returns false; the
// parse error stays in the document.
bool LoadXmlDoc(TiXmlDocument& document, const std::string& resourceName);

// Appends the paths of all entries below directory (recursively) whose extension, dot included,
// equals extension. A missing directory appends nothing.
void GetFilenames(std::vector<std::string>& files, const std::string& directory, const std::string& extension);

// Creates the directory and its missing parents; false (and a log line) when that fails.
bool EnsureDirectoryExists(const std::string& path);

// ---- Numbers and matrices ----

// A whole multiple of high / cutoff between 0 and high, distributed like |N(0,1)| cut at cutoff.
float getGaussianRandom(float high, float cutoff);
float EaseInEaseOut(float t);
// glOrtho's projection matrix.
void MakeOrtho2D(float left, float right, float bottom, float top, float nearPlane, float farPlane,
                 Ogre::Matrix4& matrix);
// Renders the view as n x n tiles of a larger picture; with stitch the tiles become one image.
void SaveGridScreenshots(Ogre::RenderWindow* window, Ogre::Camera* camera, int gridSize,
                         const std::string& filePrefix, const std::string& fileSuffix, bool stitch);

// ---- Picking ----

struct st_HitResult {
    Ogre::Entity* entity = nullptr;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    bool hit = false;
};

// Copies the entity's (optionally software-skinned) vertex positions, transformed by position,
// orientation and scale, and its triangle indices. The caller delete[]s both arrays.
void GetMeshInformation(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices,
                        size_t& indexCount, Ogre::uint32*& indices, const Ogre::Vector3& position,
                        const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, bool animated);
// As above, with the first texture coordinate of every vertex (caller delete[]s it too).
void GetMeshInformationWithCoords(Ogre::Entity* entity, size_t& vertexCount, Ogre::Vector3*& vertices,
                                  Ogre::Vector2*& coords, size_t& indexCount, Ogre::uint32*& indices,
                                  const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                  const Ogre::Vector3& scale, bool animated);

// Nearest exact triangle hit of the query's ray among the entities it reports (sorted by
// distance); both faces count.
st_HitResult PerTriangleHitTest(Ogre::RaySceneQuery* query, bool animated);
// Front faces only; coord gets the interpolated texture coordinate of the nearest hit.
st_HitResult PerTriangleHitTestWithCoords(Ogre::RaySceneQuery* query, Ogre::Vector2& coord, bool animated);
