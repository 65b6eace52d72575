#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <vector>

class QuentarixProcessor;

namespace qtx
{

/** One preset of the list. */
struct PresetEntry
{
    juce::String name;
    bool isFactory = false;
    juce::File file;        // the user preset file; empty for factory entries
    juce::ValueTree state;  // "PARAM" children plus "irPath" and "irPathB"
};

/** The preset folder to use instead of the one in the user's documents; empty in the
    program. Tests point it at a temporary folder. Message thread only. */
juce::String& presetFolderOverride();

/** The preset list (factory presets, then the user's files in natural name order), the
    current preset, and applying, saving and deleting presets. Message thread only, except
    getCurrentPresetName, which the host may call from any thread. */
class PresetManager
{
public:
    explicit PresetManager (QuentarixProcessor& owner);

    /** Rebuilds the list from the factory table and the preset folder. */
    void rescan();
    /** Applies entry index (clamped into the list) and makes it current. */
    void applyPreset (int index);
    /** Sets every parameter but "bypass" and the locks (and what they lock) from state,
        each change in its own gesture, then restores the impulse files state names. */
    void applyState (const juce::ValueTree& state);
    juce::ValueTree buildFactoryState (int factoryIndex) const;
    /** Writes the current settings as a user preset; false when refused or failed. */
    bool saveUserPreset (const juce::String& name);
    bool deleteUserPreset (int index);
    bool isCurrentPresetModified() const;
    void setCurrentPresetName (const juce::String& name);
    juce::String getCurrentPresetName() const;

    static juce::File getPresetFolder();
    /** The name a typed name is saved under: no characters a file name may not hold, no
        leading dots or tildes, at most 48 characters, no white space at either end. */
    static juce::String sanitizeName (const juce::String& name);
    static bool compareByName (const PresetEntry& a, const PresetEntry& b);
    /** The tree of a preset file (its "PARAM" children with finite values and the root's
        properties), or an invalid tree when the file is not a small regular file holding
        plain XML. */
    static juce::ValueTree readPresetFile (const juce::File& file);

    static constexpr const char* fileExtension = ".qtxpreset";
    static constexpr int maxNameLength = 48;
    static constexpr std::uintmax_t maxFileBytes = 1024 * 1024;

    std::vector<PresetEntry> entries;
    int currentIndex = 0;
    int revision = 0;

private:
    void scanUserFolder (std::vector<PresetEntry>& userEntries) const;
    int indexOfName (const juce::String& name) const;
    bool isFactoryName (const juce::String& name) const;
    bool isCurrentUserFile (const juce::File& file) const;
    /** The normalised value state gives parameter, or its default when state has none. */
    static float targetValue (const juce::RangedAudioParameter& parameter, const juce::ValueTree& state);
    bool isLocked (const juce::String& parameterId) const;
    void storeCurrentName (const juce::String& name);

    QuentarixProcessor& processor;
    mutable std::mutex nameMutex;  // the host may copy the name on another thread
    juce::String currentName;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

} // namespace qtx
