/*
 * Tests the preset header: arrow stepping and wrap, the modified-name star, the save-as, replace,
 * warning and delete dialogs, the preset menu's ids and sections, bypass, and the layout and grain
 * buttons. HeaderTest builds a processor whose presets live in a temporary folder and puts a
 * Header on it, then drives it by clicking titled children or calling its methods. Dialogs answer
 * asynchronously, so each button trigger is followed by runMessages before the outcome is checked.
 * Tests that open dialogs skip when no display is available.
 */
#include "BareDisplay.h"
#include "ProcessorTestSupport.h"
#include "TestFiles.h"
#include "WidgetTestSupport.h"

#include "core/PresetManager.h"
#include "ui/Header.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qtx::test
{
namespace
{
using namespace qtx::ui;

void runMessages (int milliseconds = 30)
{
    // Dialog answers arrive through the message loop, so checks after a button click must let it
    // run first.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::Component& childTitled (juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
        if (child->getTitle() == title)
            return *child;

    // Returns the parent so the caller still gets a valid reference. The recorded failure makes
    // the test fail anyway.
    ADD_FAILURE() << "no child titled " << title;
    return parent;
}

/** A header on a processor whose presets live in a fresh folder. */
class HeaderTest : public ::testing::Test
{
protected:
    // A 1600 × 64 header, the middle layout in ButtonsScaleWithTheHeaderHeight.
    HeaderTest() { header.setBounds (0, 0, 1600, 64); }

    void click (const juce::String& title)
    {
        auto& button = childTitled (header, title);
        Pointer (button).click (button.getLocalBounds().getCentre().toFloat());
    }

    /** The list as the fixture wants it: count entries named P0, P1, ... sharing Init's settings. */
    void replaceList (int count, int current)
    {
        // Writes the manager's list and index directly, bypassing its own loading, so any size and
        // any current index, -1 included, can be set up.
        manager.entries.clear();
        for (int i = 0; i < count; ++i)
            manager.entries.push_back ({ "P" + juce::String (i), false, {}, init });
        manager.currentIndex = current;
    }

    float gainSavedIn (const juce::String& name) const
    {
        // Looks up the saved file by name plus extension in the fixture folder and reads the value
        // of its "gain" child.
        const auto tree = PresetManager::readPresetFile (folder[name + PresetManager::fileExtension]);
        for (const auto& child : tree)
            if (child.getProperty ("id").toString() == "gain")
                return (float) child.getProperty ("value");
        // -1 never equals the 2 or 8 the tests expect, so a missing gain fails the comparison.
        return -1.0f;
    }

    // Declaration order matters. The folder exists before presets are pointed at it, and the
    // processor before the manager reference, init and header that read from it. Destruction runs
    // in reverse, so the header goes before the processor.
    TemporaryFolder folder;
    ScopedPresetFolder presets { folder.folder };
    ScopedFreshHome home; // deleted presets go to its trash
    std::shared_ptr<void> fonts = Theme::acquireFonts();
    QuentarixProcessor processor;
    PresetManager& manager = *processor.presetManager;
    // Copied at construction, while the first entry is still the one the processor loaded.
    const juce::ValueTree init = manager.entries.front().state;
    Header header { processor };
};

TEST_F (HeaderTest, ArrowsStepAroundTheListAndWrap)
{
    struct Case { int size, current; const char* arrow; int expected; };
    const auto titleOf = [] (const char* arrow) { return juce::String (arrow) == "<" ? "Previous preset" : "Next preset"; };
    // Each case lists size, current index, arrow and the expected index. 0 wraps back to the last
    // entry, and the last wraps to 0. With no current preset (-1), ">" goes to 0 and "<" to 13 of
    // 15. An empty list keeps whatever index was set.
    const Case cases[] {
        { 0, -1, "<", -1 }, { 0, -1, ">", -1 }, { 0, 0, ">", 0 },
        { 1, 0, "<", 0 }, { 1, 0, ">", 0 }, { 1, -1, "<", 0 }, { 1, -1, ">", 0 },
        { 15, 0, "<", 14 }, { 15, 0, ">", 1 }, { 15, 7, "<", 6 }, { 15, 7, ">", 8 },
        { 15, 14, "<", 13 }, { 15, 14, ">", 0 }, { 15, -1, ">", 0 }, { 15, -1, "<", 13 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " entries, at " + juce::String (c.current) + ", " + c.arrow);
        replaceList (c.size, c.current);
        const int revision = manager.revision;
        auto& repaints = RepaintCounter::installOn (header);

        click (titleOf (c.arrow));

        EXPECT_EQ (manager.currentIndex, c.expected);
        // The revision rises once per applied preset, so an empty list, which applies nothing,
        // leaves it unchanged.
        EXPECT_EQ (manager.revision, revision + (c.size > 0 ? 1 : 0)) << "an empty list applies nothing";
        if (c.size > 0)
        {
            EXPECT_EQ (manager.getCurrentPresetName(), "P" + juce::String (c.expected));
        }
        EXPECT_GE (repaints.repaints, 1);
        // Removes the cached image from the header so the next case installs its counter on a
        // clean header.
        header.setCachedComponentImage (nullptr);
    }
}

TEST_F (HeaderTest, NameShowsAStarWhileAParameterIsMoved)
{
    manager.applyPreset (0);
    auto& nameField = childTitled (header, "Presets");
    auto& repaints = RepaintCounter::installOn (nameField);
    const auto name = manager.getCurrentPresetName().toUpperCase();
    const float gain = getParameter (processor, "gain");

    // Resets the count, then reports the repaints of one tick, so each check sees only that tick's
    // work.
    const auto tickCounted = [&]
    {
        repaints.repaints = 0;
        header.tick();
        return repaints.repaints;
    };

    EXPECT_EQ (tickCounted(), 1) << "the first tick always draws the name";
    EXPECT_EQ (tickCounted(), 0);
    EXPECT_EQ (header.shownPresetName(), name);

    setParameter (processor, "gain", gain + 1.0f);
    EXPECT_EQ (tickCounted(), 1);
    EXPECT_EQ (header.shownPresetName(), name + " *");
    EXPECT_EQ (tickCounted(), 0);

    // Moving the parameter back to the preset's value clears the star, so the check compares
    // values rather than recording that something changed.
    setParameter (processor, "gain", gain);
    EXPECT_EQ (tickCounted(), 1);
    EXPECT_EQ (header.shownPresetName(), name);
}

TEST_F (HeaderTest, SaveDialogSavesAsksOrRefuses)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    struct Case
    {
        const char* typed;
        const char* reply;          // the answer to a question, if one comes
        const char* question;       // the question expected, empty for none
        const char* savedAs;        // the file that must hold the new settings, empty for none
        const char* untouched;      // a file that must keep the old settings, empty for none
        const char* warning;        // the refusal shown afterwards, empty for none
    };
    // Columns are: typed name, reply to any question, expected question, file holding the new
    // gain, file that must keep the old gain, and expected refusal. Leading spaces and punctuation
    // are stripped (" ~.Lead " becomes "Lead"). "iNiT" is refused though its case differs from a
    // factory name. "Oth:er" becomes "Other" and is refused. 60 characters are cut to 48.
    const Case cases[] {
        { "Fresh Tone", "", "", "Fresh Tone", "Other", "" },
        { "iNiT", "", "", "", "", "Could not save \"iNiT\". Factory names are reserved." },
        { "Other", "Cancel", "Replace the preset \"Other\"?", "", "Other", "" },
        { "Other", "Replace", "Replace the preset \"Other\"?", "Other", "", "" },
        { "Mine", "", "", "Mine", "Other", "" },
        { " ~.Lead ", "", "", "Lead", "Other", "" },
        { "Oth:er", "", "", "", "Other", "Could not save \"Oth:er\". As a file name it becomes \"Other\", the name of another preset." },
        { "123456789012345678901234567890123456789012345678901234567890", "", "",
          "123456789012345678901234567890123456789012345678", "Other", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed + juce::String (" / ") + c.reply);
        // Each case starts from an empty folder holding Other and Mine at gain 2, with Mine
        // current. Gain 8 then marks what a new save writes.
        folder.folder.deleteRecursively();
        setParameter (processor, "gain", 2.0f);
        ASSERT_EQ (manager.saveUserPreset ("Other"), qtx::SaveResult::saved);
        ASSERT_EQ (manager.saveUserPreset ("Mine"), qtx::SaveResult::saved); // the current preset
        setParameter (processor, "gain", 8.0f);

        juce::String asked;
        header.savePresetAs();
        ASSERT_NE (header.getDialog(), nullptr);
        EXPECT_EQ (header.getDialog()->getTextEditor ("name")->getText(), "Mine") << "a user preset keeps its name";
        header.getDialog()->getTextEditor ("name")->setText (c.typed);
        header.getDialog()->triggerButtonClick ("Save");
        runMessages();

        if (auto* question = header.getDialog(); question != nullptr && juce::String (c.reply).isNotEmpty())
        {
            asked = question->getDescription();
            question->triggerButtonClick (c.reply);
            runMessages();
        }

        // The dialog's description joins its title "Save preset" and its message with ". ".
        EXPECT_EQ (asked, juce::String (c.question).isEmpty() ? juce::String() : "Save preset. " + juce::String (c.question));
        if (juce::String (c.savedAs).isNotEmpty())
        {
            EXPECT_EQ (gainSavedIn (c.savedAs), 8.0f);
            EXPECT_EQ (manager.getCurrentPresetName(), c.savedAs);
            // The current entry must point at the file just written, not only carry its name.
            EXPECT_EQ (manager.entries[(size_t) manager.currentIndex].file, folder[juce::String (c.savedAs) + ".qtxpreset"]);
        }
        if (juce::String (c.untouched).isNotEmpty())
        {
            EXPECT_EQ (gainSavedIn (c.untouched), 2.0f);
        }

        if (juce::String (c.warning).isEmpty())
            EXPECT_EQ (header.getDialog(), nullptr);
        else if (auto* warning = header.getDialog(); warning != nullptr)
        {
            EXPECT_EQ (warning->getDescription(), "Save preset. " + juce::String (c.warning));
            // A refused save leaves Mine as the current preset.
            EXPECT_EQ (manager.getCurrentPresetName(), "Mine");
            warning->triggerButtonClick ("OK");
            runMessages();
            EXPECT_EQ (header.getDialog(), nullptr);
        }
        else
            ADD_FAILURE() << "no warning";
    }
}

TEST_F (HeaderTest, FactoryPresetProposesACopyAndEscapeSavesNothing)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    manager.applyPreset (1);
    header.savePresetAs();
    auto* dialog = header.getDialog();
    ASSERT_NE (dialog, nullptr);
    // A factory preset proposes a copy named with " (my)" appended rather than its own name.
    EXPECT_EQ (dialog->getTextEditor ("name")->getText(), manager.entries[1].name + " (my)");

    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessages();

    EXPECT_EQ (header.getDialog(), nullptr);
    // Escape dismisses without saving, so the folder stays empty.
    EXPECT_EQ (folder.folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (HeaderTest, AReplacedDialogsLateAnswerLeavesTheNewOneOpen)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    header.savePresetAs();
    juce::Component::SafePointer<juce::AlertWindow> first (header.getDialog());
    header.savePresetAs();
    auto* second = header.getDialog();

    // The SafePointer turns null once the first dialog has been deleted.
    EXPECT_EQ (first, nullptr) << "opening a dialog replaces the one open";
    // The replaced dialog's dismissal result is delivered here. It must not close or answer the
    // dialog now open.
    runMessages(); // the replaced dialog's answer (0) arrives now

    EXPECT_EQ (header.getDialog(), second);
    EXPECT_TRUE (second->isCurrentlyModal());

    // Its own answer still works.
    second->triggerButtonClick ("Cancel");
    runMessages();
    EXPECT_EQ (header.getDialog(), nullptr);
}

TEST_F (HeaderTest, AnOpenersLateWarningWaitsForTheSaveDialog)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    const juce::String heading = "Donation page", message = "Could not open a web browser for https://example.org/donate.";

    for (const char* reply : { "Cancel", "Save" })
    {
        SCOPED_TRACE (reply);
        header.savePresetAs();
        auto* nameDialog = header.getDialog();
        ASSERT_NE (nameDialog, nullptr);
        nameDialog->getTextEditor ("name")->setText ("Half typ");

        // As the editor's tick reports a browser that could not be opened.
        header.showWarning (heading, message);
        runMessages();

        ASSERT_EQ (header.getDialog(), nameDialog) << "the dialog being typed in stays";
        EXPECT_TRUE (nameDialog->isCurrentlyModal());
        EXPECT_EQ (nameDialog->getTextEditor ("name")->getText(), "Half typ");

        nameDialog->triggerButtonClick (reply);
        runMessages();

        // Whether the user saved or cancelled, the held warning appears afterwards.
        EXPECT_EQ (folder["Half typ.qtxpreset"].existsAsFile(), juce::String (reply) == "Save");
        auto* warning = header.getDialog();
        ASSERT_NE (warning, nullptr) << "the warning comes once the dialog is done";
        EXPECT_EQ (warning->getDescription(), heading + ". " + message);
        warning->triggerButtonClick ("OK");
        runMessages();
        EXPECT_EQ (header.getDialog(), nullptr);
    }
}

