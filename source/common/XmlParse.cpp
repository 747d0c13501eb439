#include "common/XmlParse.h"
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include "common/Logger.h"

namespace {

// Terminators behind the text: a four-byte lead at the very end cannot step past them.
const size_t kPadding = 4;

int Utf8Length(unsigned char byte)
{
    const int length = TiXmlBase::utf8ByteTable[byte];
    return length > 0 ? length : 1;
}

// TinyXML stops at the first NUL anyway; a lead byte whose character the text does not finish
// would make it step over the terminator.
std::string PrepareText(const std::string& text)
{
    std::string prepared = text.substr(0, text.find('\0'));
    bool cut = true;
    while (cut && !prepared.empty()) {
        cut = false;
        const size_t n = prepared.size();
        for (size_t i = n > 3 ? n - 3 : 0; i < n; ++i) {
            if (i + static_cast<size_t>(Utf8Length(static_cast<unsigned char>(prepared[i]))) > n) {
                prepared.resize(i);
                cut = true;
                break;
            }
        }
    }
    return prepared;
}

// Walks the text the way TinyXML's parser does, without recursion, to learn how deep it would
// nest. It follows TinyXML only as far as TinyXML would parse without an error: past an error
// TinyXML goes no deeper, so what the scan counts there can only refuse a broken document.
class NestingScanner {
public:
    NestingScanner(const std::string& text, TiXmlEncoding encoding, int limit)
        : m_Text(text), m_Size(text.size()), m_Mode(encoding), m_Limit(limit)
    {
    }

    int Run()
    {
        size_t i = 0;
        if (m_Mode == TIXML_ENCODING_UNKNOWN && StartsWith(0, "\xEF\xBB\xBF", false))
            m_Mode = TIXML_ENCODING_UTF8;
        i = SkipWhiteSpace(i);
        while (i < m_Size && !m_Stop && m_Deepest <= m_Limit) {
            if (m_Depth == 0) {
                if (At(i) != '<')
                    break;  // text at the top ends TinyXML's document
                i = Markup(i, true);
            } else if (At(i) != '<') {
                while (i < m_Size && At(i) != '<')
                    i = Step(i);
            } else if (StartsWith(i, "</", false)) {
                --m_Depth;
                i = SkipPast(i + 2, ">");
            } else {
                i = Markup(i, false);
            }
            i = SkipWhiteSpace(i);
        }
        return m_Unsafe ? -1 : m_Deepest;
    }

private:
    unsigned char At(size_t i) const { return i < m_Size ? static_cast<unsigned char>(m_Text[i]) : 0; }

    static bool IsWhiteSpace(unsigned char c) { return std::isspace(c) || c == '\n' || c == '\r'; }
    static bool IsAlpha(unsigned char c) { return c < 127 ? std::isalpha(c) != 0 : true; }
    static bool IsNameChar(unsigned char c)
    {
        return (c < 127 ? std::isalnum(c) != 0 : true) || c == '_' || c == '-' || c == '.' || c == ':';
    }

    bool StartsWith(size_t i, const char* literal, bool ignoreCase) const
    {
        for (size_t k = 0; literal[k]; ++k) {
            const unsigned char c = At(i + k);
            const unsigned char l = static_cast<unsigned char>(literal[k]);
            if (c == 0)
                return false;
            if (ignoreCase ? std::tolower(c) != std::tolower(l) : c != l)
                return false;
        }
        return true;
    }

    size_t SkipWhiteSpace(size_t i) const
    {
        while (i < m_Size) {
            if (m_Mode == TIXML_ENCODING_UTF8 && At(i) == 0xEF &&
                ((At(i + 1) == 0xBB && At(i + 2) == 0xBF) || (At(i + 1) == 0xBF && (At(i + 2) == 0xBE || At(i + 2) == 0xBF)))) {
                i += 3;
            } else if (IsWhiteSpace(At(i))) {
                ++i;
            } else {
                break;
            }
        }
        return i;
    }

