/*
 * The window's own paint and the children below its grain overlay are cached in an image at
 * device-pixel size, and only areas invalidated since the last paint are repainted. On each paint,
 * if the grain covers the whole window, the grain is blended over the cached picture cell by cell
 * into a second image, and the grain's flicker is painted on top. Otherwise the picture is drawn
 * as it is. Children above the grain and paintOverChildren are painted live either way.
 * keepPictureWhile sets grainOnly, so the invalidations caused by moving the grain leave the cache
 * valid.
 */
#include "ui/BelowGrainCache.h"

#include "ui/DevicePicture.h"

#include <utility>

namespace qtx::ui
{
namespace
{
    // Blending works on runs of adjacent 64 by 64 cells that the clip reaches, so a clip touching
    // two far-apart areas does not blend the span between them.
    constexpr int cellSize = 64; // device pixels
} // namespace

BelowGrainCache::BelowGrainCache (juce::Component& w, GrainOverlay& g) : window (w), grain (g) {}

void BelowGrainCache::keepPictureWhile (const std::function<void()>& moveGrain)
{
    // The previous value is restored on return, even when calls are nested.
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
    withGrain = {};
    validArea.clear();
}

void BelowGrainCache::paint (juce::Graphics& g)
{
    // k is the physical pixel scale, 2 on a double-density display, so the picture is twice the
    // window's logical size.
    const float k = g.getInternalContext().getPhysicalPixelScaleFactor();
    updatePicture (k);

    const int top = grainIndex();
    int firstLive = top;
    if (paintPictureWithGrain (g, k))
    {
        juce::Graphics::ScopedSaveState state (g);
        grain.paintFlicker (g);
        // The blend and flicker already stand for the grain child, so live painting resumes with
        // the child after it.
        ++firstLive;
    }
    else
    {
        // Here firstLive is still the grain's index, so a grain child is painted live with the
        // children above it.
        detail::drawOneToOne (g, picture, window);
    }

    for (int i = firstLive; i < window.getNumChildComponents(); ++i)
        paintChild (g, i);

    juce::Graphics::ScopedSaveState state (g);
    window.paintOverChildren (g);
}

bool BelowGrainCache::paintPictureWithGrain (juce::Graphics& g, float k)
{
    // Blending is used only when the grain is a visible child covering exactly the window's
    // bounds.
    if (! grain.isVisible() || grain.getBounds() != window.getLocalBounds() || grainIndex() >= window.getNumChildComponents())
        return false;

    // withGrain is reallocated whenever the picture's size has changed.
    if (withGrain.getBounds() != picture.getBounds())
        withGrain = juce::Image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);

    // The window repaints a list of areas (meters at both edges, say): only the cells of it that
    // the clip reaches are laid again, not the whole box around them.
    const auto box = (g.getClipBounds().toFloat() * k).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    auto& context = g.getInternalContext();
    // Cells are in device pixels and are scaled back to logical units to test them against the
    // clip.
    const auto reached = [&] (juce::Rectangle<int> cell) { return context.clipRegionIntersects ((cell.toFloat() / k).getSmallestIntegerContainer()); };
    for (int y = box.getY(); y < box.getBottom(); y += cellSize)
    {
        juce::Rectangle<int> run;
        for (int x = box.getX(); x < box.getRight(); x += cellSize)
        {
            const auto cell = juce::Rectangle<int> (x, y, cellSize, cellSize).getIntersection (box);
            // With reached cells at x 0 and 64, a miss at 128 and a hit at 192, two blends are
            // made: 0 to 128 and 192 to 256.
            if (reached (cell))
                run = run.isEmpty() ? cell : run.getUnion (cell);
            else if (! run.isEmpty())
                grain.blendGrainInto (picture, withGrain, std::exchange (run, {}), k);
        }
        if (! run.isEmpty())
            grain.blendGrainInto (picture, withGrain, run, k);
    }
    detail::drawOneToOne (g, withGrain, window);
    return true;
}

void BelowGrainCache::updatePicture (float k)
{
    const auto bounds = window.getLocalBounds();
    const auto pixels = detail::devicePixelSize (window, k);
    if (picture.getWidth() != pixels.x || picture.getHeight() != pixels.y)
    {
        // Opaque: drawn over the window's ARGB image it is copied, never blended.
        picture = juce::Image (juce::Image::RGB, pixels.x, pixels.y, false);
        validArea.clear();
    }

    if (validArea.containsRectangle (bounds))
        return;

    juce::Graphics pg (picture);
    pg.addTransform (juce::AffineTransform::scale (k));
    // Excluding the valid areas leaves only the stale parts of the cache to be repainted.
    for (const auto& area : validArea)
        pg.excludeClipRegion (area);
    {
        juce::Graphics::ScopedSaveState state (pg);
        // The saved state keeps any clip or transform change made by window.paint from reaching
        // the children painted next.
        window.paint (pg);
    }
    for (int i = 0; i < grainIndex(); ++i)
        paintChild (pg, i);
    // After this pass the whole window counts as valid until the next invalidate.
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
    // Opaque visible siblings later in the child list cover this child, so their bounds are
    // removed from its clip.
    for (int j = index + 1; j < window.getNumChildComponents(); ++j)
        if (const auto* sibling = window.getChildComponent (j); sibling->isOpaque() && sibling->isVisible())
            g.excludeClipRegion (sibling->getBounds());
    if (g.isClipEmpty())
        return;

    g.setOrigin (child.getPosition());
    // A child with its own cached image is painted from that cache.
    if (auto* cached = child.getCachedComponentImage())
        cached->paint (g);
    else
        child.paintEntireComponent (g, false);
}

int BelowGrainCache::grainIndex() const
{
    const int index = window.getIndexOfChildComponent (&grain);
    // Without the grain as a child, every child counts as below it and goes into the picture.
    return index < 0 ? window.getNumChildComponents() : index;
}

} // namespace qtx::ui
