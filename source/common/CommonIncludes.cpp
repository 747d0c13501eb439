/*
 * Gathers helpers for text, XML loading, directories, easing and number parsing. The XML escape
 * functions share one table-driven replacer, and the attribute readers build on the finite-number
 * parsers. Those parsers report failure through their return value and leave the output untouched,
 * so a caller can preset a fallback. File and XML failures are reported by return value too, with
 * a log entry where a resource or directory cannot be provided.
 */
#include "common/CommonIncludes.h"
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>
#include <OgreMath.h>
#include <OgreMatrix4.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include <OgreResourceGroupManager.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/XmlParse.h"

// ---- Text ----

std::string string_format(const char* format, ...)
{
    std::array<char, 1024> buffer;
    va_list args;
    va_start(args, format);
    // vsnprintf ends the text inside the buffer, so output beyond 1023 characters is cut off; a
    // negative result means a formatting error and gives an empty string.
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer.data());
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
        // Searching on behind the inserted text keeps a replacement that contains the pattern from
        // being matched again: "a" to "aa" ends after one step.
        pos = text.find(pattern, pos + replacement.size());
    }
    return count;
}

// Cuts at the first separator: "a=b=c" with "=" returns "a" and leaves "b=c" in rest. Without a
// separator, or with an empty one, the result is empty and rest holds the whole text, so a loop
// finds the last piece there.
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
        // Rows are tried from the top and the first match wins, so the table order decides between
        // patterns that start alike.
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
// The replacer steps over the first character of an inserted text. That is the ampersand here, and
// no later character of an entity matches a row, so nothing is escaped twice.
const std::string kXmlEncode[5][2] = {
    {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"},
};
// Decoding is a single pass: "&amp;lt;" becomes "&lt;" and stays so, because the scan has already
// passed the new ampersand.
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

// Multiplies by 31 and adds the next byte: "ab" gives 97 * 31 + 98 = 3105. The cast to signed char
// makes bytes above 127 count as negative on every platform, so the hash does not depend on the
// signedness of char.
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
        // The last argument asks for a null stream instead of an exception, which lets the search
        // go on in the other groups. If no group has the resource, findGroupContainingResource
        // throws and the catch block below reports it.
        stream = groups.openResource(resourceName, "GAMEDATA", nullptr, false);
        if (!stream)
            stream = groups.openResource(resourceName, groups.findGroupContainingResource(resourceName));
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("XML resource '%s' cannot be opened: %s", resourceName.c_str(), e.getDescription().c_str());
        // Cleared so that a caller who reuses the document does not find the previous content
        // after a failure.
        document.Clear();
        return false;
    }
    if (!stream) {
        LOG_ERROR("XML resource '%s' cannot be opened.", resourceName.c_str());
        document.Clear();
        return false;
    }
    // Malformed text is logged with the resource name, row and column.
    return ParseXml(document, stream->getAsString(), resourceName);
}

namespace {
void CollectFilenames(std::vector<std::string>& files, const std::filesystem::path& directory,
                      const std::string& extension, std::set<std::filesystem::path>& visited)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A directory link back up the tree would otherwise recurse forever.
    const fs::path canonical = fs::canonical(directory, ec);
    // The set holds resolved paths, so a directory reached by two routes is listed once. One that
    // cannot be resolved is skipped without stopping the rest of the walk.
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
        // extension() includes the dot and the comparison is case-sensitive: ".xml" finds "a.xml"
        // but not "a.XML".
        if (path.extension().string() == extension)
            files.push_back(path.string());
    }
}
}  // namespace

// Appends to files without clearing it, and adds nothing if the directory does not exist. The
// order is whatever the file system delivers.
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
    // Draws again until s lies strictly between 0 and 1: zero would break the logarithm and the
    // division, and a value above 1 would put a negative number under the root.
    do {
        u = Ogre::Math::RangeRandom(0.0f, 1.0f);
        v = Ogre::Math::RangeRandom(0.0f, 1.0f);
        s = u * u + v * v;
    } while (!(s > 0.0f && s < 1.0f));
    const float g = u * std::sqrt(-2.0f * std::log(s) / s);
    const float m = std::fabs(std::trunc(g));
    // The whole-number magnitude is limited to cutoff and scaled to high, so cutoff must be
    // positive. With high 10 and cutoff 4, a g of 1.7 becomes 1 and yields 2.5.
    return std::min(cutoff, m) * high / cutoff;
}

