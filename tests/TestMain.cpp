#include "core/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;

    // Every processor scans the preset folder: keep the tests away from the user's documents.
    qtx::presetFolderOverride() = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("qtx-tests-no-presets", {})
                                      .getFullPathName();
    return RUN_ALL_TESTS();
}