    // One character of text or of a quoted value: in UTF-8 TinyXML takes a lead byte together with
    // the bytes it announces, whatever they are.
    size_t Step(size_t i) const
    {
        const size_t next = i + (m_Mode == TIXML_ENCODING_UTF8 ? Utf8Length(At(i)) : 1);
        return next < m_Size ? next : m_Size;
    }

    // Byte-wise search, as TinyXML reads comments, CDATA and unknown nodes.
    size_t SkipPast(size_t from, const char* terminator)
    {
        const size_t found = from <= m_Size ? m_Text.find(terminator, from) : std::string::npos;
        if (found == std::string::npos) {
            m_Stop = true;
            return m_Size;
        }
        return found + std::strlen(terminator);
    }

    // A quoted value from its opening quote; false when the text ends inside it.
    bool SkipQuoted(size_t& i, std::string* value)
    {
        const unsigned char quote = At(i);
        const size_t start = ++i;
        while (i < m_Size && At(i) != quote)
            i = Step(i);
        if (i >= m_Size)
            return false;
        if (value)
            *value = m_Text.substr(start, i - start);
        ++i;
        return true;
    }

    size_t Markup(size_t i, bool topLevel)
    {
        if (StartsWith(i, "<?xml", true))
            return Declaration(i, topLevel);
        if (StartsWith(i, "<!--", false))
            return SkipPast(i + 4, "-->");
        if (StartsWith(i, "<![CDATA[", false))
            return SkipPast(i + 9, "]]>");
        if (StartsWith(i, "<!", false) || !(IsAlpha(At(i + 1)) || At(i + 1) == '_'))
            return SkipPast(i + 1, ">");
        return Element(i);
    }

    // TinyXML is one level deeper as soon as it starts reading an element.
    size_t Element(size_t i)
    {
        if (m_Depth + 1 > m_Deepest)
            m_Deepest = m_Depth + 1;
        i = SkipWhiteSpace(i + 1);  // in UTF-8 that passes byte-order marks before the name
        while (i < m_Size && IsNameChar(At(i)))
            ++i;
        for (;;) {
            i = SkipWhiteSpace(i);
            const unsigned char c = At(i);
            if (c == 0)
                return Stop();
            if (c == '/') {
                if (At(i + 1) != '>')
                    return Stop();
                return i + 2;
            }
            if (c == '>') {
                ++m_Depth;
                return i + 1;
            }
            if (!Attribute(i, nullptr))
                return Stop();
        }
    }

    // name = value, quoted or not; false where TinyXML gives up on the attribute.
    bool Attribute(size_t& i, std::string* value)
    {
        if (!(IsAlpha(At(i)) || At(i) == '_'))
            return false;
        while (i < m_Size && IsNameChar(At(i)))
            ++i;
        i = SkipWhiteSpace(i);
        if (At(i) != '=')
            return false;
        i = SkipWhiteSpace(i + 1);
        const unsigned char c = At(i);
        if (c == 0)
            return false;
        if (c == '"' || c == '\'')
            return SkipQuoted(i, value) && i < m_Size;
        const size_t start = i;
        while (i < m_Size && !IsWhiteSpace(At(i)) && At(i) != '/' && At(i) != '>') {
            if (At(i) == '"' || At(i) == '\'')
                return false;
            ++i;
        }
        if (value)
            *value = m_Text.substr(start, i - start);
        return true;
    }

    // TinyXML reads only version, encoding and standalone as attributes and steps over the rest.
    size_t Declaration(size_t i, bool topLevel)
    {
        i += 5;
        std::string encoding;
        for (;;) {
            if (i >= m_Size)
                return Stop();
            if (At(i) == '>') {
                ++i;
                break;
            }
            i = SkipWhiteSpace(i);
            const bool isEncoding = StartsWith(i, "encoding", true) && !StartsWith(i, "version", true);
            if (StartsWith(i, "version", true) || isEncoding || StartsWith(i, "standalone", true)) {
                std::string value;
                if (!Attribute(i, &value))
                    return Stop();
                if (isEncoding)
                    encoding = value;
            } else {
                while (i < m_Size && At(i) != '>' && !IsWhiteSpace(At(i)))
                    ++i;
            }
        }
        if (topLevel && m_Mode == TIXML_ENCODING_UNKNOWN) {
            // TinyXML would decode entities here; a name spelled with them is not worth guessing.
            if (encoding.find('&') != std::string::npos) {
                m_Unsafe = true;
                return Stop();
            }
            std::string lower = encoding;
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const bool utf8 = lower.empty() || lower.compare(0, 5, "utf-8") == 0 || lower.compare(0, 4, "utf8") == 0;
            m_Mode = utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY;
        }
        return i;
    }

