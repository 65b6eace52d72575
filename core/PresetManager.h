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

/** What a save did, or why it refused. */
enum class SaveResult
{
    saved,
    emptyName,         // nothing left after cleaning
    reservedName,      // a factory preset's name, in any letter case
    cleanedNameTaken,  // cleaning turned the name into another preset's name
    notWritable        // the folder cannot be made or the file cannot be written
};

/** What a delete did, or why it did nothing. */
enum class DeleteResult
{
    trashed,
    deletedPermanently,
    trashUnavailable,  // nothing changed: ask before deleting permanently
    failed             // not a user preset, or the file stayed
};

/** The sentence the save dialog shows when saving typedName gave result. */
juce::String describeSaveRefusal (SaveResult result, const juce::String& typedName);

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
    /** Writes the current settings as a user preset under the cleaned name. Saving under the
        name of another user preset, typed exactly, replaces it: ask first
        (wouldReplaceAnotherPreset). */
    SaveResult saveUserPreset (const juce::String& name);
    /** True when saving typedName would replace another user preset than the current one. */
    bool wouldReplaceAnotherPreset (const juce::String& typedName) const;
    /** Moves the entry's file to the trash. When there is no usable trash, deletes it only
        when deletePermanentlyWithoutTrash is true, else changes nothing. */
    DeleteResult deleteUserPreset (int index, bool deletePermanentlyWithoutTrash = false);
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
    /** The file saving under the cleaned name would write; empty when the folder is unknown. */
    static juce::File userFileFor (const juce::String& cleanedName);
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
