#include "core/SafeXml.h"

namespace qtx
{

bool hasInnerProcessingInstruction (const juce::String& xmlText)
{
    const auto text = xmlText.trimStart();
    const int start = text.startsWith ("<?xml") ? text.indexOf ("?>") : 0;
    return start < 0 || text.indexOf (start, "<?") >= 0;
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& xmlText)
{
    if (hasInnerProcessingInstruction (xmlText))
        return {};

    return juce::parseXML (xmlText);
}

} // namespace qtx