// Two parabolas that meet at t = 0.5 with value 0.5; 0.25 gives 0.125 and 0.75 gives 0.875. t is
// expected in 0 to 1 and is not clamped: 1.5 would fall back to 0.5.
float EaseInEaseOut(float t)
{
    const float x = 2.0f * t;
    if (x < 1.0f)
        return 0.5f * x * x;
    const float y = x - 1.0f;
    return -0.5f * (y * (y - 2.0f) - 1.0f);
}

// Maps the box to -1..1 on each axis, with the translation in the last column. For left 0 and
// right 800, x = 400 lands on 0. The view looks down negative z: -nearPlane goes to -1 and
// -farPlane to 1. The two bounds of an axis must differ, as their difference is the divisor.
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

bool ParseFiniteFloat(const char* text, float& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    const float parsed = std::strtof(text, &end);
    // end == text means no number was found. Text after a number is accepted, so "1.5m" reads as
    // 1.5, while "inf", "nan" and overflowing values are refused.
    if (end == text || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseFiniteInt(const char* text, int& value)
{
    if (!text)
        return false;
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || !std::isfinite(parsed))
        return false;
    // The cast is defined only if the truncated value fits an int, hence the test one beyond each
    // limit: 2147483647.5 passes and becomes 2147483647, 2147483648 fails. Fractions are dropped
    // towards zero, so "3.9" gives 3.
    if (!(parsed > double(INT_MIN) - 1.0 && parsed < double(INT_MAX) + 1.0))
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ReadFiniteAttribute(const TiXmlElement* element, const char* name, float& value)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    // A missing attribute is normal and stays silent; the warning below is for one that is present
    // but unreadable.
    if (!text)
        return false;
    if (ParseFiniteFloat(text, value))
        return true;
    LOG_WARNING("<%s> attribute '%s' = '%s' is not a finite number; it is ignored.", element->Value(), name, text);
    return false;
}

float FiniteAttributeOr(const TiXmlElement* element, const char* name, float fallback)
{
    float value = fallback;
    return ReadFiniteAttribute(element, name, value) ? value : fallback;
}

int IntAttributeOr(const TiXmlElement* element, const char* name, int fallback)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return fallback;
    int value = fallback;
    if (ParseFiniteInt(text, value))
        return value;
    LOG_WARNING("<%s> attribute '%s' = '%s' is no whole number in range; it is ignored.", element->Value(), name, text);
    return fallback;
}

namespace {

// Exactly count whitespace-separated finite numbers.
bool ParseFiniteNumbers(const char* text, float* numbers, int count)
{
    if (!text)
        return false;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const float parsed = std::strtof(text, &end);
        if (end == text || !std::isfinite(parsed))
            return false;
        numbers[i] = parsed;
        text = end;
    }
    // strtof skips blanks before a number but not after the last one. Anything else left over
    // fails the parse, so "1 2 3 4" is no vector.
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    return *text == '\0';
}

}  // namespace

bool ParseFiniteVector3(const char* text, Ogre::Vector<3, float>& value)
{
    // Parsed into a local array because the helper may have filled part of it before it fails;
    // value changes on success alone.
    float n[3];
    if (!ParseFiniteNumbers(text, n, 3))
        return false;
    value = Ogre::Vector3(n[0], n[1], n[2]);
    return true;
}

bool ParseFiniteQuaternion(const char* text, Ogre::Quaternion& value)
{
    float n[4];
    if (!ParseFiniteNumbers(text, n, 4))
        return false;
    // Ogre's constructor takes w first, so the text order is w x y z and "1 0 0 0" is the
    // identity. The result is not normalised.
    value = Ogre::Quaternion(n[0], n[1], n[2], n[3]);
    return true;
}
