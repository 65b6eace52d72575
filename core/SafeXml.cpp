#include "core/SafeXml.h"

#include <cmath>
#include <cstring>

namespace qtx
{
namespace
{
/** Reads UTF-8 text in the grammar of isPlainXml. Each step mirrors where JUCE's parser
    would go next, so the depth counted here is the depth the parser would reach; wherever
    the two might part (odd spacing, a stray quote, an unknown entity that makes JUCE jump
    to the next ';'), the text is refused instead. */
class PlainXmlReader
{
public:
    explicit PlainXmlReader (const char* utf8) : p (utf8) {}

    bool read()
    {
        skipSpaces();

        if (startsWith ("<?xml") && ! skipPast (2, "?>"))
            return false;

        while (skipSpaces(), startsWith ("<!--"))
            if (! skipPast (4, "-->"))
                return false;

        bool empty = false;

        if (! readOpeningTag (empty))
            return false;

        return empty || readContent();
    }

private:
    static bool isSpace (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* prefix) const { return std::strncmp (p, prefix, std::strlen (prefix)) == 0; }

    void skipSpaces()
    {
        while (isSpace (*p))
            ++p;
    }

    bool skipNames()
    {
        const auto* start = p;
        while (isNameChar (*p))
            ++p;
        return p != start;
    }

    /** Steps over an opening of the given length, then past the next terminator; false when
        there is none. */
    bool skipPast (size_t openingLength, const char* terminator)
    {
        const auto* found = std::strstr (p + openingLength, terminator);

        if (found == nullptr)
            return false;

        p = found + std::strlen (terminator);
        return true;
    }

    /** The children of the root element, up to its closing tag. */
    bool readContent()
    {
        for (int depth = 1; depth > 0;)
        {
            if (*p == 0)
                return false;

            if (*p == '&')
            {
                if (! readReference())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast (9, "]]>"))
                    return false;
            }
            else if (p[1] == '/')
            {
                // JUCE ends an element at the next '>' without reading the closing tag's name.
                if (! skipPast (2, ">"))
                    return false;
                --depth;
            }
            else
            {
                bool empty = false;

                if (! readOpeningTag (empty))
                    return false;

                if (! empty && ++depth > maxOutsideXmlDepth)
                    return false;
            }
        }

        return true;
    }

    /** A tag such as <a b="1" c='2'> or <a/>, starting at its '<'. */
    bool readOpeningTag (bool& empty)
    {
        if (*p != '<')
            return false;

        ++p;

        if (! skipNames())
            return false;

        for (;;)
        {
            skipSpaces();

            if (*p == '>' || (p[0] == '/' && p[1] == '>'))
            {
                empty = *p == '/';
                p += empty ? 2 : 1;
                return true;
            }

            if (! skipNames())
                return false;

            skipSpaces();

            if (*p != '=')
                return false;

            ++p;
            skipSpaces();

            if (! readQuotedValue())
                return false;
        }
    }

    bool readQuotedValue()
    {
        const char quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        ++p;

        while (*p != quote)
        {
            if (*p == 0)
                return false;

            if (*p != '&')
                ++p;
            else if (! readReference())
                return false;
        }

        ++p;
        return true;
    }

    /** The five named references, or a decimal or hexadecimal one naming a Unicode character. */
    bool readReference()
    {
        for (const auto* named : { "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" })
        {
            if (startsWith (named))
            {
                p += std::strlen (named);
                return true;
            }
        }

        const bool hex = startsWith ("&#x") || startsWith ("&#X");

        if (! hex && ! startsWith ("&#"))
            return false;

        p += hex ? 3 : 2;
        const int base = hex ? 16 : 10;
        const int maxDigits = hex ? 6 : 7;
        long code = 0;
        int digits = 0;

        for (int value; (value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)) >= 0
                        && value < base;
             ++p)
        {
            code = code * base + value;

            if (++digits > maxDigits)
                return false;
        }

        if (*p != ';' || digits == 0 || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;

        ++p;
        return true;
    }

    const char* p;
};

/** Checked as a double: narrowing a double outside the float range is undefined. */
bool isFiniteFloat (double value)
{
    return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max();
}
} // namespace

bool isPlainXml (const juce::String& xmlText)
{
    return PlainXmlReader (xmlText.toRawUTF8()).read();
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);
    constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

    if (bytes != nullptr && numBytes >= 3 && std::memcmp (bytes, byteOrderMark, 3) == 0)
    {
        bytes += 3;
        numBytes -= 3;
    }

    if (bytes == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (bytes, (int) numBytes))
        return {};

    const auto text = juce::String::fromUTF8 (bytes, (int) numBytes);

    if (! isPlainXml (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseOutsideBinaryXml (const void* data, int sizeInBytes)
{
    // copyXmlToBinary writes a magic number, the length of the text and the text.
    constexpr juce::uint32 magic = 0x21324356;
    constexpr int headerBytes = 8;

    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    return parseOutsideXml (juce::addBytesToPointer (data, headerBytes),
                            (size_t) std::min (length, sizeInBytes - headerBytes));
}

juce::ValueTree outsideStateTree (const juce::XmlElement& xml)
{
    auto tree = juce::ValueTree::fromXml (xml);

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);

        if (! child.hasType ("PARAM"))
            tree.removeChild (i, nullptr);
        else if (child.hasProperty ("value") && ! isFiniteFloat (child.getProperty ("value")))
            child.removeProperty ("value", nullptr);
    }

    return tree;
}

} // namespace qtx