TEST_F (HeaderTest, ADialogAnsweredAfterTheHeaderIsGoneTouchesNothing)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    auto doomed = std::make_unique<Header> (processor);
    doomed->savePresetAs();
    doomed.reset();
    // Passes if the message loop runs the dead header's dialog answer without crashing.
    runMessages(); // the dialog died with its header; its answer arrives now
    SUCCEED();
}

TEST_F (HeaderTest, MenuIdsOfPresetsNeverMeetTheCommands)
{
    // More presets than any command id, so a preset's id would pass through them all.
    for (int i = 0; i < 10010; ++i)
        manager.entries.push_back ({ "U" + juce::String (i), false, {}, init });

    std::set<int> presetIds;
    std::map<juce::String, int> commandIds;
    const auto menu = header.buildPresetMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader || item.isSeparator)
            continue;
        // An item counts as a preset when its id is an index + 1 whose entry has the same text.
        // Anything else is a command.
        if (item.itemID > 0 && item.itemID <= (int) manager.entries.size()
            && item.text == manager.entries[(size_t) item.itemID - 1].name)
            presetIds.insert (item.itemID);
        else
            commandIds[item.text] = item.itemID;
    }

    EXPECT_EQ (presetIds.size(), manager.entries.size());
    // Three commands remain once section headers, separators and presets are set aside.
    ASSERT_EQ (commandIds.size(), 3u);
    for (const auto& [text, id] : commandIds)
        EXPECT_EQ (presetIds.count (id), 0u) << text;

    // A dismissed menu and the placeholder do nothing.
    const int revision = manager.revision;
    // 0 is a dismissed menu. Neither it nor the placeholder's id may apply a preset or open a
    // dialog.
    for (const int nothing : { 0, Header::noUserPresetsId })
        header.handleMenuResult (nothing);
    EXPECT_EQ (manager.revision, revision);
    EXPECT_EQ (header.getDialog(), nullptr);

    // Picking the preset whose position once collided with "Save as..." loads that preset.
    header.handleMenuResult (10001);
    EXPECT_EQ (header.getDialog(), nullptr);
    EXPECT_EQ (manager.currentIndex, 10000);
    EXPECT_EQ (manager.getCurrentPresetName(), manager.entries[10000].name);
}

