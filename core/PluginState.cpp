/*
 * Saves and restores the plugin's state as XML. createStateTree copies the parameter tree and adds
 * a version tag and both impulse file paths. getStateInformation adds the current preset name and
 * stores the result as binary XML. setStateInformation parses that back, replaces the parameters,
 * reloads the impulse files and then restores the preset name.
 */
#include "core/QuentarixProcessor.h"
#include "core/SafeXml.h"

namespace
{
constexpr const char* stateVersion = "1.0.0";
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
    // Only host state carries "preset"; saveUserPreset builds on the same tree but adds
    // "presetName" instead.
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

    const auto tree = qtx::outsideStateTree (*xml);
    apvts.replaceState (tree);
    restoreImpulseFiles (tree);
    // setCurrentPresetName ignores an empty name, so a state without a "preset" property keeps the
    // current name.
    presetManager->setCurrentPresetName (tree.getProperty ("preset").toString());
}
