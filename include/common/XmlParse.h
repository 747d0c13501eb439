#pragma once
#include <string>
#include <tinyxml.h>

// Every XML text the engine reads goes through these two functions, never straight to TinyXML:
// TinyXML reads past the end of a text that stops inside a multi-byte UTF-8 character, and its
// recursive parser runs out of stack on absurdly deep nesting.

// Deepest element nesting a document may have; deeper ones are refused before TinyXML sees them.
constexpr int kMaxXmlNesting = 256;

// Parses text into document (cleared first). TinyXML gets a copy cut at the first NUL and at an
// incomplete trailing UTF-8 character and padded with terminators. True when the document is well
// formed; otherwise the error stays in the document and is logged with sourceName, row and column
// (a refused document always, a malformed one unless the caller logs it in its own words).
bool ParseXml(TiXmlDocument& document, const std::string& text, const std::string& sourceName,
              TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING, bool logMalformed = true);

// Reads the file and parses it like ParseXml, with line ends normalised as TinyXML's LoadFile does.
// A file that cannot be opened leaves TIXML_ERROR_OPENING_FILE in the document and is not logged:
// whether a missing file is an error is the caller's call.
bool ParseXmlFile(TiXmlDocument& document, const std::string& path, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING);

// How deep TinyXML would nest the elements of text, counted without recursion; the scan stops
// once limit is passed. -1 when the text cannot be judged safely (an entity in the declared
// encoding).
int XmlNestingDepth(const std::string& text, TiXmlEncoding encoding, int limit);

// Whether TinyXML reads the text back as an element name (a letter, '_' or a byte of a multi-byte
// character first; then also digits, '-', '.' and ':'). Ids that name elements of the saved game
// must be such names, or the saved game cannot be read back.
bool IsXmlElementName(const std::string& name);

// Where a node was read, for log lines: "file, row 12" (the document's name is the source name
// ParseXml was given), or "row 12" for a document without a name.
std::string XmlSourceOf(const TiXmlNode* node);
