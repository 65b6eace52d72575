#include "BareDisplay.h"
#include "JuceAssertions.h"
#include "core/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace
{
/** JUCE's assertions are logged in every build (JUCE_LOG_ASSERTIONS): one fails the running test. */
class AssertionsFailTests : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (! message.startsWith ("JUCE Assertion failure"))
            std::cerr << message << std::endl;
        else if (qtx::test::juceAssertionsAllowed == 0)
            ADD_FAILURE() << message;
    }
};
} // namespace

int main (int argc, char** argv)
{
    // A write to a connection the X server has closed then fails as an error Xlib reports,
    // instead of killing the process without a word.
    std::signal (SIGPIPE, SIG_IGN);

    ::testing::InitGoogleTest (&argc, argv);
    const qtx::test::WindowManagerAtoms windowManagerAtoms;
    const auto* display = std::getenv ("DISPLAY");
    qtx::test::displayAvailable = display != nullptr && *display != 0;

    if (! qtx::test::displayAvailable)
        std::cerr << "No X display (DISPLAY is not set): the tests that open windows are skipped; "
                     "run the suite under xvfb-run, as tools/setup.sh test does." << std::endl;
    else if (! windowManagerAtoms.isConnected() && ! ::testing::GTEST_FLAG (list_tests))
    {
        std::cerr << "Cannot open the X display " << display << "." << std::endl;
        return 1;
    }
    qtx::test::handleXErrors ([] (const char* description) { ADD_FAILURE() << "X error: " << description; });
    juce::ScopedJuceInitialiser_GUI juce;
    AssertionsFailTests assertions;
    juce::Logger::setCurrentLogger (&assertions);

    // Every processor scans the preset folder: keep the tests away from the user's documents.
    qtx::presetFolderOverride() = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("qtx-tests-no-presets", {})
                                      .getFullPathName();
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
