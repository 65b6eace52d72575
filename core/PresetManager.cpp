/*
 * Keeps the preset list and moves values between preset trees and the processor's parameters.
 * rescan lists the factory presets first, each as a full "PARAM" tree with defaults filled in,
 * then the user's readable files in natural name order. applyPreset and applyState write
 * parameters from a tree. Saving and deleting change the folder and then rescan.
 * isCurrentPresetModified compares the live values with the current entry's tree. currentIndex and
 * the mutex-guarded name together mark the current preset, and revision is bumped on each list or
 * selection change.
 */
#include "core/PresetManager.h"
#include "core/SafeXml.h"

#include "core/FactoryPresets.h"
#include "core/FileChecks.h"
#include "core/QuentarixProcessor.h"
#include "core/Trash.h"

#include <algorithm>
#include <cmath>

namespace qtx
{
namespace
{
// Normalised distance (0 to 1) at or below which applyState leaves a parameter alone, so unchanged
// parameters send nothing to the host.
constexpr float applyTolerance = 1.0e-6f;
constexpr float modifiedTolerance = 0.0002f;

// Made once: an Identifier made from text looks it up in JUCE's locked string pool, which
// dominated comparing every parameter with the preset on each editor tick.
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

/** The "PARAM" child for id. Child `hint` is looked at first: states hold their children in
    parameter order, so comparing every parameter with a preset needs no search. */
juce::ValueTree findParam (const juce::ValueTree& state, const juce::String& id, int hint = -1)
{
    // An out-of-range hint, including the default -1, gives an invalid tree whose hasType fails,
    // so the search below runs.
    const auto guess = state.getChild (hint);
    if (guess.hasType (paramType) && guess.getProperty (idProperty).toString() == id)
        return guess;

    // Linear fallback; when ids repeat, the first matching child wins.
    for (const auto& child : state)
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
            return child;

    // An invalid tree means "no value", and targetValue then uses the parameter's default.
    return {};
}

juce::RangedAudioParameter* asRanged (juce::AudioProcessorParameter* parameter)
{
    // Null for parameters that are not ranged; every caller skips those.
    return dynamic_cast<juce::RangedAudioParameter*> (parameter);
}
} // namespace

// Empty for saved. The cleanedNameTaken message runs sanitizeName again to show the name the file
// would have taken.
juce::String describeSaveRefusal (SaveResult result, const juce::String& typedName)
{
    const auto start = "Could not save \"" + typedName + "\". ";

    switch (result)
    {
        case SaveResult::saved:            return {};
        case SaveResult::emptyName:        return start + "A name needs letters or digits.";
        case SaveResult::reservedName:     return start + "Factory names are reserved.";
        case SaveResult::cleanedNameTaken: return start + "As a file name it becomes \"" + PresetManager::sanitizeName (typedName)
                                                   + "\", the name of another preset.";
        case SaveResult::notWritable:      return start + "The file cannot be written in the preset folder "
                                                   + PresetManager::getPresetFolder().getFullPathName() + ".";
    }

    return {};
}

juce::String& presetFolderOverride()
{
    // Built on first use. While it stays empty, getPresetFolder uses the documents folder.
    static juce::String folder;
    return folder;
}

PresetManager::PresetManager (QuentarixProcessor& owner)
    : processor (owner)
{
    // rescan looks up the still empty current name, so currentIndex falls back to 0 unless an
    // entry has that name. The first entry's name then becomes current, or an empty name when the
    // list is empty.
    rescan();
    storeCurrentName (entries.empty() ? juce::String() : entries.front().name);
}

juce::File PresetManager::getPresetFolder()
{
    if (presetFolderOverride().isNotEmpty())
        return juce::File (presetFolderOverride());

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // An unknown documents location gives an empty File. scanUserFolder then finds no folder, and
    // saving reports notWritable.
    if (documents == juce::File())
        return {};

    // A fixed three-level path that need not exist yet; saveUserPreset creates it when it is
    // missing.
    return documents.getChildFile ("VARLOK").getChildFile ("QUENTARIX-7730H").getChildFile ("Presets");
}

juce::String PresetManager::sanitizeName (const juce::String& name)
{
    // For example, " ..~My:Preset " trims to "..~My:Preset", createLegalFileName drops the colon,
    // and the loop strips the two dots and the tilde to leave "MyPreset".
    auto cleaned = juce::File::createLegalFileName (name.trim()).trim();

    // A leading '~' would make the name a home-folder path and a leading '.' a hidden file.
    while (cleaned.startsWithChar ('.') || cleaned.startsWithChar ('~'))
        cleaned = cleaned.substring (1).trimStart();

    // Cuts the name to 48 characters, then trims any spaces the cut exposed, so the result can be
    // shorter than 48.
    return cleaned.substring (0, maxNameLength).trimEnd();
}

bool PresetManager::compareByName (const PresetEntry& a, const PresetEntry& b)
{
    // Natural order puts "Lead 2" before "Lead 10".
    return a.name.compareNatural (b.name) < 0;
}

juce::ValueTree PresetManager::readPresetFile (const juce::File& file)
{
    // Files that fail the regular-file check or exceed 1 MB give an invalid tree, and
    // scanUserFolder skips them.
    if (! isRegularFileWithin (file, maxFileBytes))
        return {};

    // Parsed from the bytes so that no DTD or external entity can make the parser open another file.
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return {};

    // Any parse failure also ends in an invalid tree.
    if (auto xml = parseOutsideXml (bytes.getData(), bytes.getSize()))
        return outsideStateTree (*xml);

    return {};
}

juce::ValueTree PresetManager::buildFactoryState (int factoryIndex) const
{
    // factoryIndex must lie inside the factory table; rescan passes 0 to size - 1.
    const auto& preset = getFactoryPresets()[(size_t) factoryIndex];
    juce::ValueTree state (QuentarixProcessor::stateType);

    // Every ranged parameter except "bypass" gets a child. Values the preset lists replace the
    // default, and all others take the default converted to plain units.
    for (auto* p : processor.getParameters())
    {
        auto* parameter = asRanged (p);

        if (parameter == nullptr || parameter->getParameterID() == "bypass")
            continue;

        const auto id = parameter->getParameterID();
        auto value = parameter->convertFrom0to1 (parameter->getDefaultValue());

        // The loop does not stop at a match, so an id listed twice takes its last value.
        for (const auto& pair : preset.values)
            if (id == pair.id)
                value = pair.value;

        state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    }

    // Both impulse paths are set empty rather than left out, so a factory state always names both
    // slots.
    state.setProperty ("irPath", juce::String(), nullptr);
    state.setProperty ("irPathB", juce::String(), nullptr);
    return state;
}

void PresetManager::rescan()
{
    // The name survives the rebuild. When no entry has it any more, for example because its file
    // was deleted, currentIndex falls back to 0 while currentName stays unchanged.
    const auto keptName = getCurrentPresetName();
    entries.clear();

    const auto& factory = getFactoryPresets();
    // Factory entries take indexes 0 to factory size - 1, and user entries follow them.
    for (size_t i = 0; i < factory.size(); ++i)
        entries.push_back ({ factory[i].name, true, {}, buildFactoryState ((int) i) });

    std::vector<PresetEntry> userEntries;
    scanUserFolder (userEntries);
    std::sort (userEntries.begin(), userEntries.end(), compareByName);
    std::move (userEntries.begin(), userEntries.end(), std::back_inserter (entries));

    // indexOfName returns the first match, so a user file named exactly like a factory preset is
    // never chosen here.
    currentIndex = std::max (0, indexOfName (keptName));
    ++revision;
}

void PresetManager::scanUserFolder (std::vector<PresetEntry>& userEntries) const
{
    const auto folder = getPresetFolder();

    // A missing folder just means there are no user entries.
    if (! folder.isDirectory())
        return;

    // Hidden files are listed too: a file named only ".qtxpreset" is a preset of that name.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
    {
        auto state = readPresetFile (file);

        // Unreadable or non-XML files are skipped without notice.
        if (state.isValid())
            userEntries.push_back ({ file.getFileNameWithoutExtension(), false, file, std::move (state) });
    }
}

int PresetManager::indexOfName (const juce::String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return (int) i;

    return -1;
}

bool PresetManager::isFactoryName (const juce::String& name) const
{
    return std::any_of (entries.begin(), entries.end(),
                        [&] (const PresetEntry& e) { return e.isFactory && e.name.equalsIgnoreCase (name); });
}

bool PresetManager::isCurrentUserFile (const juce::File& file) const
{
    if (currentIndex < 0 || currentIndex >= (int) entries.size())
        return false;

    const auto& current = entries[(size_t) currentIndex];
    // The current entry must be a user entry with this file, and its name must still be the
    // current name; setCurrentPresetName can set a name that has no entry and leave currentIndex
    // where it was.
    return ! current.isFactory && current.file == file && current.name == getCurrentPresetName();
}

float PresetManager::targetValue (const juce::RangedAudioParameter& parameter, const juce::ValueTree& state)
{
    // The hint finds the child at once when the children follow parameter order, as
    // buildFactoryState's do.
    const auto child = findParam (state, parameter.getParameterID(), parameter.getParameterIndex());

    if (child.hasProperty (valueProperty))
    {
        const auto value = (float) (double) child.getProperty (valueProperty);

        // NaN or infinite stored values fall through to the default.
        if (std::isfinite (value))
            return parameter.convertTo0to1 (value);
    }

    return parameter.getDefaultValue();
}

bool PresetManager::isLocked (const juce::String& parameterId) const
{
    const auto* lock = processor.apvts.getRawParameterValue (parameterId);
    // Raw values of 0.5 and above count as locked, and an unknown id counts as unlocked.
    return lock != nullptr && lock->load() >= 0.5f;
}

void PresetManager::applyState (const juce::ValueTree& state)
{
    for (auto* p : processor.getParameters())
    {
        auto* parameter = asRanged (p);

        if (parameter == nullptr)
            continue;

        const auto id = parameter->getParameterID();

        // Skips bypass, the two lock switches, and inGain or limitOn while their lock is on, so a
        // preset leaves those values as they are.
        if (id == "bypass" || id == "inLock" || id == "limitLock"
            || (id == "inGain" && isLocked ("inLock")) || (id == "limitOn" && isLocked ("limitLock")))
            continue;

        const float target = targetValue (*parameter, state);
        const float current = parameter->getValue();

        // A non-finite current value is always rewritten.
        if (std::isfinite (current) && std::abs (current - target) <= applyTolerance)
            continue;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (target);
        parameter->endChangeGesture();
    }

    // Impulse files are restored after all parameters are set.
    processor.restoreImpulseFiles (state);
}

void PresetManager::applyPreset (int index)
{
    if (entries.empty())
        return;

    // With 12 entries, index 20 applies entry 11 and index -3 applies entry 0.
    index = juce::jlimit (0, (int) entries.size() - 1, index);
    applyState (entries[(size_t) index].state);
    currentIndex = index;
    storeCurrentName (entries[(size_t) index].name);
    ++revision;
}

juce::File PresetManager::userFileFor (const juce::String& cleanedName)
{
    const auto folder = getPresetFolder();
    // An unknown folder gives an empty File, which saveUserPreset reports as notWritable.
    return folder == juce::File() ? juce::File() : folder.getChildFile (cleanedName + fileExtension);
}

bool PresetManager::wouldReplaceAnotherPreset (const juce::String& typedName) const
{
    const auto name = sanitizeName (typedName);

    // A name cleaning changed never replaces another preset: the save refuses it instead.
    if (name.isEmpty() || name != typedName.trim() || isFactoryName (name))
        return false;

    const auto file = userFileFor (name);
    // Re-saving the current user preset's own file replaces nothing else, so no question is
    // needed.
    return file.exists() && ! isCurrentUserFile (file);
}

SaveResult PresetManager::saveUserPreset (const juce::String& typedName)
{
    const auto name = sanitizeName (typedName);

    if (name.isEmpty())
        return SaveResult::emptyName;

    if (isFactoryName (name))
        return SaveResult::reservedName;

    const auto file = userFileFor (name);

    // Cleaning must not turn one name into another preset's name and silently replace it.
    if (name != typedName.trim() && file.exists() && ! isCurrentUserFile (file))
        return SaveResult::cleanedNameTaken;

    const auto folder = file.getParentDirectory();

    // An unknown folder, a folder that cannot be created, or a target that isFreeOrPlainFile
    // refuses all return before anything is written.
    if (file == juce::File() || (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        || ! isFreeOrPlainFile (file))
        return SaveResult::notWritable;

    auto tree = processor.createStateTree();
    tree.setProperty ("presetName", name, nullptr);
    const auto xml = tree.createXml();

    if (xml == nullptr || ! xml->writeTo (file))
        return SaveResult::notWritable;

    // The name is stored before rescan, so rescan keeps it and points currentIndex at the new
    // entry.
    storeCurrentName (name);
    rescan();
    return SaveResult::saved;
}

DeleteResult PresetManager::deleteUserPreset (int index, bool deletePermanentlyWithoutTrash)
{
    // Only user entries within the list can be deleted.
    if (index < 0 || index >= (int) entries.size() || entries[(size_t) index].isFactory)
        return DeleteResult::failed;

    const auto file = entries[(size_t) index].file;
    auto result = DeleteResult::trashed;

    // The trash is tried first. Without a usable trash the file is deleted only when the caller
    // allows it; otherwise nothing changes.
    if (! moveFileToTrash (file))
    {
        if (! deletePermanentlyWithoutTrash)
            return DeleteResult::trashUnavailable;

        if (! file.deleteFile())
            return DeleteResult::failed;

        result = DeleteResult::deletedPermanently;
    }

    if (index == currentIndex)
        storeCurrentName (entries.front().name);

    rescan();
    return result;
}

bool PresetManager::isCurrentPresetModified() const
{
    if (currentIndex < 0 || currentIndex >= (int) entries.size())
        return false;

    const auto& current = entries[(size_t) currentIndex];

    // A current name that no longer matches the entry counts as not modified.
    if (current.name != getCurrentPresetName())
        return false;

    for (auto* p : processor.getParameters())
    {
        auto* parameter = asRanged (p);

        // Locked parameters are still compared, so a locked inGain that differs from the preset
        // shows as modified.
        if (parameter == nullptr || parameter->getParameterID() == "bypass")
            continue;

        const float value = parameter->getValue();

        // For example, 0.5003 against a target of 0.5 differs by 0.0003, which is above 0.0002, so
        // the preset counts as modified.
        if (! std::isfinite (value) || std::abs (value - targetValue (*parameter, current.state)) > modifiedTolerance)
            return true;
    }

    return false;
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    if (name.isEmpty())
        return;

    storeCurrentName (name);

    const int found = indexOfName (name);
    // An unknown name is still stored, while currentIndex keeps its old entry.
    if (found >= 0)
        currentIndex = found;

    ++revision;
}

juce::String PresetManager::getCurrentPresetName() const
{
    // The lock is needed because the host may read the name from any thread.
    const std::lock_guard<std::mutex> lock (nameMutex);
    return currentName;
}

void PresetManager::storeCurrentName (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (nameMutex);
    currentName = name;
}

} // namespace qtx