TEST_F (HeaderTest, MenuListsFactoryAndUserSectionsAndGuardsDelete)
{
    const auto itemsOf = [this]
    {
        // Unlike the id test, headers and separators are kept here, so positions count them.
        std::vector<juce::PopupMenu::Item> items;
        const auto menu = header.buildPresetMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back (it.getItem());
        return items;
    };
    const auto factoryCount = manager.entries.size();

    manager.applyPreset (2);
    auto items = itemsOf();
    // The menu holds the FACTORY heading, one item per factory preset, the USER heading, a
    // placeholder and four more items, the Delete entry among them.
    ASSERT_EQ (items.size(), factoryCount + 7);
    EXPECT_EQ (items[0].text, "FACTORY");
    // Preset 2 sits at position 3 because the heading occupies position 0.
    EXPECT_TRUE (items[3].isTicked);
    EXPECT_EQ (items[factoryCount + 1].text, "USER");
    EXPECT_EQ (items[factoryCount + 2].text, "(no user presets yet)");
    EXPECT_FALSE (items[factoryCount + 2].isEnabled);
    EXPECT_EQ (items[factoryCount + 5].text, "Delete \"" + manager.entries[2].name + "\"");
    EXPECT_FALSE (items[factoryCount + 5].isEnabled) << "factory presets cannot be deleted";

    ASSERT_EQ (manager.saveUserPreset ("Keeper"), qtx::SaveResult::saved);
    items = itemsOf();
    // The saved preset replaces the placeholder and becomes current, so it is ticked and may be
    // deleted.
    EXPECT_EQ (items[factoryCount + 2].text, "Keeper");
    EXPECT_TRUE (items[factoryCount + 2].isTicked);
    EXPECT_TRUE (items[factoryCount + 5].isEnabled);
}

