/*
 * Tests that moving a file to the trash puts it in the trash folder's files directory, under its
 * own name or a numbered one, and writes a matching .trashinfo file into the info directory. Each
 * test runs under a ScopedFreshHome, and some also use ScopedEnvironmentVariable overrides of HOME
 * and XDG_DATA_HOME, which decide where the trash lives. expectTrashed checks each moved file
 * through readTrashInfo, and a failing move must return false and leave the file where it was.
 */
#include "TestFiles.h"

#include "core/Trash.h"

#include <gtest/gtest.h>

namespace
{
using qtx::test::ScopedEnvironmentVariable;
using qtx::test::ScopedFreshHome;
using qtx::test::TemporaryFolder;

// Splits the info file into lines and asserts that the first is the section header. It maps each
// key to the text after its first '=', so a value that holds '=' is kept whole.
juce::StringPairArray readTrashInfo (const juce::File& infoFile)
{
    juce::StringArray lines;
    lines.addLines (infoFile.loadFileAsString());
    juce::StringPairArray values;

    EXPECT_EQ (lines[0], "[Trash Info]");
    for (const auto& line : lines)
        if (line.containsChar ('='))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return values;
}

/** Checks that trash/files/name holds text and that its info file leads back to original. */
void expectTrashed (const juce::File& trash, const juce::String& name, const juce::File& original, const juce::String& text)
{
    SCOPED_TRACE (name);
    EXPECT_FALSE (original.exists());
    EXPECT_EQ (juce::File (trash.getFullPathName() + "/files/" + name).loadFileAsString(), text);

    const auto info = readTrashInfo (juce::File (trash.getFullPathName() + "/info/" + name + ".trashinfo"));
    const auto path = info["Path"];
    // Only letters, digits, '/', '%' and a few punctuation marks may appear, so spaces, '#' and
    // non-ASCII bytes in a name must arrive percent-encoded.
    EXPECT_TRUE (path.containsOnly ("/%-_.!~*'()$,abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) << path;
    EXPECT_EQ (juce::URL::removeEscapeChars (path), original.getFullPathName());

    // Local time, to the second.
    const auto date = info["DeletionDate"];
    // The 19 characters are the YYYY-MM-DDTHH:MM:SS form with no zone suffix, and only the first
    // 16, down to the minute, are compared with the current time.
    EXPECT_EQ (date.length(), 19) << date;
    EXPECT_EQ (date.substring (0, 16), juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M").substring (0, 16)) << date;
}

TEST (Trash, FilesGoIntoAFreshHomesTrashUnderTheirOwnNames)
{
    const ScopedFreshHome freshHome;
    const TemporaryFolder presets;
    ASSERT_FALSE (freshHome.trash().exists());

    // The names cover a percent sign, '#', spaces and escaped UTF-8 bytes, a leading tilde,
    // leading dots and a missing extension, and each must land under exactly that name.
    const juce::String names[] { "Lead.qtxpreset", juce::String (juce::CharPointer_UTF8 ("50% drive #2 \xc3\xa9.qtxpreset")),
                                 "~tilde.qtxpreset", "..dots.qtxpreset", "no extension" };

    for (const auto& name : names)
    {
        const juce::File file (presets.folder.getFullPathName() + "/" + name);
        ASSERT_TRUE (file.replaceWithText ("text of " + name));
        ASSERT_TRUE (qtx::moveFileToTrash (file)) << name;
        expectTrashed (freshHome.trash(), name, file, "text of " + name);
    }

    // Five moves must leave exactly five files and five info files, so no extra entries were made.
    EXPECT_EQ (freshHome.trash().getChildFile ("files").getNumberOfChildFiles (juce::File::findFiles), (int) std::size (names));
    EXPECT_EQ (freshHome.trash().getChildFile ("info").getNumberOfChildFiles (juce::File::findFiles), (int) std::size (names));
}

TEST (Trash, ANameAlreadyInTheTrashGetsANumber)
{
    const ScopedFreshHome freshHome;
    const TemporaryFolder first, second, third;
    const auto a = first["Lead.qtxpreset"], b = second["Lead.qtxpreset"], c = third["Lead.qtxpreset"];
    ASSERT_TRUE (a.replaceWithText ("a") && b.replaceWithText ("b") && c.replaceWithText ("c"));

    ASSERT_TRUE (qtx::moveFileToTrash (a));
    // An info file left without its file still holds its name.
    ASSERT_TRUE (freshHome.trash().getChildFile ("info/Lead (2).qtxpreset.trashinfo").replaceWithText ("[Trash Info]\n"));
    // The stray info file holds the name Lead (2), so b skips to Lead (3) and c to Lead (4), with
    // the number placed before the extension.
    ASSERT_TRUE (qtx::moveFileToTrash (b));
    ASSERT_TRUE (qtx::moveFileToTrash (c));

    expectTrashed (freshHome.trash(), "Lead.qtxpreset", a, "a");
    expectTrashed (freshHome.trash(), "Lead (3).qtxpreset", b, "b");
    expectTrashed (freshHome.trash(), "Lead (4).qtxpreset", c, "c");
    EXPECT_FALSE (freshHome.trash().getChildFile ("files/Lead (2).qtxpreset").exists());
}

TEST (Trash, DataHomeSetsWhereTheTrashIs)
{
    const ScopedFreshHome freshHome;
    const TemporaryFolder data, presets;
    const ScopedEnvironmentVariable dataHome { "XDG_DATA_HOME", data.folder.getFullPathName().toRawUTF8() };
    ASSERT_TRUE (presets["x"].replaceWithText ("x"));

    // With XDG_DATA_HOME set, the trash is that folder's Trash subfolder, and the home's own trash
    // is never created.
    EXPECT_EQ (qtx::getUserTrashFolder(), data["Trash"]);
    ASSERT_TRUE (qtx::moveFileToTrash (presets["x"]));
    expectTrashed (data["Trash"], "x", presets["x"], "x");
    EXPECT_FALSE (freshHome.trash().exists());
}

TEST (Trash, FailureLeavesTheFileWhereItWas)
{
    const ScopedFreshHome freshHome;
    const TemporaryFolder presets;
    ASSERT_TRUE (presets["x"].replaceWithText ("x"));
    ASSERT_TRUE (presets["plain file"].replaceWithText ("not a folder"));

    struct Case { const char* home; const char* dataHome; };
    const auto underAFile = presets["plain file/data"].getFullPathName();
    // Each case makes the trash unreachable in a different way; the move must fail and the file
    // must keep its text.
    const Case cases[] {
        { freshHome.home.folder.getFullPathName().toRawUTF8(), underAFile.toRawUTF8() },  // trash cannot be made
        { nullptr, nullptr },                                                             // no home at all
        { "relative/home", "relative/data" },                                             // not absolute: ignored
    };

    for (const auto& c : cases)
    {
        const ScopedEnvironmentVariable home { "HOME", c.home };
        const ScopedEnvironmentVariable dataHome { "XDG_DATA_HOME", c.dataHome };
        EXPECT_FALSE (qtx::moveFileToTrash (presets["x"]));
        EXPECT_EQ (presets["x"].loadFileAsString(), "x");
    }

    // A file that does not exist also fails, and none of these failures creates the home's trash.
    EXPECT_FALSE (qtx::moveFileToTrash (presets["missing"]));
    EXPECT_FALSE (freshHome.trash().exists());
}
} // namespace
