// Writes one PNG per widget and state, at display scales 1 and 2, into a folder: a way to look
// at the widget kit (the foot switch is left out: it is invisible, its page draws the pedal) (dials centred and turning about their centre, glows registered with
// their controls, text crisp at scale 2) without opening the window.

#include "core/QuentarixProcessor.h"
#include "ui/Theme.h"
#include "ui/widgets/ArtButton.h"
#include "ui/widgets/ChannelSwitch.h"
#include "ui/widgets/ChoiceSelector.h"
#include "ui/widgets/DialKnob.h"
#include "ui/widgets/LatchButton.h"
#include "ui/widgets/LightBarSlider.h"
#include "ui/widgets/MiniButton.h"
#include "ui/widgets/ModuleToggle.h"
#include "ui/widgets/PanelButton.h"
#include "ui/widgets/RockerSwitch.h"
#include "ui/widgets/SegmentSwitch.h"
#include "ui/widgets/TunerDisplay.h"
#include "ui/widgets/WordSwitch.h"

#include <iostream>

namespace
{
using namespace qtx::ui;

/** A dark stage with a margin, so glows and rings that reach past a widget's bounds show. */
class Stage : public juce::Component
{
public:
    // The stage is twice this margin wider and taller than its widget, so glows reaching past the
    // widget land in the snapshot. A 96 by 96 dial gives a 144 by 144 stage.
    static constexpr int margin = 24;

    // Filling the whole stage gives every snapshot the theme background behind the widget and its
    // margin.
    void paint (juce::Graphics& g) override { g.fillAll (Theme::background); }

    /** Adds the widget at the given size inside the margin and keeps it. */
    template <typename Widget>
    Widget& place (std::unique_ptr<Widget> widget, int width, int height)
    {
        // The reference is taken before the unique_ptr is moved into parts. The widget stays at
        // the same heap address, so the returned reference stays valid for the stage's life.
        auto& w = *widget;
        w.setBounds (margin, margin, width, height);
        addAndMakeVisible (w);
        // The stage takes the size of the most recently placed widget plus the margin on each
        // side.
        setSize (width + 2 * margin, height + 2 * margin);
        parts.push_back (std::move (widget));
        return w;
    }