TEST_F (HeaderTest, DeleteAsksFirst)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    ASSERT_EQ (manager.saveUserPreset ("Doomed"), qtx::SaveResult::saved);
    const auto file = folder["Doomed.qtxpreset"];

    for (const char* reply : { "Cancel", "Delete" })
    {
        SCOPED_TRACE (reply);
        header.handleMenuResult (Header::deleteId);
        auto* question = header.getDialog();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getDescription(), "Delete preset. Delete preset Doomed?");
        // The file must stay until the question is answered.
        EXPECT_TRUE (file.existsAsFile()) << "nothing goes before the answer";

        question->triggerButtonClick (reply);
        runMessages();

        EXPECT_EQ (header.getDialog(), nullptr);
        EXPECT_EQ (file.existsAsFile(), juce::String (reply) == "Cancel");
    }
    // Deleting the current preset falls back to the first entry in the list.
    EXPECT_EQ (manager.getCurrentPresetName(), manager.entries.front().name);
    // The deleted file lands in the fixture home's trash under files/.
    EXPECT_TRUE (home.trash().getChildFile ("files/Doomed.qtxpreset").existsAsFile());
}

TEST_F (HeaderTest, WithoutATrashDeleteAsksAgainBeforeDeletingForGood)
{
    QTX_SKIP_WITHOUT_DISPLAY();
    ASSERT_EQ (manager.saveUserPreset ("Doomed"), qtx::SaveResult::saved);
    const auto file = folder["Doomed.qtxpreset"];
    // With HOME unset no trash can be found, so a second, permanent-delete question is expected.
    const ScopedEnvironmentVariable noHome { "HOME", nullptr };

    for (const char* secondReply : { "Cancel", "Delete" })
    {
        SCOPED_TRACE (secondReply);
        header.handleMenuResult (Header::deleteId);
        // The first question is answered with Delete each round, so only the second reply decides.
        header.getDialog()->triggerButtonClick ("Delete");
        runMessages();

        auto* question = header.getDialog();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getDescription(), "Delete preset. The trash cannot be used. Delete preset Doomed permanently?");
        EXPECT_TRUE (file.existsAsFile());

        question->triggerButtonClick (secondReply);
        runMessages();
        EXPECT_EQ (file.existsAsFile(), juce::String (secondReply) == "Cancel");
    }
}