    size_t Stop()
    {
        m_Stop = true;
        return m_Size;
    }

    const std::string& m_Text;
    const size_t m_Size;
    TiXmlEncoding m_Mode;
    const int m_Limit;
    int m_Depth = 0;
    int m_Deepest = 0;
    bool m_Stop = false;
    bool m_Unsafe = false;
};

void Refuse(TiXmlDocument& document, TiXmlEncoding encoding)
{
    document.Clear();
    document.ClearError();
    document.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, encoding);
}

}  // namespace

int XmlNestingDepth(const std::string& text, TiXmlEncoding encoding, int limit)
{
    const std::string prepared = PrepareText(text);
    return NestingScanner(prepared, encoding, limit).Run();
}

bool ParseXml(TiXmlDocument& document, const std::string& text, const std::string& sourceName, TiXmlEncoding encoding,
              bool logMalformed)
{
    std::string prepared = PrepareText(text);
    document.Clear();
    document.ClearError();
    document.SetValue(sourceName);

    const int depth = NestingScanner(prepared, encoding, kMaxXmlNesting).Run();
    if (depth < 0) {
        Refuse(document, encoding);
        LOG_ERROR("XML '%s' is refused: its declared encoding is spelled with entities.", sourceName.c_str());
        return false;
    }
    if (depth > kMaxXmlNesting) {
        Refuse(document, encoding);
        LOG_ERROR("XML '%s' is refused: its elements nest deeper than %i levels.", sourceName.c_str(), kMaxXmlNesting);
        return false;
    }

    prepared.append(kPadding, '\0');
    document.Parse(prepared.c_str(), nullptr, encoding);
    if (document.Error()) {
        if (logMalformed)
            LOG_ERROR("XML '%s' is malformed: %s (row %i, column %i).", sourceName.c_str(), document.ErrorDesc(),
                      document.ErrorRow(), document.ErrorCol());
        return false;
    }
    return true;
}

bool ParseXmlFile(TiXmlDocument& document, const std::string& path, TiXmlEncoding encoding)
{
    document.Clear();
    document.ClearError();
    document.SetValue(path);
    std::error_code ec;
    std::ifstream file(path, std::ios::binary);
    if (!file || std::filesystem::is_directory(path, ec)) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    std::string raw;
    try {
        raw.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        file.setstate(std::ios::badbit);
    }
    if (file.bad()) {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    // CR LF and lone CR become LF, as TinyXML's own file loading does.
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            text += raw[i];
        }
    }
    const bool parsed = ParseXml(document, text, path, encoding);
    document.SetValue(path);
    return parsed;
}

bool IsXmlElementName(const std::string& name)
{
    if (name.empty())
        return false;
    // TinyXML takes every byte from 127 on as a letter.
    const auto letter = [](unsigned char c) { return c >= 127 || std::isalpha(c); };
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (!letter(first) && first != '_')
        return false;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!letter(c) && !std::isdigit(c) && c != '_' && c != '-' && c != '.' && c != ':')
            return false;
    }
    return true;
}

std::string XmlSourceOf(const TiXmlNode* node)
{
    if (!node)
        return "";
    const std::string row = "row " + std::to_string(node->Row());
    const TiXmlDocument* document = node->GetDocument();
    const std::string file = document ? document->ValueStr() : std::string();
    return file.empty() ? row : file + ", " + row;
}
