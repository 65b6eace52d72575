#pragma once

#include "ui/widgets/ArtButton.h"
#include "ui/widgets/GlowImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace qtx::ui
{
/** The built-in manual: a veil over the whole window with a framed, scrollable column of text.
    It only asks to be closed (onClose); its owner shows and hides it. */
class HelpOverlay : public juce::Component
{
public:
    struct Section
    {
        juce::String title;
        juce::String body;
    };

    /** The laid-out text inside the viewport; laid out on resize, only drawn on paint. */
    class Content : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;

        std::vector<juce::TextLayout> layouts;
        std::vector<float> tops;
    };

    /** `donationAddress` ends the last section, shown without its scheme. */
    explicit HelpOverlay (const juce::String& donationAddress);

    /** The manual's twelve sections; the last one names the donation address. */
    static std::vector<Section> buildContent (const juce::String& donationAddress);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClose;

    std::unique_ptr<Content> content; // declared first: it outlives the viewport that shows it
    juce::Viewport viewport;
    ArtButton closeButton;

private:
    juce::Rectangle<float> panel() const;
    void paintFrame (juce::Graphics& g);
    void layOutText();
    void close();

    const std::vector<Section> sections;

    // The veil, the wide glow and the glowing title cost tens of milliseconds a paint at display
    // scale 2, and the film grain above repaints the overlay ten times a second.
    detail::GlowImageCache frame;
    juce::Colour frameAccentLight;
};
} // namespace qtx::ui
