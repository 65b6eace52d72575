#pragma once

#include "ui/DesktopOpener.h"
#include "ui/widgets/ArtButton.h"
#include "ui/widgets/GlowImageCache.h"
#include "ui/widgets/PanelButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class QuentarixProcessor;

namespace qtx::ui
{
/** The title bar: logo and title, the preset bar (previous, name field with the preset menu,
    next, SAVE), and the film-grain, manual and bypass switches. The editor calls tick once per
    timer tick. */
class Header : public juce::Component, private juce::AudioProcessorParameter::Listener
{
public:
    explicit Header (QuentarixProcessor&);
    ~Header() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Repaints the name field when the preset or its modified state changed, and tells of a
        presets folder that could not be opened. */
    void tick();
    /** The current preset's name as the name field shows it, with " *" when the last tick found
        it changed. */
    juce::String shownPresetName() const;
    /** Shows every preset and the save, delete and folder commands under the name field. */
    void showPresetMenu();
    /** Asks for a name and saves the current settings as a user preset under it. */
    void savePresetAs();

    /** The preset list, the placeholder and the commands, as showPresetMenu shows them. */
    juce::PopupMenu buildPresetMenu();
    void handleMenuResult (int result);

    // Preset i of the list has the id i + 1. The commands and the placeholder are negative, so
    // no length of the list can turn a preset pick into a command.
    static constexpr int noUserPresetsId = -1;
    static constexpr int saveAsId = -10001;
    static constexpr int deleteId = -10002;
    static constexpr int openFolderId = -10003;

    /** Tells the user something went wrong, in the header's dialog slot. A warning that comes
        while another dialog is open waits until that one is done. */
    void showWarning (const juce::String& heading, const juce::String& message);

    /** The open dialog (name, question or warning), or nullptr. */
    juce::AlertWindow* getDialog() const { return dialog.get(); }

    std::function<void()> onManual;
    std::function<void (bool)> onGrainChanged;
    bool bypassed = false;

private:
    // Any thread: the audio side and the host move parameters too.
    void parameterValueChanged (int, float) override { parametersMoved = true; }
    void parameterGestureChanged (int, bool) override {}

    void stepPreset (int step);
    void toggleGrain();
    void setUpButtonLooks();
    /** Glowing text kept as an image per text, area, accent and display scale: blurring its
        glow on every paint would cost milliseconds. */
    struct CachedGlowText
    {
        detail::GlowImageCache image;
        juce::String text;
    };
    static void drawGlowText (juce::Graphics&, CachedGlowText&, const juce::String& text, juce::Rectangle<float> area,
                              const juce::Font&, juce::Colour textColour, juce::Justification, float glowRadius);

    void paintLogoAndTitle (juce::Graphics&, float s);
    void paintPresetName (juce::Graphics&, juce::Rectangle<float> r, bool hovered);
    void paintBypass (juce::Graphics&, juce::Rectangle<float> r, bool hovered) const;
    void paintManual (juce::Graphics&, juce::Rectangle<float> r, bool hovered) const;
    void paintGrain (juce::Graphics&, juce::Rectangle<float> r, bool hovered) const;
    float scale() const { return (float) getHeight() / 64.0f; }

    void showDialog (std::unique_ptr<juce::AlertWindow>, std::function<void (int)> onResult);
    void showWaitingWarning();
    void ask (const juce::String& heading, const juce::String& message, const juce::String& yes, std::function<void()> onYes);
    void saveTypedName (const juce::String& typed);
    void saveOrWarn (const juce::String& typed);
    void askToDeleteCurrent();
    /** Deletes the user preset stored in file, wherever the list holds it by now; asks again
        when the file can only be deleted for good. */
    void deletePresetFile (const juce::File& file, bool permanently);
    bool currentIsUserPreset() const;
    void openPresetFolder();

    PanelButton previousButton { "<" };
    PanelButton nextButton { ">" };
    PanelButton saveButton { "SAVE" };
    ArtButton presetNameButton;
    ArtButton bypassButton;
    ArtButton manualButton;
    ArtButton grainButton;
    bool grainOn = true;
    QuentarixProcessor& processor;
    juce::ParameterAttachment bypassAttachment;
    juce::Image logo;
    int lastPresetRevision = -1;
    bool lastPresetModified = false;
    // Comparing every parameter with the preset is costly: the tick does it only after a move.
    std::atomic<bool> parametersMoved { true };
    std::unique_ptr<juce::AlertWindow> dialog;
    struct Warning
    {
        juce::String heading, message;
    };
    std::deque<Warning> waitingWarnings;
    DesktopOpener folderOpener;
    detail::GlowImageCache background;
    CachedGlowText presetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
} // namespace qtx::ui