TEST_F (HeaderTest, BypassMirrorsTheParameterAndItsButtonIsOneGesture)
{
    GestureRecorder host (processor, "bypass");
    auto& repaints = RepaintCounter::installOn (header);

    // Set from outside the header, as host automation would. The header picks the change up
    // through the message loop.
    setParameter (processor, "bypass", 1.0f); // as host automation would
    runMessages();
    EXPECT_TRUE (header.bypassed);
    EXPECT_GE (repaints.repaints, 1);
    header.setCachedComponentImage (nullptr);

    click ("Bypass");
    runMessages();
    EXPECT_FALSE (header.bypassed);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    // A click on the button is one begin and end pair around a single value change.
    EXPECT_EQ (host.changesInside, 1);
}

TEST_F (HeaderTest, PowerSymbolIsLitUnlessBypassed)
{
    juce::Component window;
    window.setSize (1600, 800);
    window.addAndMakeVisible (header);
    // At 1600 × 64 the bypass button is 48 pixels square at (1530, 8), so its centre is (1554, 32)
    // and 11 below that is y 43. The half pixel samples the pixel's centre.
    const juce::Point<float> ringBottom (1554.5f, 43.0f); // the ring about the button's centre, radius 11

    for (const bool bypass : { false, true })
    {
        setParameter (processor, "bypass", bypass ? 1.0f : 0.0f);
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (bypass ? "bypassed" : "on") + " at scale " + juce::String (scale));
            const auto ring = pixelAt (snapshot (header, scale), ringBottom, scale);
            if (bypass)
                EXPECT_LT (std::abs (ring.getRed() - ring.getGreen()), 20) << "grey: " << ring.toString();
            else
                EXPECT_GT (ring.getRed(), 2 * ring.getGreen() + 60) << "lit: " << ring.toString();
        }
    }
}