    // These own the placed widgets. Members are destroyed in reverse order, so dialAttachment goes
    // before the dial it is bound to.
    std::vector<std::unique_ptr<juce::Component>> parts;
    // setupDial fills this with the attachment binding the dial to its parameter. Keeping it here
    // makes it live exactly as long as the shot's stage.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> dialAttachment;
};

// One picture to make. name becomes the file stem, and build places a single widget on a fresh
// stage and sets up parameters on a fresh processor.
struct Shot
{
    juce::String name;
    std::function<void (Stage&, QuentarixProcessor&)> build;
};

// The pointer from getParameter is dereferenced unchecked, so every id passed here must exist in
// the processor's apvts.
juce::RangedAudioParameter& parameter (QuentarixProcessor& processor, const juce::String& id)
{
    return *processor.apvts.getParameter (id);
}

// value is in the parameter's own range and is converted to 0..1 before notifying. A boolean such
// as ampOn takes 0 or 1, and a choice such as channel takes its index.
void set (QuentarixProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

// Four styles times three values make 12 shots, and the four looks add four more, 16 in all.
std::vector<Shot> dialShots()
{
    std::vector<Shot> shots;
    const char* styles[] { "amp", "ghost", "city", "post" };
    const std::pair<const char*, float> values[] { { "min", 0.0f }, { "mid", 0.5f }, { "max", 1.0f } };

    // The style index passed to DialKnob follows the order of styles, so 0 is "amp" and 3 is
    // "post".
    for (int style = 0; style < 4; ++style)
        for (const auto& [valueName, proportion] : values)
            shots.push_back ({ juce::String ("dial-") + styles[style] + "-" + valueName,
                               [style, proportion = proportion] (Stage& stage, QuentarixProcessor& processor)
                               {
                                   auto& dial = stage.place (std::make_unique<DialKnob> (style), 96, 96);
                                   detail::setupDial (dial, processor.apvts, "gain", "GAIN", stage.dialAttachment, stage);
                                   // proportion is already normalised, so it bypasses set(). It is
                                   // applied after the attachment exists, so the change reaches
                                   // the dial through it.
                                   parameter (processor, "gain").setValueNotifyingHost (proportion);
                               } });

    // Each look puts one state on a default-constructed dial. The "small" entry changes nothing
    // itself, and its name alone picks the smaller size below.
    const std::pair<const char*, std::function<void (DialKnob&)>> looks[] {
        { "dial-post-dim", [] (DialKnob& d) { d.setGlowLevel (0.0f); } },
        { "dial-post-hovered", [] (DialKnob& d) { d.hovered = true; } },
        { "dial-post-pressed", [] (DialKnob& d) { d.pressed = true; } },
        { "dial-post-small", [] (DialKnob&) {} },
    };

    for (const auto& [name, look] : looks)
        shots.push_back ({ name, [look = look, small = juce::String (name).endsWith ("small")] (Stage& stage, QuentarixProcessor& processor)
                           {
                               // Only dial-post-small is 40 by 40, and the other three looks are
                               // 96 by 96.
                               const int size = small ? 40 : 96;
                               auto& dial = stage.place (std::make_unique<DialKnob>(), size, size);
                               detail::setupDial (dial, processor.apvts, "gain", "GAIN", stage.dialAttachment, stage);
                               look (dial);
                           } });
    return shots;
}

std::vector<Shot> switchShots()
{
    std::vector<Shot> shots;

    // Both states go through five shots each, ten in all, named with an "-off" or "-on" suffix.
    for (const bool on : { false, true })
    {
        const juce::String state = on ? "on" : "off";
        shots.push_back ({ "rocker-" + state, [on] (Stage& stage, QuentarixProcessor& processor)
                           {
                               // The parameter is set before the switch is created around it, so
                               // the widget starts from the state being shown.
                               set (processor, "ampOn", on ? 1.0f : 0.0f);
                               auto& rocker = stage.place (std::make_unique<RockerSwitch> (parameter (processor, "ampOn")), 34, 56);
                               // area is set to the whole widget bounds, as nothing else lays the
                               // rocker out here.
                               rocker.area = rocker.getLocalBounds().toFloat();
                           } });
        shots.push_back ({ "module-toggle-" + state, [on] (Stage& stage, QuentarixProcessor& processor)
                           {
                               set (processor, "gateOn", on ? 1.0f : 0.0f);
                               auto& toggle = stage.place (std::make_unique<ModuleToggle>(), 40, 40);
                               toggle.attach (parameter (processor, "gateOn"));
                           } });
        shots.push_back ({ "latch-" + state, [on] (Stage& stage, QuentarixProcessor& processor)
                           {
                               set (processor, "synSync", on ? 1.0f : 0.0f);
                               auto& latch = stage.place (std::make_unique<LatchButton> (parameter (processor, "synSync"), "SYNC"), 48, 48);
                               // As with the rocker, the latch draws into an area covering its
                               // full bounds.
                               latch.area = latch.getLocalBounds().toFloat();
                               latch.subLabel = "SYNC";
                           } });
        shots.push_back ({ "mini-limit-" + state, [on] (Stage& stage, QuentarixProcessor& processor)
                           {
                               set (processor, "limitOn", on ? 1.0f : 0.0f);
                               // The toggle kind takes a pointer to its parameter, here limitOn.
                               stage.place (std::make_unique<MiniButton> (MiniButton::Kind::toggle, &parameter (processor, "limitOn"), "LIMIT"), 64, 22);
                           } });
        shots.push_back ({ "mini-lock-" + state, [on] (Stage& stage, QuentarixProcessor& processor)
                           {
                               set (processor, "inLock", on ? 1.0f : 0.0f);
                               // The lock kind is shown with an empty label at 26 by 26.
                               stage.place (std::make_unique<MiniButton> (MiniButton::Kind::lock, &parameter (processor, "inLock"), ""), 26, 26);
                           } });
    }

    shots.push_back ({ "mini-auto-listening", [] (Stage& stage, QuentarixProcessor&)
                       {
                           // The action kind has no parameter (nullptr). progress is set directly
                           // to 0.5 to show the listening state halfway.
                           auto& button = stage.place (std::make_unique<MiniButton> (MiniButton::Kind::action, nullptr, "AUTO"), 64, 22);
                           button.progress = 0.5f;
                       } });
    shots.push_back ({ "panel-button", [] (Stage& stage, QuentarixProcessor&)
                       { stage.place (std::make_unique<PanelButton> ("LOAD IR"), 110, 30); } });
    shots.push_back ({ "panel-button-hovered", [] (Stage& stage, QuentarixProcessor&)
                       { stage.place (std::make_unique<PanelButton> ("LOAD IR"), 110, 30).hovered = true; } });
    shots.push_back ({ "art-button", [] (Stage& stage, QuentarixProcessor&)
                       {
                           auto& button = stage.place (std::make_unique<ArtButton>(), 90, 30);
                           // The shot supplies the button's drawing itself: an accent outline
                           // inset by one pixel and centred text. The bool argument is ignored.
                           button.onPaint = [] (juce::Graphics& g, juce::Rectangle<float> area, bool)
                           {
                               g.setColour (Theme::accent);
                               g.drawRoundedRectangle (area.reduced (1.0f), 4.0f, 1.0f);
                               // The font height is half the button's height, 15 for the
                               // 30-pixel-high button.
                               g.setFont (Theme::font (area.getHeight() * 0.5f, 3, 0.3f));
                               g.drawText ("DONATE", area, juce::Justification::centred);
                           };
                       } });
    return shots;
}

std::vector<Shot> selectorShots()
{
    std::vector<Shot> shots;

    // hoverSide takes 0 for idle, -1 for the left side and 1 for the right.
    const std::pair<const char*, int> hoverSides[] { { "idle", 0 }, { "hover-left", -1 }, { "hover-right", 1 } };
    for (const auto& [sideName, hover] : hoverSides)
        shots.push_back ({ juce::String ("choice-speaker-") + sideName, [hover = hover] (Stage& stage, QuentarixProcessor& processor)
                           { stage.place (std::make_unique<ChoiceSelector> (parameter (processor, "speaker")), 220, 30).hoverSide = hover; } });

    for (const int mode : { 0, 1 })
        shots.push_back ({ "segment-mode-" + juce::String (mode), [mode] (Stage& stage, QuentarixProcessor& processor)
                           {
                               // The mode goes through set(), so 0 and 1 are values in cabMode's
                               // own range, not normalised ones.
                               set (processor, "cabMode", (float) mode);
                               stage.place (std::make_unique<SegmentSwitch> (parameter (processor, "cabMode"), juce::StringArray { "SIM", "IR" }), 120, 28);
                           } });

    for (const int mode : { 0, 1 })
        shots.push_back ({ "word-synth-" + juce::String (mode), [mode] (Stage& stage, QuentarixProcessor& processor)
                           {
                               set (processor, "synMode", (float) mode);
                               auto& words = stage.place (std::make_unique<WordSwitch> (parameter (processor, "synMode"), Theme::accent), 260, 40);
                               words.words[0] = "HUMAN";
                               words.words[1] = "QUENTARIX";
                               words.wordColours[0] = juce::Colour (0xff3dff7e);
                               words.wordColours[1] = juce::Colour (0xffff2a36);
                               // The boxes are in the widget's local coordinates. The first spans
                               // x 16 to 86 and the second x 130 to 240, both inside the 260-pixel
                               // width.
                               words.boxes[0] = { 16.0f, 12.0f, 70.0f, 16.0f };
                               words.boxes[1] = { 130.0f, 12.0f, 110.0f, 16.0f };
                           } });

    for (const int channel : { 0, 1, 2 })
        shots.push_back ({ "channel-" + juce::String (channel), [channel] (Stage& stage, QuentarixProcessor& processor)
                           {
                               set (processor, "channel", (float) channel);
                               // Room for the halo: the switch clips it at its bounds, as on the amp page.
                               auto& channels = stage.place (std::make_unique<ChannelSwitch> (parameter (processor, "channel")), 300, 110);
                               for (size_t i = 0; i < 3; ++i)
                               {
                                   // The buttons sit 80 apart at x 40, 120 and 200, each 70 wide,
                                   // so the last ends at 270 inside the 300-pixel switch. Each LED
                                   // is 14 in from its button's left edge and at y 55, half way
                                   // down the 39 to 71 band.
                                   channels.positions[i] = { 40.0f + 80.0f * (float) i, 39.0f, 70.0f, 32.0f };
                                   channels.ledCentres[i] = { 54.0f + 80.0f * (float) i, 55.0f };
                               }
                           } });

    // These values are normalised and are passed to setValueNotifyingHost without conversion.
    for (const float value : { 0.0f, 0.5f, 1.0f })
        shots.push_back ({ "light-bar-" + juce::String (value, 1), [value] (Stage& stage, QuentarixProcessor& processor)
                           {
                               parameter (processor, "ctMix").setValueNotifyingHost (value);
                               auto& bar = stage.place (std::make_unique<LightBarSlider> (parameter (processor, "ctMix"), Theme::accent), 200, 40);
                               bar.bar = { 10.0f, 28.0f, 190.0f, 28.0f };
                               bar.label = "MIX";
                               // Only the 1.0 shot is drawn hovered.
                               bar.hovered = value > 0.9f;
                           } });
    return shots;
}

std::vector<Shot> tunerShots()
{
    std::vector<Shot> shots;
    // Each reading is written positionally in the field order of TunerDisplay::Reading.
    // "tuner-off" uses the default-constructed reading.
    const std::pair<const char*, TunerDisplay::Reading> readings[] {
        { "tuner-off", {} },
        { "tuner-listening", { true, false, {}, 0.0f, 0.0f } },
        { "tuner-flat", { true, true, "E2", -24.0f, 81.3f } },
        { "tuner-in-tune", { true, true, "A2", 1.2f, 110.1f } },
        { "tuner-sharp", { true, true, "D3", 38.0f, 149.6f } },
    };

    for (const auto& [name, reading] : readings)
        shots.push_back ({ name, [reading = reading] (Stage& stage, QuentarixProcessor&)
                           {
                               auto& tuner = stage.place (std::make_unique<TunerDisplay>(), 320, 64);
                               for (int tick = 0; tick < 30; ++tick) // let the meter and glow settle
                                   tuner.setReading (reading);
                           } });
    return shots;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // juce::FileOutputStream writes after any existing content, so the old file is deleted first
    // to replace it rather than append to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // This is false when the file cannot be opened or the PNG cannot be written.
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly one argument, the output folder, is accepted.
    if (argc != 2)
    {
        std::cerr << "usage: gallery OUT_FOLDER\n";
        return 2;
    }

    // The GUI initialiser must exist before any component is made or snapshotted. The fonts value
    // is held until main returns, so whatever it keeps stays loaded while the pictures are drawn.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto fonts = Theme::acquireFonts();
    // A relative path is resolved against the working directory, and an absolute one is used as
    // given.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // createDirectory also succeeds when the folder already exists, so earlier pictures are
    // overwritten file by file.
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::vector<Shot> shots;
    // The groups are concatenated in this order, which is also the order the files are written.
    for (auto&& group : { dialShots(), switchShots(), selectorShots(), tunerShots() })
        shots.insert (shots.end(), group.begin(), group.end());

    int written = 0;
    for (const auto& shot : shots)
    {
        // Every shot gets a new processor and stage, so parameter values set by one shot never
        // carry into the next.
        QuentarixProcessor processor;
        Stage stage;
        shot.build (stage, processor);

        for (const int scale : { 1, 2 })
        {
            // The same stage is snapshotted at scales 1 and 2. A 144 by 144 stage gives 144 and
            // 288 pixel squares, for example.
            const auto image = stage.createComponentSnapshot (stage.getLocalBounds(), true, (float) scale);
            const auto file = folder.getChildFile (shot.name + "@" + juce::String (scale) + "x.png");

            if (! writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                // The first failed write ends the run, and files already written stay in the
                // folder.
                return 1;
            }
            // Two files are counted per shot, so the total is twice the number of shots.
            ++written;
        }
    }

    std::cout << written << " pictures in " << folder.getFullPathName() << "\n";
    return 0;
}
