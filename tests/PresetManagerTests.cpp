#include "TestFiles.h"

#include "core/FactoryPresets.h"
#include "core/QuentarixProcessor.h"
#include "core/SafeXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using qtx::test::ScopedPresetFolder;
using qtx::test::TemporaryFolder;

/** Records the host traffic of parameter changes, in order. */
struct HostLog : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' gesture begin, 'c' change, 'e' gesture end
        int index;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ 'c', index }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index }); }

    std::vector<Event> events;
};

juce::RangedAudioParameter& parameter (QuentarixProcessor& processor, const juce::String& id)
{
    return *processor.apvts.getParameter (id);
}

float realValue (QuentarixProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void setReal (QuentarixProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

/** The IDs whose values the log shows changing; fails unless every change is its own gesture. */
std::set<juce::String> changedIds (QuentarixProcessor& processor, const HostLog& log)
{
    std::set<juce::String> ids;
    const auto& events = log.events;
    EXPECT_EQ (events.size() % 3, 0u);

    for (size_t i = 0; i + 2 < events.size(); i += 3)
    {
        const int index = events[i].index;
        EXPECT_EQ (events[i].kind, 'b');
        EXPECT_EQ (events[i + 1].kind, 'c');
        EXPECT_EQ (events[i + 2].kind, 'e');
        EXPECT_EQ (events[i + 1].index, index);
        EXPECT_EQ (events[i + 2].index, index);
        ids.insert (dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index])->getParameterID());
    }

    return ids;
}

int indexOf (const qtx::PresetManager& presets, const juce::String& name)
{
    for (size_t i = 0; i < presets.entries.size(); ++i)
        if (presets.entries[i].name == name)
            return (int) i;

    return -1;
}

TEST (FactoryPresets, NamesAndValuesAreValid)
{
    const juce::StringArray expectedNames { "Init", "Off-Worlder", "The City Is Breathing", "R2-D69", "Tridant Gate",
                                            "Chippin' In", "Burn Corpo Shit", "DJ-1NT", "No Sky", "Empathy",
                                            "WHISKEY BUSINESS", "Brain Implant", "The Wall", "800mg Melatonin",
                                            "Enforcer's March" };
    QuentarixProcessor processor;
    const auto& presets = qtx::getFactoryPresets();
    ASSERT_EQ ((int) presets.size(), expectedNames.size());

    for (size_t i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (presets[i].name);
        EXPECT_EQ (juce::String (presets[i].name), expectedNames[(int) i]);
        std::set<juce::String> seen;

        for (const auto& [id, value] : presets[i].values)
        {
            auto* p = processor.apvts.getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            EXPECT_TRUE (seen.insert (id).second) << id << " listed twice";
            const auto& range = p->getNormalisableRange();
            EXPECT_TRUE (value >= range.start && value <= range.end) << id << " " << value;
            EXPECT_NEAR (range.snapToLegalValue (value), value, 1.0e-4f) << id << " is off its grid";
        }

        const auto state = processor.presetManager->buildFactoryState ((int) i);
        EXPECT_EQ (state.getNumChildren(), processor.getParameters().size() - 1); // all but "bypass"
        EXPECT_FALSE (state.getChildWithProperty ("id", "bypass").isValid());
        EXPECT_EQ (state["irPath"].toString() + state["irPathB"].toString(), "");
    }
}

// Each designed preset changes exactly the parameters it lists, each in its own gesture;
// "Init" takes them all back.
TEST (FactoryPresets, ApplyChangesExactlyTheListedParameters)
{
    QuentarixProcessor processor;
    auto& presets = *processor.presetManager;
    HostLog log;
    processor.addListener (&log);

    for (size_t i = 1; i < qtx::getFactoryPresets().size(); ++i)
    {
        const auto& preset = qtx::getFactoryPresets()[i];
        SCOPED_TRACE (preset.name);
        std::set<juce::String> listed;
        for (const auto& pair : preset.values)
            listed.insert (pair.id);

        log.events.clear();
        presets.applyPreset ((int) i);
        EXPECT_EQ (changedIds (processor, log), listed);
        EXPECT_EQ (presets.getCurrentPresetName(), preset.name);
        EXPECT_FALSE (presets.isCurrentPresetModified());

        for (const auto& [id, value] : preset.values)
            EXPECT_NEAR (realValue (processor, id), value, 1.0e-4f) << id;

        log.events.clear();
        presets.applyPreset (0);
        EXPECT_EQ (changedIds (processor, log), listed);
    }

    processor.removeListener (&log);
}

