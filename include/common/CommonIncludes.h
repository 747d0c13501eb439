#pragma once
#include <string>
#include <utility>
#include <vector>

class TiXmlDocument;
class TiXmlElement;
namespace Ogre {
class Matrix4;
class Quaternion;
template <int dims, typename T>
class Vector;
}

// Text, XML, file and number helpers. Mesh picking and screenshots live in graphics/.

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

// Reads a finite float from text (null, empty or trailing-garbage-only text, NaN and
// infinities are refused); value is left alone on failure.
bool ParseFiniteFloat(const char* text, float& value);

// Reads a finite real from text as ParseFiniteFloat does and truncates it toward zero; a real
// beyond the int range is refused too (it has no int). value is left alone on failure.
bool ParseFiniteInt(const char* text, int& value);

// The attribute read as ParseFiniteFloat does. An absent attribute gives false quietly; one that
// is there but no finite number gives false and a warning naming element and attribute.
// value is left alone on failure.
bool ReadFiniteAttribute(const TiXmlElement* element, const char* name, float& value);

// The attribute read as ReadFiniteAttribute (and ParseFiniteInt) do, or fallback when the element
// or the attribute is missing or the attribute is no finite number (then with the warning).
float FiniteAttributeOr(const TiXmlElement* element, const char* name, float fallback);
int IntAttributeOr(const TiXmlElement* element, const char* name, int fallback);

// "x y z" and "w x y z" as whitespace-separated finite numbers, nothing else; value is left
// alone on failure.
bool ParseFiniteVector3(const char* text, Ogre::Vector<3, float>& value);
bool ParseFiniteQuaternion(const char* text, Ogre::Quaternion& value);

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
