#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>
#include <tinyxml.h>
#include "support/CapturingLogger.h"
#include "common/XmlParse.h"

namespace fs = std::filesystem;

namespace {

std::string Nested(int depth, const std::string& open, const std::string& close)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// The deepest element of a parsed document, walked without recursion.
int TreeDepth(const TiXmlNode* node)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> stack{{node, 0}};
    while (!stack.empty()) {
        auto [current, depth] = stack.back();
        stack.pop_back();
        for (const TiXmlNode* child = current->FirstChild(); child; child = child->NextSibling()) {
            const int d = child->ToElement() ? depth + 1 : depth;
            deepest = std::max(deepest, d);
            stack.push_back({child, d});
        }
    }
    return deepest;
}

std::string Print(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

TEST(XmlParse, TextEndingInsideACharacterIsNotReadPastItsEnd)
{
    // The bytes behind the terminator of the caller's buffer would close the element if TinyXML
    // stepped over the terminator with the four-byte lead.
    struct Case {
        const char* head;
        const char* behind;
        TiXmlEncoding encoding;
    } cases[] = {
        {"<?xml version='1.0'?><a>text\xF0", "yz</a>", TIXML_ENCODING_UNKNOWN},
        {"<?xml version='1.0'?><a b='\xF0", "yz'/>", TIXML_ENCODING_UNKNOWN},
        {"\xEF\xBB\xBF<a>\xE2\x82", "</a>", TIXML_ENCODING_UNKNOWN},
        {"<a>\xF0\x9F\x98", "</a>", TIXML_ENCODING_UTF8},
    };
    for (const Case& c : cases) {
        std::string text = std::string(c.head) + '\0' + c.behind;
        text.resize(std::strlen(c.head));  // the old bytes stay behind the terminator
        TiXmlDocument document;
        EXPECT_FALSE(ParseXml(document, text, "cut.xml", c.encoding)) << c.head;
        EXPECT_TRUE(document.Error()) << c.head;
    }

    // What comes before the incomplete character is read as usual.
    TiXmlDocument document;
    EXPECT_TRUE(ParseXml(document, "<a>\xE2\x82\xAC</a>\xE2\x82", "tail.xml"));
    EXPECT_STREQ(document.RootElement()->GetText(), "\xE2\x82\xAC");
}

TEST(XmlParse, ValidDocumentsReadAsTinyXmlReadsThem)
{
    const char* documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <fpscap>60</fpscap>\n  <language>de</language>\n</config>\n",
        "<scxml initialstate=\"a\"><state id=\"a\"><transition event=\"go\" target=\"b\"/></state><final id=\"b\"/></scxml>",
        "<a x=\"1 &lt; 2 /&gt;\" y='\"'><!-- </a> --><![CDATA[</a><b>]]>t\xC3\xA4xt<b/><c></c ></a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE4<b/></a>",
        "<!DOCTYPE a><a><?pi data?><b z=x>text</b></a>",
    };
    for (const char* text : documents) {
        TiXmlDocument expected;
        expected.Parse(text);
        ASSERT_FALSE(expected.Error()) << text;
        TiXmlDocument document;
        EXPECT_TRUE(ParseXml(document, text, "valid.xml")) << text;
        EXPECT_EQ(Print(document), Print(expected)) << text;
    }
}

TEST(XmlParse, NestingIsCountedAsTinyXmlNests)
{
    // Markup that only looks like opening or closing elements must not fool the count.
    const char* documents[] = {
        "<a><b><c/></b><b x=\"/>\"><c></c></b></a>",
        "<a><!-- </a></a> --><b><![CDATA[</b></b>]]><c>x</c></b></a>",
        "<a><b y='</b>'><c z=\"'\"><d/></c></b></a>",
        "<a><!DOCTYPE x </a><b><?x </b> ?><c/></b></a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b>\xC3\xA4</b><b>\xE2\x82\xAC<c/></b></a>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><b>\xE4</b><b>\xE4<c><d/></c></b></a>",
        "<a>1<b>2<c>3<d>4</d></c></b></a>",
    };
    for (const char* text : documents) {
        TiXmlDocument document;
        document.Parse(text);
        ASSERT_FALSE(document.Error()) << text;
        EXPECT_EQ(XmlNestingDepth(text, TIXML_ENCODING_UNKNOWN, kMaxXmlNesting), TreeDepth(&document)) << text;
    }
}