TEST (FactoryPresets, LocksKeepInputGainAndLimiter)
{
    QuentarixProcessor processor;
    auto& presets = *processor.presetManager;
    setReal (processor, "inGain", 6.0f);
    setReal (processor, "inLock", 1.0f);
    setReal (processor, "limitOn", 0.0f);
    setReal (processor, "limitLock", 1.0f);
    setReal (processor, "bypass", 1.0f);
    setReal (processor, "preBypass", 1.0f);
    HostLog log;
    processor.addListener (&log);

    presets.applyPreset (indexOf (presets, "Off-Worlder"));

    const auto changed = changedIds (processor, log);
    const std::map<juce::String, float> kept { { "inGain", 6.0f }, { "inLock", 1.0f }, { "limitOn", 0.0f },
                                               { "limitLock", 1.0f }, { "bypass", 1.0f } };
    for (const auto& [id, value] : kept)
    {
        EXPECT_EQ (changed.count (id), 0u) << id;
        EXPECT_EQ (realValue (processor, id), value) << id;
    }

    EXPECT_EQ (realValue (processor, "preBypass"), 0.0f); // unlisted, so back to its default
    EXPECT_TRUE (presets.isCurrentPresetModified());      // the kept input gain differs from the preset

    setReal (processor, "inLock", 0.0f);
    presets.applyPreset (presets.currentIndex);
    EXPECT_EQ (realValue (processor, "inGain"), 0.0f);
    processor.removeListener (&log);
}

TEST (FactoryPresets, ApplyClampsTheIndexAndSendsNothingWhenUnchanged)
{
    QuentarixProcessor processor;
    auto& presets = *processor.presetManager;
    const int last = (int) presets.entries.size() - 1;
    ASSERT_EQ (last, 14); // no user folder: only the factory presets

    presets.applyPreset (99);
    EXPECT_EQ (presets.currentIndex, last);
    EXPECT_EQ (presets.getCurrentPresetName(), "Enforcer's March");

    HostLog log;
    processor.addListener (&log);
    const int revision = presets.revision;
    presets.applyPreset (last);
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (presets.revision, revision + 1);
    processor.removeListener (&log);

    presets.applyPreset (-3);
    EXPECT_EQ (presets.currentIndex, 0);
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
}

TEST (FactoryPresets, NonFiniteCurrentValueIsReplaced)
{
    QuentarixProcessor processor;
    auto& gain = parameter (processor, "gain");
    gain.setValueNotifyingHost (std::nanf (""));
    ASSERT_TRUE (std::isnan (realValue (processor, "gain")));
    EXPECT_TRUE (processor.presetManager->isCurrentPresetModified());

    processor.presetManager->applyPreset (0);
    EXPECT_EQ (gain.getValue(), gain.getDefaultValue());
}

TEST (PresetFolder, DefaultIsInTheUsersDocuments)
{
    const ScopedPresetFolder noOverride { juce::File() };
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (qtx::PresetManager::getPresetFolder(), documents.getChildFile ("VARLOK/QUENTARIX-7730H/Presets"));
}

class UserPresets : public ::testing::Test
{
protected:
    UserPresets() { processor.emplace(); }

    qtx::PresetManager& presets() { return *processor->presetManager; }
    juce::File presetFile (const juce::String& name) { return temp[name + ".qtxpreset"]; }