TEST_F (HeaderTest, ButtonsScaleWithTheHeaderHeight)
{
    struct Case { int width, height; juce::Rectangle<int> name, bypass; };
    // Bounds follow the height. The bypass side is about three quarters of it: 36 at 48, 48 at 64,
    // 76 at 102.
    const Case cases[] {
        { 1200, 48, { 490, 10, 279, 27 }, { 1148, 6, 36, 36 } },
        { 1600, 64, { 654, 14, 372, 36 }, { 1530, 8, 48, 48 } },
        { 2560, 102, { 1042, 22, 593, 57 }, { 2438, 13, 76, 76 } },
    };

    for (const auto& c : cases)
    {
        header.setSize (c.width, c.height);
        EXPECT_EQ (childTitled (header, "Presets").getBounds(), c.name);
        EXPECT_EQ (childTitled (header, "Bypass").getBounds(), c.bypass);
    }
}

TEST_F (HeaderTest, GrainButtonSwitchesAndReports)
{
    std::vector<bool> reported;
    header.onGrainChanged = [&] (bool on) { reported.push_back (on); };
    int manuals = 0;
    header.onManual = [&] { ++manuals; };

    click ("Film grain on/off");
    click ("Film grain on/off");
    click ("Manual");

    // The grain starts on, so two clicks report off and then on. The manual button calls its own
    // callback once.
    EXPECT_EQ (reported, (std::vector<bool> { false, true }));
    EXPECT_EQ (manuals, 1);
}
} // namespace
} // namespace qtx::test
