#pragma once

#include "ui/widgets/GlowImageCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qtx::ui
{
class PostAnimation;

/** The K-7730 page's screens: the main screen with its readout, and the four section screens
    (oscilloscope, sparks and grains, spectrum, globe). Each draws inside its rectangle only, so
    repainting the rectangle repaints all of it. `u` is the page's width / 4145.6: design pixels
    to component pixels. Keeps its paths between paints so a frame does not rebuild their storage. */
class PostScreens
{
public:
    enum Section
    {
        harmonics,
        time,
        space,
        chaos
    };

    /** The colours of one paint: the accent pair and their 25 % mix. */
    struct Colours
    {
        juce::Colour accent, accentLight, mix;
    };

    void drawMainScreen (juce::Graphics&, juce::Rectangle<float> screen, float u, const PostAnimation&, const Colours&);
    /** Backdrop, content and frame of one section's screen. */
    void drawSectionScreen (juce::Graphics&, int section, juce::Rectangle<float> screen, float u,
                            const PostAnimation&, const Colours&);

    static void drawScreenBackdrop (juce::Graphics&, juce::Rectangle<float> screen, float u, juce::Colour accent);
    static void drawScreenFrame (juce::Graphics&, juce::Rectangle<float> screen, float u, juce::Colour accent);

    /** A point in front of the screen: x right, y up, z toward the viewer. */
    struct SpacePoint
    {
        float x, y, z;
    };

    /** A point of the globe, rotated about its axis by `phase` and tilted toward the viewer by `tilt`. */
    static SpacePoint projectPoint (float radius, float latitude, float longitude, float phase, float tilt);

    /** The main screen's readout: "SIGNAL -12.3 DB", or "SIGNAL -- DB" at -90 dB and below. */
    static juce::String readoutText (float outputDb);

private:
    void drawOscilloscope (juce::Graphics&, juce::Rectangle<float>, float u, const PostAnimation&, const Colours&);
    void drawTime (juce::Graphics&, juce::Rectangle<float>, float u, const PostAnimation&, const Colours&);
    void drawSpectrum (juce::Graphics&, juce::Rectangle<float>, const PostAnimation&, const Colours&);
    void drawGlobe (juce::Graphics&, juce::Rectangle<float>, float u, const PostAnimation&, const Colours&);

    juce::Path curve;
    juce::Path globeLines[4]; // meridians and parallels, facing the viewer or away
    juce::Path orbit;
    detail::GlowImageCache mainGlow;
};
} // namespace qtx::ui