    std::set<juce::String> filesInFolder()
    {
        std::set<juce::String> names;
        for (const auto& f : temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.insert (f.getFileName());
        return names;
    }

    void writePreset (const juce::String& name, float gain)
    {
        ASSERT_TRUE (presetFile (name).replaceWithText ("<QUENTARIXSTATE><PARAM id=\"gain\" value=\"" + juce::String (gain)
                                                        + "\"/></QUENTARIXSTATE>"));
    }

    TemporaryFolder temp;
    ScopedPresetFolder scopedFolder { temp.folder };
    std::optional<QuentarixProcessor> processor;
};

// What a typed name is saved as; an empty result means the save is refused.
TEST_F (UserPresets, TypedNamesBecomeSafeFileNames)
{
    const juce::String sixty = juce::String::repeatedString ("n", 60);
    const juce::String spaceAtCut = juce::String::repeatedString ("x", 47) + " tail";

    struct Case { juce::String typed, saved; };
    const Case cases[] {
        { "init", "" },
        { "WHISKEY business", "" },
        { " \t ", "" },
        { "..", "" },
        { "  Lead Tone  ", "Lead Tone" },
        { "a/b:c", "abc" },
        { sixty, sixty.substring (0, 48) },
        { spaceAtCut, spaceAtCut.substring (0, 47) },
        { "~x", "x" },
        { "~/evil", "evil" },
        { ".hidden", "hidden" },
        { "../../escape", "escape" },
    };

    std::set<juce::String> expectedFiles;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        EXPECT_EQ (presets().saveUserPreset (c.typed), c.saved.isNotEmpty());

        if (c.saved.isEmpty())
            continue;

        expectedFiles.insert (c.saved + ".qtxpreset");
        const auto xml = juce::parseXML (presetFile (c.saved));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), c.saved);
        EXPECT_EQ (presets().getCurrentPresetName(), c.saved);
        EXPECT_EQ (presets().entries[(size_t) presets().currentIndex].name, c.saved);
    }

    EXPECT_EQ (filesInFolder(), expectedFiles);
}

TEST_F (UserPresets, CleanedNameNeverReplacesAnotherPreset)
{
    ASSERT_TRUE (presets().saveUserPreset ("abc"));
    const auto saved = presetFile ("abc").loadFileAsString();
    setReal (*processor, "gain", 1.0f);

    presets().applyPreset (0);
    EXPECT_FALSE (presets().saveUserPreset ("a/b:c"));
    EXPECT_EQ (presetFile ("abc").loadFileAsString(), saved);

    presets().applyPreset (indexOf (presets(), "abc")); // replacing the current preset is fine
    setReal (*processor, "gain", 1.0f);
    EXPECT_TRUE (presets().saveUserPreset ("a/b:c"));
    EXPECT_NE (presetFile ("abc").loadFileAsString(), saved);

    presets().applyPreset (0);
    EXPECT_TRUE (presets().saveUserPreset ("abc")); // typed exactly: saving over it is meant
}