TEST(XmlParse, DocumentsNestedPastTheLimitAreRefusedAndLogged)
{
    cl_CapturingLogger log;
    const int tooDeep = kMaxXmlNesting + 1;
    struct Case {
        std::string text;
        TiXmlEncoding encoding;
    } cases[] = {
        {Nested(100000, "<a>", "</a>"), TIXML_ENCODING_UNKNOWN},
        {Nested(tooDeep, "<a>", "</a>"), TIXML_ENCODING_UTF8},
        // Closing-looking text inside quotes, comments and CDATA hides nothing.
        {Nested(tooDeep, "<a v=\"/></a>\"><!-- </a> --><![CDATA[</a>]]>", "</a>"), TIXML_ENCODING_UNKNOWN},
        // In UTF-8 a lead byte swallows what follows it, so this "</a>" is text to TinyXML.
        {"<?xml version='1.0'?>" + Nested(tooDeep, "<a>\xE2</a>", "</a>"), TIXML_ENCODING_UNKNOWN},
        {Nested(tooDeep, "<a>\xE2</", "</a>"), TIXML_ENCODING_UTF8},
        // TinyXML passes byte-order marks and white space between "<" and the name.
        {Nested(tooDeep, "<\xEF\xBF\xBE\fa>", "</a>"), TIXML_ENCODING_UTF8},
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        EXPECT_FALSE(ParseXml(document, c.text, "deep.xml", c.encoding));
        EXPECT_TRUE(document.Error());
        EXPECT_EQ(document.RootElement(), nullptr);
    }
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "XML 'deep.xml' is refused: its elements nest deeper than"), 6);

    // Whether TinyXML reads UTF-8 would depend on an entity in the declared encoding.
    TiXmlDocument spelled;
    EXPECT_FALSE(ParseXml(spelled, "<?xml version='1.0' encoding='&#85;TF-8'?><a/>", "entity.xml"));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "XML 'entity.xml' is refused: its declared encoding is spelled with entities"), 1);

    // At the limit the document still reads; wide documents are not deep.
    TiXmlDocument limit;
    EXPECT_TRUE(ParseXml(limit, Nested(kMaxXmlNesting, "<a>", "</a>"), "limit.xml"));
    std::string wide = "<a>";
    for (int i = 0; i < 20000; ++i)
        wide += "<b x=\"1\"/><c>t</c>";
    wide += "</a>";
    TiXmlDocument broad;
    EXPECT_TRUE(ParseXml(broad, wide, "wide.xml"));
}

TEST(XmlParse, MalformedTextIsLoggedWithSourceRowAndColumn)
{
    cl_CapturingLogger log;
    TiXmlDocument document;
    EXPECT_FALSE(ParseXml(document, "<a>\n  <b>\n</a>", "broken.xml"));
    EXPECT_TRUE(document.Error());
    ASSERT_EQ(log.Count(LOGTYPE_ERROR, "XML 'broken.xml' is malformed:"), 1);
    EXPECT_NE(log.Messages()[0].second.find(string_format("(row %i, column %i)", document.ErrorRow(), document.ErrorCol())),
              std::string::npos);
    EXPECT_GT(document.ErrorRow(), 1);

    // A document parsed after a failure starts clean.
    EXPECT_TRUE(ParseXml(document, "<a/>", "fine.xml"));
    EXPECT_FALSE(document.Error());
}

TEST(XmlParse, FilesReadWithLineEndsNormalised)
{
    cl_CapturingLogger log;
    const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    const fs::path dir = fs::temp_directory_path() / ("ruvo_xmlparse_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "crlf.xml", std::ios::binary) << "<a>\r\none\rtwo\r\n</a>";

    TiXmlDocument document;
    ASSERT_TRUE(ParseXmlFile(document, (dir / "crlf.xml").string()));
    EXPECT_STREQ(document.RootElement()->GetText(), "\none\ntwo\n");

    TiXmlDocument missing;
    EXPECT_FALSE(ParseXmlFile(missing, (dir / "missing.xml").string()));
    EXPECT_EQ(missing.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    EXPECT_TRUE(log.Messages().empty());  // a missing file is the caller's to report
    fs::remove_all(dir);
    TiXmlBase::SetCondenseWhiteSpace(condensed);
}

}  // namespace
