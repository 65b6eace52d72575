#include "ui/BelowGrainCache.h"

namespace qtx::ui
{

BelowGrainCache::BelowGrainCache (juce::Component& w, juce::Component& g) : window (w), grain (g) {}

void BelowGrainCache::keepPictureWhile (const std::function<void()>& moveGrain)
{
    const juce::ScopedValueSetter<bool> only (grainOnly, true);
    moveGrain();
}

bool BelowGrainCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool BelowGrainCache::invalidate (const juce::Rectangle<int>& area)
{
    if (! grainOnly)
        validArea.subtract (area);
    return true;
}

void BelowGrainCache::releaseResources()
{
    picture = {};
    validArea.clear();
}

void BelowGrainCache::paint (juce::Graphics& g)
{
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    updatePicture (k);

    const auto bounds = window.getLocalBounds();
    {
        // In the display's pixels, so the copy is 1:1 and the opaque picture is copied, not blended.
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        g.drawImageTransformed (picture, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) picture.getWidth(),
                                                                       (float) bounds.getHeight() / (float) picture.getHeight()));
    }

    const int top = grainIndex();
    for (int i = top; i < window.getNumChildComponents(); ++i)
        paintChild (g, i);

    juce::Graphics::ScopedSaveState state (g);
    window.paintOverChildren (g);
}

void BelowGrainCache::updatePicture (float k)
{
    const auto bounds = window.getLocalBounds();
    const auto pixels = bounds * k;
    if (picture.getBounds() != pixels)
    {
        picture = juce::Image (juce::Image::RGB, std::max (1, pixels.getWidth()), std::max (1, pixels.getHeight()), false);
        validArea.clear();
    }

    if (validArea.containsRectangle (bounds))
        return;

    juce::Graphics pg (picture);
    pg.addTransform (juce::AffineTransform::scale (k));
    for (const auto& area : validArea)
        pg.excludeClipRegion (area);
    {
        juce::Graphics::ScopedSaveState state (pg);
        window.paint (pg);
    }
    for (int i = 0; i < grainIndex(); ++i)
        paintChild (pg, i);
    validArea = bounds;
}

void BelowGrainCache::paintChild (juce::Graphics& g, int index) const
{
    auto& child = *window.getChildComponent (index);
    if (! child.isVisible())
        return;

    juce::Graphics::ScopedSaveState state (g);
    if (! g.reduceClipRegion (child.getBounds()))
        return;
    for (int j = index + 1; j < window.getNumChildComponents(); ++j)
        if (const auto* sibling = window.getChildComponent (j); sibling->isOpaque() && sibling->isVisible())
            g.excludeClipRegion (sibling->getBounds());
    if (g.isClipEmpty())
        return;

    g.setOrigin (child.getPosition());
    if (auto* cached = child.getCachedComponentImage())
        cached->paint (g);
    else
        child.paintEntireComponent (g, false);
}

int BelowGrainCache::grainIndex() const
{
    const int index = window.getIndexOfChildComponent (&grain);
    return index < 0 ? window.getNumChildComponents() : index;
}

} // namespace qtx::ui
