#include "ProcessorTestSupport.h"
#include "TestFiles.h"
#include "core/SafeXml.h"

#include <gtest/gtest.h>

// JUCE's parser loops forever on a processing instruction followed by text inside an element;
// such text must be refused before it gets there (found by the preset-file fuzzer).
TEST (SafeXml, RefusesProcessingInstructionsButTheLeadingDeclaration)
{
    struct Case { const char* text; bool refused; };
    const Case cases[] {
        { "<A><?p?>Z</A>", true },
        { "<A><B c=\"1\"x y=\"0\"<?p?>\nZ d=\"/>", true },
        { "<?xml version=\"1.0\"?><A><?p?>Z</A>", true },
        { "<?xml version=\"1.0\"", true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<A><B c=\"1\"/></A>", false },
        { "  <A b=\"?\"/>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (qtx::hasInnerProcessingInstruction (c.text), c.refused) << c.text;
}

// JUCE's strings and parser step over the end of the text when it ends inside a multi-byte
// character, so text that is not UTF-8 never reaches them (found by the state fuzzer).
TEST (SafeXml, ParsesOnlyUtf8)
{
    struct Case { std::string bytes; const char* name; };
    const Case cases[] {
        { "<?xml version=\"1.0\"?><A b=\"x\"/>", "x" },
        { "\xEF\xBB\xBF<A b=\"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\"/>", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC" },
        { std::string ("<A b=\"x\"/>\0\xF0", 13), "x" },
        { "<A b=\"\xF0", nullptr },
        { "<A b=\"\xE2\x82", nullptr },
        { "<A b=\"\x80\"/>", nullptr },
        { "<A b=\"\xC3(\"/>", nullptr },
        { std::string ("\xFF\xFE<\0A\0/\0>\0", 10), nullptr }, // UTF-16
        { "", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto xml = qtx::parseOutsideXml (c.bytes.data(), c.bytes.size());
        ASSERT_EQ (xml != nullptr, c.name != nullptr) << c.bytes;
        if (xml != nullptr)
        {
            EXPECT_EQ (xml->getStringAttribute ("b"), juce::String::fromUTF8 (c.name)) << c.bytes;
        }
    }
}

namespace
{
/** Bytes framed as juce::AudioProcessor::copyXmlToBinary frames them. */
juce::MemoryBlock binaryXml (const std::string& text, int length, juce::uint32 magic = 0x21324356)
{
    juce::MemoryBlock block;
    block.append (&magic, 4);
    block.append (&length, 4);
    block.append (text.data(), text.size());
    return block;
}
} // namespace

TEST (SafeXml, BinaryBlockFraming)
{
    struct Case { juce::MemoryBlock bytes; bool parsed; };
    const Case cases[] {
        { binaryXml ("<A/>x\0", 6), true },
        { binaryXml ("<A/><?p?>Z", 4), true }, // only the stated length is read
        { binaryXml ("<A/>", 1000), true },     // a length past the end stops at the end
        { binaryXml ("<A/>", 4, 0x21324357), false },
        { binaryXml ("<A/>", 0), false },
        { binaryXml ("<A/>", -4), false },
        { binaryXml ("", 4), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (qtx::parseOutsideBinaryXml (c.bytes.getData(), (int) c.bytes.getSize()) != nullptr, c.parsed)
            << c.bytes.toBase64Encoding();
}

// Text that would hang the parser, and text that is not UTF-8, leave the state as it was and
// make no preset.
TEST (SafeXml, RefusedStateAndPresetAreIgnored)
{
    const std::string texts[] {
        "<QUENTARIXSTATE><?p?>Z<PARAM id=\"gain\" value=\"9\"/></QUENTARIXSTATE>",
        "<QUENTARIXSTATE><PARAM id=\"gain\" value=\"9\"/><PARAM id=\"x\xC3(\"/></QUENTARIXSTATE>",
    };

    for (const auto& text : texts)
    {
        QuentarixProcessor processor;
        qtx::test::setParameter (processor, "gain", 3.0f);
        const auto block = binaryXml (text + '\0', (int) text.size());
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_NEAR (qtx::test::getParameter (processor, "gain"), 3.0f, 1.0e-6f) << text;

        const qtx::test::TemporaryFolder folder;
        const auto file = folder["refused.qtxpreset"];
        const auto fileText = "<?xml version=\"1.0\"?>\n" + text;
        file.replaceWithData (fileText.data(), fileText.size());
        EXPECT_FALSE (qtx::PresetManager::readPresetFile (file).isValid()) << text;
    }
}
