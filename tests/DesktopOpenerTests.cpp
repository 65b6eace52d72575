/*
 * Tests qtx::ui::DesktopOpener, which starts an external program with a folder or address. It
 * reports failures later through takeFailures, while getNumPending counts openers still running.
 * Small shell scripts written to a temporary folder act as the program: they succeed, fail, are
 * killed, record their arguments, or wait on a file. A last test checks the format of the donation
 * page address.
 */
#include "TestFiles.h"

#include "ui/DesktopOpener.h"
#include "ui/DonationPage.h"
#include "ui/ShownAddress.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using qtx::test::TemporaryFolder;
using qtx::ui::DesktopOpener;

/** Polls like the owner's timer until every opener has ended; the failures seen. */
juce::StringArray collectFailures (DesktopOpener& opener)
{
    juce::StringArray failures;
    // Polls every 5 ms for up to 10 s, gathering failures as they appear.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (opener.getNumPending() > 0 && juce::Time::getMillisecondCounter() < deadline)
    {
        failures.addArray (opener.takeFailures());
        juce::Thread::sleep (5);
    }

    EXPECT_EQ (opener.getNumPending(), 0);
    return failures;
}

/** An executable shell script with the given body. */
juce::File makeScript (const juce::File& file, const juce::String& body)
{
    // The script is written without a byte-order mark and with Unix line endings so that the
    // shebang line works.
    EXPECT_TRUE (file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
    EXPECT_TRUE (file.setExecutePermission (true));
    return file;
}

TEST (DesktopOpener, FailureShowsLaterInHowTheOpenerEnded)
{
    const TemporaryFolder temp;
    struct Case { juce::String program; bool fails; };
    // The killed script sends KILL to its own shell, so an opener ended by a signal must also
    // count as a failure.
    const Case cases[] {
        { "/bin/true", false },
        { "/bin/false", true },
        { makeScript (temp["killed"], "kill -KILL $$").getFullPathName(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.program);
        DesktopOpener opener (c.program);
        ASSERT_TRUE (opener.open ("/some/folder"));
        ASSERT_TRUE (opener.open ("https://example.com/"));

        auto failures = collectFailures (opener);
        // The two openers may end in either order, so the failures are sorted before being
        // compared.
        failures.sort (false); // the two openers may end in either order
        const juce::StringArray both ("/some/folder", "https://example.com/");
        EXPECT_EQ (failures, c.fails ? both : juce::StringArray());
        EXPECT_TRUE (opener.takeFailures().isEmpty());
    }
}

TEST (DesktopOpener, TargetReachesTheProgramAsOneArgumentUnchanged)
{
    const TemporaryFolder temp;
    const auto output = temp["argument"];
    // The script writes the argument count and the first argument, separated by |, so "1|target"
    // proves exactly one argument arrived unchanged.
    const auto script = makeScript (temp["opener"], "printf '%s|%s' \"$#\" \"$1\" > '" + output.getFullPathName() + "'");
    DesktopOpener opener (script.getFullPathName());

    // The targets carry quotes, $(...), backticks, ;, &, |, >, $HOME, non-ASCII letters, a tab and
    // a newline, none of which may be acted on by a shell.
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

    // Confirms the $(touch pwned) in the first target never ran.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}

TEST (DesktopOpener, RefusesWhatTheProgramWouldNotReadAsATarget)
{
    DesktopOpener opener ("/bin/true");
    // An empty target and one starting with a dash are refused at once, with nothing started.
    EXPECT_FALSE (opener.open ({}));
    EXPECT_FALSE (opener.open ("--help"));
    EXPECT_EQ (opener.getNumPending(), 0);
}

TEST (DesktopOpener, AMissingProgramFailsAtOnce)
{
    DesktopOpener opener ("qtx-no-such-opener-program");
    // A program that cannot be found makes open return false at once rather than as a later
    // failure.
    EXPECT_FALSE (opener.open ("/some/folder"));
    EXPECT_EQ (opener.getNumPending(), 0);
}

TEST (DesktopOpener, AnOpenerStillRunningWhenItsOwnerGoesIsReapedWhenItEnds)
{
    const TemporaryFolder temp;
    const auto pidFile = temp["pid"];
    const auto go = temp["go"];
    // The script records its pid, then waits until the go file exists, so the test controls when
    // it ends.
    const auto script = makeScript (temp["opener"], "echo $$ > '" + pidFile.getFullPathName() + "'\nwhile [ ! -e '"
                                                        + go.getFullPathName() + "' ]; do sleep 0.01; done");

    const auto waitFor = [] (auto condition)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
        return condition();
    };

    auto opener = std::make_unique<DesktopOpener> (script.getFullPathName());
    ASSERT_TRUE (opener->open ("/some/folder"));
    ASSERT_TRUE (waitFor ([&] { return pidFile.loadFileAsString().trim().getIntValue() > 0; }));
    // The /proc entry shows whether the process still exists, including as a zombie.
    const auto process = juce::File ("/proc").getChildFile (pidFile.loadFileAsString().trim());

    // Destroying the opener while its child still runs must not kill it, yet the child must be
    // reaped once it ends, or its /proc entry would remain.
    opener.reset(); // as when the editor closes
    ASSERT_TRUE (process.exists()) << "still running";
    ASSERT_TRUE (go.create());

    EXPECT_TRUE (waitFor ([&] { return ! process.exists(); })) << "left as a zombie: " << process.getChildFile ("stat").loadFileAsString();
}

TEST (DonationPage, IsAPlainHttpsAddress)
{
    const juce::String address (qtx::ui::donationPageUrl);
    EXPECT_TRUE (address.startsWith ("https://"));
    // Only lowercase letters, digits and - . / : are allowed in the address.
    EXPECT_TRUE (address.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-./:")) << address;
    EXPECT_TRUE (juce::URL (address).isWellFormed());
    EXPECT_EQ ("https://" + qtx::ui::shownAddress (qtx::ui::donationPageUrl), address);
}
} // namespace
