#include "core/QuentarixProcessor.h"
#include "core/SafeXml.h"

#include <cmath>

namespace
{
constexpr const char* stateVersion = "1.0.0";

/** A value that is not a finite number would reach the parameter as NaN or infinity:
    such a value becomes the parameter's default instead. */
void replaceNonFiniteValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (! child.hasType ("PARAM") || ! child.hasProperty ("value"))
            continue;

        if (std::isfinite ((float) (double) child.getProperty ("value")))
            continue;

        if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
            child.setProperty ("value", parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    }
}
} // namespace

juce::ValueTree QuentarixProcessor::createStateTree()
{
    auto tree = apvts.copyState();
    tree.setProperty ("version", stateVersion, nullptr);
    tree.setProperty ("irPath", impulsePathForState (0), nullptr);
    tree.setProperty ("irPathB", impulsePathForState (1), nullptr);
    return tree;
}

void QuentarixProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = createStateTree();
    tree.setProperty ("preset", presetManager->getCurrentPresetName(), nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuentarixProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = qtx::parseOutsideBinaryXml (data, sizeInBytes);

    // The root tag is compared without regard to case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    replaceNonFiniteValues (tree, apvts);
    apvts.replaceState (tree);
    restoreImpulseFiles (tree);
    presetManager->setCurrentPresetName (tree.getProperty ("preset").toString());
}
