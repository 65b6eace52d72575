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

    EXPECT_NE (qtx::parseOutsideXml ("<?xml version=\"1.0\"?><A/>"), nullptr);
}

TEST (SafeXml, HangingStateAndPresetAreIgnored)
{
    QuentarixProcessor processor;
    qtx::test::setParameter (processor, "gain", 3.0f);

    const juce::String text ("<QUENTARIXSTATE><?p?>Z<PARAM id=\"gain\" value=\"9\"/></QUENTARIXSTATE>");
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto length = (uint32_t) text.getNumBytesAsUTF8();
    block.append (&length, 4);
    block.append (text.toRawUTF8(), length + 1);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NEAR (qtx::test::getParameter (processor, "gain"), 3.0f, 1.0e-6f);

    const qtx::test::TemporaryFolder folder;
    const auto file = folder["hang.qtxpreset"];
    file.replaceWithText ("<?xml version=\"1.0\"?>\n" + text);
    EXPECT_FALSE (qtx::PresetManager::readPresetFile (file).isValid());
}
