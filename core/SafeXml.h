#pragma once

#include <juce_core/juce_core.h>

namespace qtx
{

/** JUCE's XML parser never returns from a processing instruction followed by text inside an
    element ("<a><?p?>x</a>"). The program writes no processing instruction but a leading XML
    declaration, so any other "<?" marks text that is refused before it reaches the parser. */
bool hasInnerProcessingInstruction (const juce::String& xmlText);

/** juce::parseXML for text from outside: null when the text is refused or is not XML. */
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& xmlText);

} // namespace qtx
