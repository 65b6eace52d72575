#pragma once

#include <juce_core/juce_core.h>

namespace qtx
{

/** JUCE's XML parser never returns from a processing instruction followed by text inside an
    element ("<a><?p?>x</a>"). The program writes no processing instruction but a leading XML
    declaration, so any other "<?" marks text that is refused before it reaches the parser. */
bool hasInnerProcessingInstruction (const juce::String& xmlText);

/** juce::parseXML for bytes from outside: null when they are not UTF-8 (JUCE's strings and
    parser step over the end of a cut-off multi-byte character), are refused, or are not XML.
    A leading UTF-8 byte order mark is skipped. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t numBytes);

/** The XML of a block written by juce::AudioProcessor::copyXmlToBinary, parsed as above. */
std::unique_ptr<juce::XmlElement> parseOutsideBinaryXml (const void* data, int sizeInBytes);

} // namespace qtx
