/*
 * Checks the free helpers for strings, numbers, files, XML documents and triangles, mostly by
 * calling one function with literal input and comparing the exact result. Odd input is part of the
 * contract here: empty and null text, numbers out of range, missing files. The file and XML cases
 * work on real directories below the system's temp path, with the process id in the name so that
 * two runs at once stay apart, and delete them afterwards. The two cases on random helpers repeat
 * their draws and check the set of possible results instead of one value.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>
#include <tinyxml.h>
#include "support/CapturingLogger.h"
#include "common/CommonIncludes.h"
#include "common/cl_Triangle.h"

namespace fs = std::filesystem;

namespace {

TEST(StringHelpers, Replace)
{
    std::string path = "a\\b\\c\\d";
    // The text is edited in place and the return value counts the replacements, so the three
    // separators give 3.
    EXPECT_EQ(string_replace(path, "\\", "/"), 3);
    EXPECT_EQ(path, "a/b/c/d");
    std::string grow = "aaa";
    EXPECT_EQ(string_replace(grow, "a", "aa"), 3);  // searches on behind each replacement
    EXPECT_EQ(grow, "aaaaaa");
    std::string same = "abc";
    // An empty search string would match at every position; it counts as no match and leaves the
    // text alone.
    EXPECT_EQ(string_replace(same, "", "x"), 0);
    EXPECT_EQ(same, "abc");
}

TEST(StringHelpers, Split)
{
    std::string rest;
    EXPECT_EQ(string_split("a;b;c", ";", rest), "a");
    EXPECT_EQ(rest, "b;c");
    // With no separator the returned part is empty and the whole text lands in rest, so a loop
    // over pieces has to take its last piece from rest.
    EXPECT_EQ(string_split("abc", ";", rest), "");
    EXPECT_EQ(rest, "abc");
    std::string text = "one two";
    // This works only if the first part is taken before rest is written.
    EXPECT_EQ(string_split(text, " ", text), "one");  // rest aliases the text
    EXPECT_EQ(text, "two");
}

TEST(StringHelpers, XmlEncodeDecode)
{
    EXPECT_EQ(string_xml_encode("a&b<c"), "a&amp;b&lt;c");
    // Holds all five characters that XML escapes plus a ready-made entity. The round trip succeeds
    // only if the ampersand of that entity is escaped too, as &amp;amp;.
    const std::string all = "<tag attr=\"x\" other='y'>&amp;</tag>";
    EXPECT_EQ(string_xml_decode(string_xml_encode(all)), all);
    EXPECT_EQ(string_xml_encode("\"'>"), "&quot;&apos;&gt;");
    // An escaped escape decodes one level only.
    EXPECT_EQ(string_xml_decode("&amp;lt;"), "&lt;");
    // Unknown entities and a lone ampersand pass through unchanged instead of being dropped.
    EXPECT_EQ(string_xml_decode("&bogus; &"), "&bogus; &");
}

TEST(StringHelpers, MultiReplaceDoesNotRescanReplacementStart)
{
    // Each row is a search text and its replacement, and the earlier row wins: were "a" tried
    // before "ab", "abab" would become "XbXb". Looking again at the replaced text would give "XX".
    const std::string table[2][2] = {{"ab", "a"}, {"a", "X"}};
    // At 0 "ab" -> "a"; that "a" is not looked at again.
    EXPECT_EQ(string_multi_replace("abab", table, 2), "aa");
    EXPECT_EQ(string_multi_replace("", table, 2), "");
}

TEST(StringHelpers, StringHash)
{
    EXPECT_EQ(StringHash(""), 0);
    EXPECT_EQ(StringHash("a"), 97);
    // Each step multiplies the hash so far by 31 and adds the next character: 97 * 31 + 98 = 3105.
    EXPECT_EQ(StringHash("ab"), 97 * 31 + 98);
    // The byte enters the sum as a signed char: 200 - 256 = -56.
    EXPECT_EQ(StringHash(std::string(1, char(200))), -56);
    // Java's String.hashCode for ASCII text gives the same numbers, wrapping included.
    EXPECT_EQ(StringHash("hello"), 99162322);
    EXPECT_EQ(StringHash("The quick brown fox jumps over the lazy dog"), -609428141);
}

TEST(StringHelpers, FormatCutsAt1023)
{
    // Overlong output is cut and still returned: of 2000 characters the first 1023 remain.
    EXPECT_EQ(string_format("%s", std::string(2000, 'y').c_str()), std::string(1023, 'y'));
}

TEST(NumberHelpers, EaseInEaseOut)
{
    EXPECT_FLOAT_EQ(EaseInEaseOut(0.0f), 0.0f);
    // The first half follows 2 * t * t, here 2 * 0.0625 = 0.125. The second half mirrors it: at
    // 0.75 it is 1 - 0.125 = 0.875.
    EXPECT_FLOAT_EQ(EaseInEaseOut(0.25f), 0.125f);
    EXPECT_FLOAT_EQ(EaseInEaseOut(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(EaseInEaseOut(0.75f), 0.875f);
    EXPECT_FLOAT_EQ(EaseInEaseOut(1.0f), 1.0f);
}

// Numbers from data: only finite reals, and whole numbers only within the int range.
TEST(NumberHelpers, FiniteNumbersFromText)
{
    // The two flags say whether the float and the int reader accept the text. 2147483647 has no
    // exact float and rounds to 2147483648, yet the int result must be exact, so it cannot come by
    // way of a float. Fractions are cut towards zero before the range check, which lets
    // -2147483648.9 in as the smallest int. 1e39 is finite as a double but beyond the largest
    // float, about 3.4e38.
    const struct {
        const char* text;
        bool real;
        float realValue;
        bool whole;
        int wholeValue;
    } cases[] = {
        {"12.75", true, 12.75f, true, 12},       {"-7.9", true, -7.9f, true, -7},
        {"3 apples", true, 3.0f, true, 3},       {"2147483647", true, 2147483648.0f, true, 2147483647},
        {"-2147483648.9", true, -2147483648.0f, true, -2147483647 - 1},
        {"2147483648", true, 2147483648.0f, false, 0},
        {"1e10", true, 1e10f, false, 0},         {"-1e10", true, -1e10f, false, 0},
        {"1e39", false, 0.0f, false, 0},         {"nan", false, 0.0f, false, 0},
        {"inf", false, 0.0f, false, 0},          {"-infinity", false, 0.0f, false, 0},
        {"", false, 0.0f, false, 0},             {"big", false, 0.0f, false, 0},
        {nullptr, false, 0.0f, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // The -5 is a marker: a reader that fails must leave its output as it was.
        float real = -5.0f;
        EXPECT_EQ(ParseFiniteFloat(c.text, real), c.real);
        EXPECT_FLOAT_EQ(real, c.real ? c.realValue : -5.0f);
        int whole = -5;
        EXPECT_EQ(ParseFiniteInt(c.text, whole), c.whole);
        EXPECT_EQ(whole, c.whole ? c.wholeValue : -5);
    }
}

// Attribute readers with a fallback: what an author wrote, or the fallback with a warning
// when the attribute is there but unusable.
TEST(NumberHelpers, AttributesWithFallback)
{
    // The warnings are summed over both readers. "inf" is unusable for either and gives 2, while
    // 1e12 is a good float but too large for an int and gives 1. A missing attribute is silent.
    struct Case {
        const char* text;  // nullptr: no attribute
        float real;
        int whole;
        int warnings;
    };
    const Case cases[] = {
        {nullptr, 7.5f, 7, 0},   {"2.25", 2.25f, 2, 0}, {"-3", -3.0f, -3, 0},
        {"inf", 7.5f, 7, 2},     {"nan", 7.5f, 7, 2},   {"1e12", 1e12f, 7, 1},
        {"abc", 7.5f, 7, 2},     {"", 7.5f, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        TiXmlElement element("picture");
        // Setting no attribute at all differs from setting an empty one, which counts as present
        // but unusable.
        if (c.text)
            element.SetAttribute("size", c.text);
        // Made anew for each case, so the count covers just the two reads below.
        cl_CapturingLogger log;
        EXPECT_FLOAT_EQ(FiniteAttributeOr(&element, "size", 7.5f), c.real);
        EXPECT_EQ(IntAttributeOr(&element, "size", 7), c.whole);
        EXPECT_EQ(log.Count(LOGTYPE_WARNING), c.warnings);
    }
    // A null element is treated like a missing attribute.
    EXPECT_FLOAT_EQ(FiniteAttributeOr(nullptr, "size", 1.5f), 1.5f);
    EXPECT_EQ(IntAttributeOr(nullptr, "size", 3), 3);
}

TEST(NumberHelpers, GaussianRandomTakesFewValues)
{
    std::set<float> seen;
    int zeros = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = getGaussianRandom(1.0f, 3.0f);
        seen.insert(v);
        zeros += (v == 0.0f);
    }
    for (float v : seen) {
        // With these arguments the results come in steps of a third from 0 to 1, and negative
        // values do not occur.
        const bool allowed = v == 0.0f || std::fabs(v - 1 / 3.0f) < 1e-6f || std::fabs(v - 2 / 3.0f) < 1e-6f ||
                             v == 1.0f;
        EXPECT_TRUE(allowed) << v;
    }
    // |N(0,1)| < 1 about 68 % of the time.
    EXPECT_GT(zeros, 3000);
    // The expected count is about 3410 of 5000 with a standard deviation near 33, so both limits
    // lie more than ten deviations away and a chance failure is practically ruled out.
    EXPECT_LT(zeros, 3800);
}

TEST(NumberHelpers, MakeOrtho2DMatchesGlOrtho)
{
    Ogre::Matrix4 m;
    // The order is left, right, bottom, top, near, far. The view looks along -z, so the near plane
    // 1 lies at z = -1 and maps to -1, and the far plane 11 lies at z = -11 and maps to 1.
    MakeOrtho2D(-2, 6, -1, 3, 1, 11, m);
    const Ogre::Vector3 lowCorner = m * Ogre::Vector3(-2, -1, -1);
    const Ogre::Vector3 highCorner = m * Ogre::Vector3(6, 3, -11);
    EXPECT_TRUE(lowCorner.positionEquals(Ogre::Vector3(-1, -1, -1), 1e-5f));
    EXPECT_TRUE(highCorner.positionEquals(Ogre::Vector3(1, 1, 1), 1e-5f));
    // A last row of 0, 0, 0, 1 keeps w at 1, so there is no perspective division.
    EXPECT_FLOAT_EQ(m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(m[3][0], 0.0f);
}

// Gives each case a path of its own. SetUp only names it and clears what an aborted run may have
// left; the directory does not exist until the case creates it.
class FileHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = fs::temp_directory_path() / ("ruvo_files_" + std::to_string(::getpid()));
        fs::remove_all(base);
    }
    void TearDown() override { fs::remove_all(base); }
    fs::path base;
};

TEST_F(FileHelpers, EnsureDirectoryAndListing)
{
    // Not even base exists yet, so the whole chain of parents has to be created.
    EXPECT_TRUE(EnsureDirectoryExists((base / "a" / "b").string()));
    EXPECT_TRUE(EnsureDirectoryExists((base / "a" / "b").string()));  // already there
    fs::create_directories(base / "a" / "x.rvz");                       // a directory with the extension
    std::ofstream(base / "a" / "b" / "one.rvz") << "1";
    std::ofstream(base / "top.rvz") << "2";
    std::ofstream(base / "skip.zip") << "3";

    // The entry put in beforehand shows that GetFilenames appends to the vector and does not clear
    // it.
    std::vector<std::string> files{"kept"};
    GetFilenames(files, base.string(), ".rvz");
    // Directories are read in no fixed order, so the paths are made relative to base and sorted
    // before they are compared.
    std::vector<std::string> names;
    for (size_t i = 1; i < files.size(); ++i)
        names.push_back(fs::path(files[i]).lexically_relative(base).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(files[0], "kept");
    EXPECT_EQ(names, (std::vector<std::string>{"a/b/one.rvz", "a/x.rvz", "top.rvz"}));

    // A link back up the tree is listed once, not followed forever.
    fs::create_directory_symlink(base, base / "a" / "loop.rvz");
    files.clear();
    GetFilenames(files, base.string(), ".rvz");
    // The three entries from before plus the link itself.
    EXPECT_EQ(files.size(), 4u);

    files.clear();
    GetFilenames(files, (base / "missing").string(), ".rvz");
    EXPECT_TRUE(files.empty());

    // A file in the way: reported, not thrown.
    EXPECT_FALSE(EnsureDirectoryExists((base / "top.rvz" / "sub").string()));
    EXPECT_FALSE(EnsureDirectoryExists(""));
}

TEST(XmlHelpers, LoadXmlDocFromResourceGroup)
{
    const fs::path dir = fs::temp_directory_path() / ("ruvo_xml_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "good.xml") << "<root><a>1</a></root>";
    // The closing root tag on the second row meets the still open a element, which fixes the error
    // row at 2.
    std::ofstream(dir / "bad.xml") << "<root>\n  <a>1</root>";
    {
        // The enclosing block ends the root's life, and with it the resource group, before the
        // directory is deleted.
        Ogre::Root root("", "", "");
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("GAMEDATA");
        groups.addResourceLocation(dir.string(), "FileSystem", "GAMEDATA");
        groups.initialiseResourceGroup("GAMEDATA");

        TiXmlDocument good;
        EXPECT_TRUE(LoadXmlDoc(good, "good.xml"));
        // Stops the case here on a parse error, since the next line follows pointers into the
        // parsed tree.
        ASSERT_FALSE(good.Error());
        EXPECT_STREQ(good.RootElement()->FirstChildElement("a")->GetText(), "1");

        cl_CapturingLogger log;
        TiXmlDocument bad;
        EXPECT_FALSE(LoadXmlDoc(bad, "bad.xml"));
        EXPECT_TRUE(bad.Error());  // parse errors stay in the document
        EXPECT_EQ(bad.ErrorRow(), 2);
        // Text and column come from the document itself, so the case does not depend on the
        // parser's wording. The count of 1 also rules out a second report.
        EXPECT_EQ(log.Count(LOGTYPE_ERROR, string_format("XML 'bad.xml' is malformed: %s (row 2, column %i)",
                                                         bad.ErrorDesc(), bad.ErrorCol())),
                  1);

        TiXmlDocument missing;
        EXPECT_FALSE(LoadXmlDoc(missing, "missing.xml"));
        EXPECT_EQ(missing.RootElement(), nullptr);
    }
    fs::remove_all(dir);
}

TEST(TriangleHelper, SurfaceNormalsAndRandomPoints)
{
    Triangle t;
    t.K = Ogre::Vector3(0, 0, 0);
    t.L = Ogre::Vector3(3, 0, 0);
    t.M = Ogre::Vector3(0, 4, 0);
    // Each corner gets a different normal, so that a position paired with the wrong corner's
    // normal shows up below.
    t.nK = Ogre::Vector3::UNIT_X;
    t.nL = Ogre::Vector3::UNIT_Y;
    t.nM = Ogre::Vector3::UNIT_Z;
    t.calculateSquareSurface();
    EXPECT_NEAR(t.squareSurface, 36.0f, 1e-3f);  // area 6, squared
    t.calculateSurfaceNormal();
    EXPECT_TRUE(t.surfaceNormal.positionEquals(Ogre::Vector3::UNIT_Z));
    t.calculateEdgeNormals();
    EXPECT_EQ(t.eKL, Ogre::Vector3::ZERO);  // K is the origin: the cross product stays zero
    // The edge normal comes from the two corner positions: (3,0,0) x (0,4,0) = (0,0,12), which
    // normalises to +z.
    EXPECT_TRUE(t.eLM.positionEquals(Ogre::Vector3::UNIT_Z));

    for (int i = 0; i < 200; ++i) {
        const Ogre::Vector3 p = t.getRandomTrianglePosition();
        EXPECT_GE(p.x, -1e-5f);
        EXPECT_GE(p.y, -1e-5f);
        // The side from L to M is the line x / 3 + y / 4 = 1; smaller sums lie on the side of K.
        EXPECT_LE(p.x / 3 + p.y / 4, 1.0f + 1e-5f);
        EXPECT_NEAR(p.z, 0.0f, 1e-6f);

        const PositionAndNormal corner = t.getRandomVertexAndNormal();
        // Corners are handed out as stored, so exact comparison is right here, unlike for the
        // interpolated points.
        const bool isCorner = (corner.first == t.K && corner.second == t.nK) ||
                              (corner.first == t.L && corner.second == t.nL) ||
                              (corner.first == t.M && corner.second == t.nM);
        EXPECT_TRUE(isCorner);

        const PositionAndNormal edge = t.getRandomEdgePositionAndNormal();
        const Ogre::Vector3& q = edge.first;
        // The three terms stand for the sides KL (y = 0), KM (x = 0) and LM.
        const bool onEdge = std::fabs(q.y) < 1e-5f || std::fabs(q.x) < 1e-5f || std::fabs(q.x / 3 + q.y / 4 - 1) < 1e-5f;
        EXPECT_TRUE(onEdge) << q;
    }
}

}  // namespace
