/*
 * Keeps the two cabinet slots in step with their parameters and with saved impulse paths.
 * syncCabinetSettings copies each slot's simulation settings and SIM/IR mode from the parameters,
 * and rebuilds a prepared slot only when what it plays changes. Restoring, loading and clearing
 * files all finish by calling it. missingImpulsePath holds, per slot, a saved path that could not
 * be loaded, so the status text can report it and the next save writes it back unchanged.
 */
#include "core/QuentarixProcessor.h"

#include "core/FileChecks.h"

#include <cmath>

namespace
{
constexpr const char* impulsePathProperties[2] { "irPath", "irPathB" };

// Impulse files are read for their first two seconds only; anything bigger than this is
// not an impulse response and is not opened.
constexpr std::uintmax_t maxImpulseFileBytes = 256u * 1024u * 1024u;

// Out-of-range slots snap to the nearest one, e.g. 5 gives 1 and -3 gives 0.
int clampSlot (int slot) { return juce::jlimit (0, 1, slot); }

bool hasLoadedFile (const qtx::CabinetSlot& cabinet) { return cabinet.irBuffer.getNumSamples() > 0; }

// A loaded file stays in the slot while the mode is SIM, but it only sounds once the mode is IR.
bool isFileInEffect (const qtx::CabinetSlot& cabinet) { return cabinet.useLoadedIR && hasLoadedFile (cabinet); }

bool differ (const qtx::CabSimSettings& a, const qtx::CabSimSettings& b)
{
    // Positions compare with a 0.0001 tolerance, so 38.0 against 38.00005 counts as unchanged and
    // causes no rebuild.
    return a.speaker != b.speaker || a.cabinet != b.cabinet || a.mic != b.mic
        || std::abs (a.micPos - b.micPos) >= 0.0001f || std::abs (a.micDist - b.micDist) >= 0.0001f;
}

bool isUsableImpulsePath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) && qtx::isRegularFileWithin (juce::File (path), maxImpulseFileBytes);
}
} // namespace

void QuentarixProcessor::syncCabinetSettings()
{
    for (int slot = 0; slot < 2; ++slot)
    {
        auto& cabinet = cabinets[slot];
        const auto settings = makeCabSimSettings (slot);

        if (differ (settings, cabinet.simSettings))
        {
            cabinet.simSettings = settings;

            // While a file is in effect, the new settings are only stored; they take hold when the
            // slot falls back to simulation.
            if (cabinet.prepared && ! isFileInEffect (cabinet))
                cabinet.rebuild();
        }

        // Comparing before and after the mode read rebuilds a prepared slot once when it switches
        // between file and simulation, and not at all when the mode is unchanged.
        const bool wasInEffect = isFileInEffect (cabinet);
        cabinet.useLoadedIR = isOn (params.cab[slot][qtx::cabFieldMode]);

        if (cabinet.prepared && isFileInEffect (cabinet) != wasInEffect)
            cabinet.rebuild();
    }
}

void QuentarixProcessor::restoreImpulseFiles (const juce::ValueTree& state)
{
    for (int slot = 0; slot < 2; ++slot)
        restoreImpulseFile (slot, state.getProperty (impulsePathProperties[slot]).toString());

    syncCabinetSettings();
}

void QuentarixProcessor::restoreImpulseFile (int slot, const juce::String& path)
{
    auto& cabinet = cabinets[slot];
    missingImpulsePath[slot] = {};

    if (path.isEmpty())
    {
        cabinet.clearImpulse();
        return;
    }

    // Restoring a state that names the file already loaded keeps the buffer without reading the
    // file again.
    if (hasLoadedFile (cabinet) && cabinet.getIRPath() == path)
        return;

    if (isUsableImpulsePath (path) && cabinet.loadImpulseFile (juce::File (path)))
        return;

    // Keeping the previous file would let the next save replace this reference with it:
    // fall back to the simulation and remember the path instead.
    cabinet.clearImpulse();
    missingImpulsePath[slot] = path;
}

juce::String QuentarixProcessor::getImpulseStatusText (int slot) const
{
    slot = clampSlot (slot);

    if (missingImpulsePath[slot].isNotEmpty())
        return "NOT FOUND: " + juce::File::createFileWithoutCheckingPath (missingImpulsePath[slot]).getFileNameWithoutExtension();

    if (hasLoadedFile (cabinets[slot]))
        return cabinets[slot].getIRName();

    return "NO IR LOADED";
}

bool QuentarixProcessor::loadImpulseFile (int slot, const juce::File& file)
{
    slot = clampSlot (slot);

    if (! cabinets[slot].loadImpulseFile (file))
        return false;

    missingImpulsePath[slot] = {};

    // The mode follows the user's action directly, outside any gesture.
    if (auto* mode = apvts.getParameter (qtx::cabParamIds[slot][qtx::cabFieldMode]))
        mode->setValueNotifyingHost (1.0f);

    syncCabinetSettings();
    return true;
}

void QuentarixProcessor::clearImpulse (int slot)
{
    slot = clampSlot (slot);
    cabinets[slot].clearImpulse();
    missingImpulsePath[slot] = {};

    if (auto* mode = apvts.getParameter (qtx::cabParamIds[slot][qtx::cabFieldMode]))
        mode->setValueNotifyingHost (0.0f);

    syncCabinetSettings();
}

juce::String QuentarixProcessor::impulsePathForState (int slot) const
{
    // A recorded missing path wins, so saving never swaps a reference for another file.
    if (missingImpulsePath[slot].isNotEmpty())
        return missingImpulsePath[slot];

    // An empty result goes back through the empty-path branch of restoreImpulseFile on the next
    // restore, which clears the slot.
    return hasLoadedFile (cabinets[slot]) ? cabinets[slot].getIRPath() : juce::String();
}
