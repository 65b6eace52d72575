/*
 * Checks the plugin state block: a 4-byte magic, a little-endian 32-bit length, the XML on one
 * line and a final zero byte. wrap builds such blocks around any text, with a chosen magic and
 * length field, so the tests can feed setStateInformation both malformed and lenient input.
 * stateOf and xmlTextOf read a processor's own block back. The tests compare whole blocks byte for
 * byte, and they use presetManager->revision to check that a rejected block caused no preset
 * change.
 */
#include "TestFiles.h"

#include "ProcessorTestSupport.h"
#include "core/QuentarixProcessor.h"
#include "core/SafeXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
juce::MemoryBlock stateOf (QuentarixProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    // Skips the 8-byte header and drops the final zero byte, leaving size - 9 bytes of text.
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

/** A block in the host format around any text, with the length field given. */
juce::MemoryBlock wrap (const juce::String& text, const char* magic = "VC2!", juce::int64 lengthField = -1)
{
    juce::MemoryOutputStream out;
    out.write (magic, 4);
    const auto utf8 = text.toStdString();
    // A negative lengthField writes the true text length. Larger values are narrowed to int, so
    // 0x80000010 arrives with its top bit set.
    out.writeInt ((int) (lengthField >= 0 ? lengthField : (juce::int64) utf8.size()));
    out.write (utf8.data(), utf8.size());
    // The terminating zero, counted neither in the length field nor in the text.
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String stateXml (const juce::String& rootTag, const juce::String& paramId, const juce::String& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + " preset=\"Restored\"><PARAM id=\"" + paramId
         + "\" value=\"" + value + "\"/></" + rootTag + ">";
}

/** The state of stateXml ("QUENTARIXSTATE", "gain", "3") with elements nested inside the
    parameter's element, depth levels deep in all. */
juce::String nestedState (int depth)
{
    // The root and PARAM elements make two levels, so depth 5 puts three <a> levels inside PARAM.
    const int inside = depth - 2;
    return "<QUENTARIXSTATE preset=\"Restored\"><PARAM id=\"gain\" value=\"3\">" + juce::String::repeatedString ("<a>", inside)
         + juce::String::repeatedString ("</a>", inside) + "</PARAM></QUENTARIXSTATE>";
}

/** Sets every parameter to a legal value away from its default. */
void moveEveryParameter (QuentarixProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        // Moves each parameter to the opposite end of the normalised range from its default, so
        // every value differs from its default whatever that default is.
        const float target = parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f;
        parameter->setValueNotifyingHost (target);
    }
}

TEST (PluginState, RoundTripRestoresEverythingByteForByte)
{
    QuentarixProcessor original;
    moveEveryParameter (original);
    juce::ValueTree paths (QuentarixProcessor::stateType);
    // These paths point to files that don't exist, so loading reports them missing while the state
    // must still keep the paths.
    paths.setProperty ("irPath", "/gone/Cab A.wav", nullptr);
    paths.setProperty ("irPathB", "/gone/cab-b.aiff", nullptr);
    original.restoreImpulseFiles (paths);
    original.presetManager->setCurrentPresetName ("My Sound");
    const auto block = stateOf (original);

    QuentarixProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (int i = 0; i < original.getParameters().size(); ++i)
    {
        auto* parameter = restored.getParameters()[i];
        EXPECT_NE (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (40);
        EXPECT_EQ (parameter->getValue(), original.getParameters()[i]->getValue()) << parameter->getName (40);
    }

    // The status shows the file name without its folder or extension.
    EXPECT_EQ (restored.getImpulseStatusText (0), "NOT FOUND: Cab A");
    EXPECT_EQ (restored.getImpulseStatusText (1), "NOT FOUND: cab-b");
    EXPECT_EQ (restored.presetManager->getCurrentPresetName(), "My Sound");
    // A second save must match the first exactly, which shows that the paths, the preset name and
    // every value survived.
    EXPECT_EQ (stateOf (restored), block);
}

TEST (PluginState, BlockIsMagicLengthXmlAndZero)
{
    QuentarixProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length counts only the XML text, not the header or the final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <QUENTARIXSTATE "));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.0.0");
    EXPECT_EQ (xml->getStringAttribute ("preset"), "Init");
    EXPECT_TRUE (xml->hasAttribute ("irPath"));
    EXPECT_TRUE (xml->hasAttribute ("irPathB"));
    EXPECT_EQ (xml->getStringAttribute ("irPath") + xml->getStringAttribute ("irPathB"), "");
    // One child element per parameter.
    EXPECT_EQ (xml->getNumChildElements(), processor.getParameters().size());
}

TEST (PluginState, UnreadableBlocksChangeNothing)
{
    const auto valid = stateXml ("QUENTARIXSTATE", "gain", "3");
    const auto validBlock = wrap (valid);

    struct Case { const char* name; juce::MemoryBlock block; };
    // Each block breaks one rule: a header only, another magic, a zero length, a length with its
    // top bit set, text that isn't XML, a root other than the processor's, nesting one level past
    // qtx::maxOutsideXmlDepth, or an entity declaration.
    const Case cases[] {
        { "eight bytes", juce::MemoryBlock (validBlock.getData(), 8) },
        { "wrong magic", wrap (valid, "VC1!") },
        { "length zero", wrap (valid, "VC2!", 0) },
        { "length with top bit set", wrap (valid, "VC2!", 0x80000010) },
        { "not XML", wrap ("gain=3") },
        { "another root tag", wrap (stateXml ("OTHERSTATE", "gain", "3")) },
        { "nested one level too deep", wrap (nestedState (qtx::maxOutsideXmlDepth + 1)) },
        { "entity declaration", wrap (qtx::test::selfReferringEntityXml) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuentarixProcessor processor;
        const auto before = stateOf (processor);
        const int revision = processor.presetManager->revision;

        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        // A rejected block must leave both the saved state and the preset revision unchanged, so
        // nothing is half applied.
        EXPECT_EQ (stateOf (processor), before);
        EXPECT_EQ (processor.presetManager->revision, revision);
    }
}

TEST (PluginState, LenientBlocksAreRead)
{
    const auto text = stateXml ("quentarixstate", "gain", "3");
    const auto unterminated = wrap (text);

    struct Case { const char* name; juce::MemoryBlock block; };
    // The reader accepts a lower-case root tag, nesting exactly at the limit, a length field
    // larger than the data and a missing final zero.
    const Case cases[] {
        { "lower-case root tag", wrap (text) },
        { "nested as deep as allowed", wrap (nestedState (qtx::maxOutsideXmlDepth)) },
        { "length beyond the data", wrap (text, "VC2!", 100000) },
        { "no terminating zero", juce::MemoryBlock (unterminated.getData(), unterminated.getSize() - 1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuentarixProcessor processor;
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());

        EXPECT_EQ (processor.apvts.getRawParameterValue ("gain")->load(), 3.0f);
        // The preset name comes from the root's preset attribute.
        EXPECT_EQ (processor.presetManager->getCurrentPresetName(), "Restored");
    }
}

TEST (PluginState, NonFiniteValuesTakeTheDefault)
{
    // "1e999" overflows to infinity when parsed, which makes it one more non-finite case.
    for (const auto* value : { "nan", "inf", "-inf", "1e999" })
    {
        SCOPED_TRACE (value);
        QuentarixProcessor processor;
        auto* gain = processor.apvts.getParameter ("gain");
        // gain is moved off its default first, so the check shows that the load replaced the value
        // rather than leaving it as it was.
        gain->setValueNotifyingHost (0.9f);

        const auto block = wrap (stateXml ("QUENTARIXSTATE", "gain", value));
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (gain->getValue(), gain->getDefaultValue());
        EXPECT_TRUE (std::isfinite (processor.apvts.getRawParameterValue ("gain")->load()));
    }
}

// JUCE's tree state takes a parameter's value from any child with its "id", whatever the
// child's type. Only "PARAM" children count; the others are dropped, so a parameter they name
// takes its default as any parameter missing from a state does, never NaN, and the sound stays
// finite and audible.
TEST (PluginState, OnlyParamChildrenSetParameters)
{
    struct Case { const char* children; const char* id; float expected; };
    // gain's default is 7 and channel's is 2. The tag match is case-sensitive here, so a
    // lower-case param is dropped, unlike the root tag.
    const Case cases[] {
        { "<param id=\"gain\" value=\"nan\"/>", "gain", 7.0f },
        { "<X id=\"channel\" value=\"inf\"/>", "channel", 2.0f },
        { "<X id=\"gain\" value=\"9\"/>", "gain", 7.0f },
        { "<PARAM id=\"gain\" value=\"4\"/><X id=\"gain\" value=\"9\"/>", "gain", 4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.children);
        QuentarixProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        // Moved off their defaults so that a restored default shows.
        qtx::test::setParameter (processor, "gain", 3.0f);
        qtx::test::setParameter (processor, "channel", 1.0f);

        const auto block = wrap ("<QUENTARIXSTATE>" + juce::String (c.children) + "</QUENTARIXSTATE>");
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (qtx::test::getParameter (processor, c.id), c.expected);

        const auto saved = juce::parseXML (xmlTextOf (stateOf (processor)));
        ASSERT_NE (saved, nullptr);
        for (const auto* child : saved->getChildIterator())
            EXPECT_TRUE (child->hasTagName ("PARAM")) << child->getTagName();

        // Half a second at 48 kHz, in 512-sample blocks, must stay finite and reach a peak above
        // 0.01.
        const auto output = qtx::test::processInBlocks (processor, qtx::test::pluckedRiff (48000.0, 24000), { 512 });
        const auto* left = output.getReadPointer (0);
        EXPECT_TRUE (std::all_of (left, left + output.getNumSamples(), [] (float x) { return std::isfinite (x); }));
        EXPECT_GT (output.getMagnitude (0, 0, output.getNumSamples()), 0.01f);
        EXPECT_TRUE (std::isfinite (processor.outputLevel.load()));
    }
}

TEST (PluginState, UnknownPresetNameIsShownWithTheIndexKept)
{
    QuentarixProcessor processor;
    auto& presets = *processor.presetManager;
    // The loaded name matches no preset, yet the index set by applyPreset stays. The load counts
    // as exactly one revision and starts unmodified.
    presets.applyPreset (3);
    const int revision = presets.revision;

    const auto block = wrap (stateXml ("QUENTARIXSTATE", "gain", "3"));
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (presets.getCurrentPresetName(), "Restored");
    EXPECT_EQ (presets.currentIndex, 3);
    EXPECT_EQ (presets.revision, revision + 1);
    EXPECT_FALSE (presets.isCurrentPresetModified());
}

// A state saved by version 1.0.0 keeps loading, and saving it again gives the same bytes.
TEST (PluginState, GoldenStateLoadsAndSavesUnchanged)
{
    juce::MemoryBlock golden;
    // QTX_TEST_DATA_DIR names the fixture folder; the test stops if the file can't be read.
    ASSERT_TRUE (juce::File (QTX_TEST_DATA_DIR).getChildFile ("state-1.0.0.bin").loadFileAsData (golden));

    QuentarixProcessor processor;
    processor.setStateInformation (golden.getData(), (int) golden.getSize());

    EXPECT_EQ (processor.presetManager->getCurrentPresetName(), "R2-D69");
    EXPECT_EQ (processor.presetManager->currentIndex, 3);
    EXPECT_TRUE (processor.presetManager->isCurrentPresetModified());
    EXPECT_EQ (processor.apvts.getRawParameterValue ("inGain")->load(), 4.5f);
    EXPECT_EQ (processor.getImpulseStatusText (0), "NOT FOUND: Greenback 412");
    // Saving after loading must reproduce the fixture byte for byte.
    EXPECT_EQ (stateOf (processor), golden);
}
} // namespace
