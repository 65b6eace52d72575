#include "core/SafeXml.h"

namespace qtx
{

bool hasInnerProcessingInstruction (const juce::String& xmlText)
{
    const auto text = xmlText.trimStart();
    const int start = text.startsWith ("<?xml") ? text.indexOf ("?>") : 0;
    return start < 0 || text.indexOf (start, "<?") >= 0;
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

    if (hasInnerProcessingInstruction (text))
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

} // namespace qtx
