#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace qtx
{

/** The deepest element nesting accepted from outside; our own files use two levels. */
constexpr int maxOutsideXmlDepth = 32;

/** True when text sticks to the plain XML the program writes, so that JUCE's parser reads it
    the same way and safely: an optional leading XML declaration, comments, one root element
    nested at most maxOutsideXmlDepth deep, quoted attributes, CDATA sections and the character
    references JUCE writes. Refused, because the parser recurses once per level, loops forever
    on an inner processing instruction or expands entities without end: deeper nesting, any
    other "<?" or "<!" (DOCTYPE, ENTITY, ...), any other "&" and anything unusual inside tags.
    A single pass without recursion. */
bool isPlainXml (const juce::String& xmlText);

/** juce::parseXML for bytes from outside: null when they are not UTF-8 (JUCE's strings and
    parser step over the end of a cut-off multi-byte character), are not plain XML as above,
    or do not parse. A leading UTF-8 byte order mark is skipped. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const void* data, size_t numBytes);

/** The XML of a block written by juce::AudioProcessor::copyXmlToBinary, parsed as above. */
std::unique_ptr<juce::XmlElement> parseOutsideBinaryXml (const void* data, int sizeInBytes);

/** The tree of a state or preset read from outside, reduced to what a parameter tree may
    take: JUCE's tree state applies every child that has an "id", whatever its type, so only
    "PARAM" children stay, and a "value" that is not a finite float is removed, which leaves
    the parameter's default. */
juce::ValueTree outsideStateTree (const juce::XmlElement& xml);

} // namespace qtx
