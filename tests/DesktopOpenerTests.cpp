#include "TestFiles.h"

#include "ui/DesktopOpener.h"
#include "ui/DonationPage.h"
#include "ui/ShownAddress.h"

#include <gtest/gtest.h>

namespace
{
using qtx::test::TemporaryFolder;
using qtx::ui::DesktopOpener;

/** Polls like the owner's timer until every opener has ended; the failures seen. */
juce::StringArray collectFailures (DesktopOpener& opener)
{
    juce::StringArray failures;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (opener.getNumPending() > 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        failures.addArray (opener.takeFailures());
        juce::Thread::sleep (5);
    }

    EXPECT_EQ (opener.getNumPending(), 0);
    return failures;
}

TEST (DesktopOpener, FailureShowsLaterThroughTheExitCode)
{
    struct Case { const char* program; bool fails; };
    const Case cases[] {
        { "/bin/true", false },
        { "/bin/false", true },
        { "qtx-no-such-opener-program", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        DesktopOpener opener (c.program);
        ASSERT_TRUE (opener.open ("/some/folder"));
        ASSERT_TRUE (opener.open ("https://example.com/"));

        auto failures = collectFailures (opener);
        failures.sort (false); // the two openers may end in either order
        const juce::StringArray both ("/some/folder", "https://example.com/");
        EXPECT_EQ (failures, c.fails ? both : juce::StringArray());
        EXPECT_TRUE (opener.takeFailures().isEmpty());
    }
}

TEST (DesktopOpener, TargetReachesTheProgramAsOneArgumentUnchanged)
{
    const TemporaryFolder temp;
    const auto script = temp["opener"];
    const auto output = temp["argument"];
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + output.getFullPathName() + "'\n",
                                        false, false, "\n"));
    ASSERT_TRUE (script.setExecutePermission (true));
    DesktopOpener opener (script.getFullPathName());

    const juce::String targets[] { "/home/me/My \"Presets\"/it's $(touch pwned) `id`; rm -rf x & | > y",
                                   "https://example.com/a?b=c&d=$HOME#top",
                                   juce::String (juce::CharPointer_UTF8 ("/tmp/\xc3\xa9 \xc3\xbc\ttab\nline")) };

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target);
        output.deleteFile();
        ASSERT_TRUE (opener.open (target));
        EXPECT_TRUE (collectFailures (opener).isEmpty());
        EXPECT_EQ (output.loadFileAsString(), "1|" + target);
    }

    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST (DesktopOpener, RefusesWhatTheProgramWouldNotReadAsATarget)
{
    DesktopOpener opener ("/bin/true");
    EXPECT_FALSE (opener.open ({}));
    EXPECT_FALSE (opener.open ("--help"));
    EXPECT_EQ (opener.getNumPending(), 0);
}

TEST (DonationPage, IsAPlainHttpsAddress)
{
    const juce::String address (qtx::ui::donationPageUrl);
    EXPECT_TRUE (address.startsWith ("https://"));
    EXPECT_TRUE (address.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-./:")) << address;
    EXPECT_TRUE (juce::URL (address).isWellFormed());
    EXPECT_EQ ("https://" + qtx::ui::shownAddress (qtx::ui::donationPageUrl), address);
}
} // namespace
