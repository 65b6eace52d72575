#include "ProcessorTestSupport.h"
#include "TestFiles.h"
#include "core/SafeXml.h"

#include <gtest/gtest.h>

namespace
{
/** The deepest nesting of elements below and including xml, text left out. */
int depthOf (const juce::XmlElement& xml)
{
    int deepest = 0;
    for (const auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}

std::string repeated (const char* text, int times)
{
    return juce::String::repeatedString (text, times).toStdString();
}
} // namespace

// Only the plain XML the program writes gets to JUCE's parser, which loops forever on a
// processing instruction followed by text inside an element, expands a DOCTYPE's entities
// without end, and recurses once per level of nesting. Texts let through must nest exactly as
// deep as the parser then finds them, whatever comments, CDATA and attribute values hold.
TEST (SafeXml, LetsOnlyPlainXmlThrough)
{
    const auto deepest = qtx::test::nestedStateXml (qtx::maxOutsideXmlDepth);
    const auto tooDeep = qtx::test::nestedStateXml (qtx::maxOutsideXmlDepth + 1);
    const auto tooDeepBehindSlashes = "<A>" + repeated ("<a b=\"/>\" c='</a>'>", qtx::maxOutsideXmlDepth) + "</A>";

    struct Case { std::string text; int depth; }; // depth 0: refused
    const Case cases[] {
        // processing instructions
        { "<A><?p?>Z</A>", 0 },
        { "<A><B c=\"1\"x y=\"0\"<?p?>\nZ d=\"/>", 0 },
        { "<?xml version=\"1.0\"?><A><?p?>Z</A>", 0 },
        { "<?xml version=\"1.0\"", 0 },
        { "<?xml version=\"1.0\"?><?p?><A/>", 0 },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<A><B c=\"1\"/></A>", 2 },
        { "  <A b=\"?\"/>", 1 },
        // declarations
        { qtx::test::endlessEntityXml, 0 },
        { qtx::test::selfReferringEntityXml, 0 },
        { "<!DOCTYPE A><A/>", 0 },
        { "<!-- x --><!doctype A><A/>", 0 },
        { "<A><!ENTITY a \"x\"></A>", 0 },
        { "<A><!-- <!DOCTYPE x> --></A>", 1 },
        { "<A><!--><!DOCTYPE x>--></A>", 1 }, // a comment ends only after its opening
        { "<A><![CDATA[<!DOCTYPE x><a><a>]]></A>", 1 },
        { "<A><![CDATA[<a>", 0 },
        { "<A><!-- <a>", 0 },
        // references
        { "<A b=\"&amp;&lt;&gt;&quot;&apos;&#13;&#x20AC;&#1114111;\">&#252;&amp;</A>", 1 },
        { "<A b=\"&a;\"/>", 0 },
        { "<A>&a;</A>", 0 },
        { "<A b=\"&#x\"/>", 0 },
        { "<A b=\"&#12a;\"/>", 0 },
        { "<A b=\"&#0;\"/>", 0 },
        { "<A b=\"&#x110000;\"/>", 0 },
        { "<A b=\"&#xD800;\"/>", 0 },
        { "<A b=\"&#00000065;\"/>", 0 },
        // JUCE jumps from an unknown entity to the next ';', into what looks like a value here
        { "<A b=\"&x\"><B c=\"; \">" + repeated ("<a>", 40) + "\"/></A>", 0 },
        // tags
        { "<A b='<a><a>' c=\"/>\"><B/></A>", 2 },
        { "<A\tb = \"1\"c='2'\n/>", 1 },
        { "<A \"><a><a></a></a></A>", 0 },
        { "<A b=1/>", 0 },
        { "<A b/>", 0 },
        { "< A/>", 0 },
        { "<A <!-- c --> b=\"1\"/>", 0 },
        { "<A/ >", 0 },
        { "<A \xC3\xA4=\"1\"/>", 0 },
        { "text", 0 },
        { "", 0 },
        // nesting
        { deepest, qtx::maxOutsideXmlDepth },
        { tooDeep, 0 },
        { tooDeepBehindSlashes, 0 },
        { "<A>" + repeated ("<a/>", 100) + repeated ("<a></a>", 100) + "</A>", 2 },
        { "<A></A>" + repeated ("<a>", 40), 1 }, // nothing after the root element is read
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto text = juce::String::fromUTF8 (c.text.data(), (int) c.text.size());
        const bool accepted = qtx::isPlainXml (text);
        EXPECT_EQ (accepted, c.depth > 0);

        if (accepted && c.depth > 0)
        {
            const auto xml = juce::parseXML (text);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (depthOf (*xml), c.depth);
        }
    }
}

// Whatever a name or path holds, the XML JUCE writes for it passes, in both of the formats
// the program writes (state blocks on one line, preset files indented).
TEST (SafeXml, WrittenXmlPassesWhateverItHolds)
{
    juce::String everything;
    for (juce::juce_wchar c = 1; c < 128; ++c)
        everything += juce::String::charToString (c);
    everything += juce::String::fromUTF8 ("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xB8 \xEF\xBF\xBF");

    juce::XmlElement root ("QUENTARIXSTATE");
    root.setAttribute ("irPath", everything);
    root.setAttribute ("presetName", everything);
    root.createNewChildElement ("PARAM")->setAttribute ("id", everything);
    root.addTextElement (everything);

    for (const auto& format : { juce::XmlElement::TextFormat().singleLine(), juce::XmlElement::TextFormat() })
    {
        const auto text = root.toString (format);
        EXPECT_TRUE (qtx::isPlainXml (text)) << text;

        const auto read = qtx::parseOutsideXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_NE (read, nullptr);
        EXPECT_EQ (read->getStringAttribute ("presetName"), everything);
    }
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

// Text that would hang the parser or overflow its stack, and text that is not UTF-8, leave
// the state as it was and make no preset.
TEST (SafeXml, RefusedStateAndPresetAreIgnored)
{
    const std::string texts[] {
        "<QUENTARIXSTATE><?p?>Z<PARAM id=\"gain\" value=\"9\"/></QUENTARIXSTATE>",
        "<QUENTARIXSTATE><PARAM id=\"gain\" value=\"9\"/><PARAM id=\"x\xC3(\"/></QUENTARIXSTATE>",
        qtx::test::endlessEntityXml,
        qtx::test::selfReferringEntityXml,
        qtx::test::nestedStateXml (60000), // the reported 420 KB file
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substr (0, 100));
        QuentarixProcessor processor;
        qtx::test::setParameter (processor, "gain", 3.0f);
        const auto block = binaryXml (text + '\0', (int) text.size());
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_NEAR (qtx::test::getParameter (processor, "gain"), 3.0f, 1.0e-6f);

        const qtx::test::TemporaryFolder folder;
        const auto file = folder["refused.qtxpreset"];
        file.replaceWithData (text.data(), text.size());
        EXPECT_FALSE (qtx::PresetManager::readPresetFile (file).isValid());
    }
}