TEST_F (UserPresets, SaveRefusesToReplaceAnythingButAPlainFile)
{
    temp["dir.qtxpreset"].createDirectory();
    const auto elsewhere = temp["elsewhere.txt"];
    ASSERT_TRUE (elsewhere.replaceWithText ("keep"));
    ASSERT_EQ (symlink (elsewhere.getFullPathName().toRawUTF8(), presetFile ("link").getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (presets().saveUserPreset ("dir"));
    EXPECT_FALSE (presets().saveUserPreset ("link"));
    EXPECT_TRUE (temp["dir.qtxpreset"].isDirectory());
    EXPECT_EQ (elsewhere.loadFileAsString(), "keep");
}

TEST_F (UserPresets, ScanListsReadablePresetsInNaturalOrder)
{
    for (const auto* name : { "Tone 10", "Tone 2", "B", "a", "" })
        writePreset (name, 2.0f);

    ASSERT_EQ (mkfifo (presetFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", presetFile ("zero").getFullPathName().toRawUTF8()), 0);
    presetFile ("folder").createDirectory();
    presetFile ("junk").replaceWithText ("not xml <<");
    presetFile ("huge").replaceWithText ("<QUENTARIXSTATE><!-- " + juce::String::repeatedString (" ", 2 * 1024 * 1024)
                                         + " --><PARAM id=\"gain\" value=\"2\"/></QUENTARIXSTATE>");
    temp["other.xml"].replaceWithText ("<QUENTARIXSTATE/>");

    const auto writeText = [this] (const juce::String& name, const std::string& text)
    { ASSERT_TRUE (presetFile (name).replaceWithData (text.data(), text.size())); };
    writeText ("endless entity", qtx::test::endlessEntityXml);
    writeText ("60000 levels", qtx::test::nestedStateXml (60000));
    writeText ("one level too deep", qtx::test::nestedStateXml (qtx::maxOutsideXmlDepth + 1));
    writeText ("Tone 32", qtx::test::nestedStateXml (qtx::maxOutsideXmlDepth));

    presets().rescan();

    juce::StringArray userNames;
    for (const auto& entry : presets().entries)
        if (! entry.isFactory)
            userNames.add (entry.name);

    EXPECT_EQ (userNames, juce::StringArray ({ ".qtxpreset", "a", "B", "Tone 2", "Tone 10", "Tone 32" }));
    EXPECT_EQ (presets().entries.size(), qtx::getFactoryPresets().size() + 6);
}

TEST_F (UserPresets, SavedPresetAppliesBackAndTracksChanges)
{
    setReal (*processor, "gain", 2.5f);
    setReal (*processor, "channel", 0.0f);
    ASSERT_TRUE (presets().saveUserPreset ("Lead"));
    ASSERT_TRUE (presets().saveUserPreset ("Lead"));
    EXPECT_EQ (filesInFolder(), std::set<juce::String> { "Lead.qtxpreset" });
    EXPECT_EQ (indexOf (presets(), "Lead"), (int) presets().entries.size() - 1);

    presets().applyPreset (0);
    EXPECT_EQ (realValue (*processor, "gain"), 7.0f);

    presets().applyPreset (indexOf (presets(), "Lead"));
    EXPECT_EQ (realValue (*processor, "gain"), 2.5f);
    EXPECT_EQ (realValue (*processor, "channel"), 0.0f);
    EXPECT_FALSE (presets().isCurrentPresetModified());

    setReal (*processor, "gain", 3.0f);
    EXPECT_TRUE (presets().isCurrentPresetModified());
}

TEST_F (UserPresets, NonFiniteValueInAFileTakesTheDefault)
{
    writePreset ("broken", 1.0f);
    presetFile ("broken").replaceWithText (presetFile ("broken").loadFileAsString().replace ("\"1\"", "\"nan\""));
    presets().rescan();
    setReal (*processor, "gain", 2.0f);

    presets().applyPreset (indexOf (presets(), "broken"));

    EXPECT_EQ (realValue (*processor, "gain"), 7.0f);
    EXPECT_FALSE (presets().isCurrentPresetModified());
}

TEST_F (UserPresets, DeleteRemovesTheFileAndKeepsTheSound)
{
    setReal (*processor, "gain", 2.5f);
    ASSERT_TRUE (presets().saveUserPreset ("Lead"));
    const int lead = presets().currentIndex;

    EXPECT_FALSE (presets().deleteUserPreset (0));
    EXPECT_FALSE (presets().deleteUserPreset (-1));
    EXPECT_FALSE (presets().deleteUserPreset ((int) presets().entries.size()));

    EXPECT_TRUE (presets().deleteUserPreset (lead));
    EXPECT_FALSE (presetFile ("Lead").exists());
    EXPECT_EQ (presets().getCurrentPresetName(), "Init");
    EXPECT_EQ (presets().currentIndex, 0);
    EXPECT_EQ (presets().entries.size(), qtx::getFactoryPresets().size());
    EXPECT_EQ (realValue (*processor, "gain"), 2.5f);
}

// A preset file written by version 1.0.0 keeps loading, and saving it again gives the same bytes.
TEST_F (UserPresets, GoldenPresetLoadsAndSavesUnchanged)
{
    const auto golden = juce::File (QTX_TEST_DATA_DIR).getChildFile ("Golden Tone.qtxpreset");
    ASSERT_TRUE (golden.copyFileTo (presetFile ("Golden Tone")));
    presets().rescan();

    presets().applyPreset (indexOf (presets(), "Golden Tone"));
    EXPECT_EQ (realValue (*processor, "gain"), 2.5f);
    EXPECT_EQ (realValue (*processor, "channel"), 1.0f);
    EXPECT_EQ (processor->getImpulseStatusText (1), "NOT FOUND: Mesa 212");

    ASSERT_TRUE (presets().saveUserPreset ("Golden Tone"));
    EXPECT_EQ (presetFile ("Golden Tone").loadFileAsString(), golden.loadFileAsString());
    EXPECT_TRUE (presetFile ("Golden Tone").loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QUENTARIXSTATE"));
}
} // namespace
