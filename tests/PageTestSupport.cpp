/*
 * Provides layout and repaint checks shared by the page tests. One layout check samples a grid of
 * points among each set of visible siblings and lets their own hit tests say who takes each point.
 * The other maps visible descendants into page coordinates and reports those that take clicks and
 * stick out. expectSoundLayout runs both at every page size. PartialRepaintScreen stands in for a
 * window's backing image: it collects invalidated areas, paints only those on flush, and staleArea
 * compares the result with a full snapshot.
 */
#include "PageTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace qtx::test
{
namespace
{
// Caps the report; once reached, the grid loops stop early, in the recursive calls as well.
constexpr size_t maxReported = 12;

juce::String describe (const juce::Component& c)
{
    if (c.getTitle().isNotEmpty())
        return c.getTitle();
    return c.getName().isNotEmpty() ? c.getName() : juce::String (typeid (c).name());
}

bool takesClicksItself (const juce::Component& c)
{
    bool self = false, children = false;
    // Only the first flag counts: a container that passes clicks to its children but takes none
    // itself is not treated as a control.
    c.getInterceptsMouseClicks (self, children);
    return self;
}

void collectClaimedTwice (juce::Component& parent, juce::Component& page, int step, std::vector<juce::String>& found)
{
    for (int y = 0; y < parent.getHeight() && found.size() < maxReported; y += step)
        for (int x = 0; x < parent.getWidth() && found.size() < maxReported; x += step)
        {
            juce::StringArray claimants;
            // Hit tests take child-local coordinates, so the parent's point is shifted by the
            // child's position.
            for (auto* child : parent.getChildren())
                if (child->isVisible() && child->getBounds().contains (x, y)
                    && child->hitTest (x - child->getX(), y - child->getY()))
                    claimants.add (describe (*child));

            // Points are reported in page coordinates so positions inside nested containers can be
            // found on the page.
            if (claimants.size() > 1)
                found.push_back (claimants.joinIntoString (" & ") + " at "
                                 + page.getLocalPoint (&parent, juce::Point<int> (x, y)).toString());
        }

    // Only siblings compete; a nested child is compared with its own siblings at the next level,
    // never with its parent's siblings.
    for (auto* child : parent.getChildren())
        if (child->isVisible() && child->getNumChildComponents() > 0)
            collectClaimedTwice (*child, page, step, found);
}

void collectOutside (const juce::Component& parent, const juce::Component& page, std::vector<juce::String>& found)
{
    for (auto* child : parent.getChildren())
    {
        // A hidden child's whole subtree is skipped.
        if (! child->isVisible())
            continue;
        const auto area = page.getLocalArea (child, child->getLocalBounds());
        // A container that takes no clicks itself is not reported, but the recursion still checks
        // what it holds.
        if (takesClicksItself (*child) && ! page.getLocalBounds().contains (area))
            found.push_back (describe (*child) + " at " + area.toString());
        collectOutside (*child, page, found);
    }
}

juce::String joined (const std::vector<juce::String>& lines)
{
    juce::StringArray all;
    for (const auto& line : lines)
        all.add (line);
    return all.joinIntoString ("\n");
}
} // namespace

std::vector<juce::String> pointsClaimedTwice (const juce::Component& page, int step)
{
    std::vector<juce::String> found;
    auto& mutablePage = const_cast<juce::Component&> (page); // hitTest is not const
    collectClaimedTwice (mutablePage, mutablePage, step, found);
    return found;
}

std::vector<juce::String> controlsOutside (const juce::Component& page)
{
    std::vector<juce::String> found;
    collectOutside (page, page, found);
    return found;
}

void expectSoundLayout (ui::Page& page, const std::function<std::vector<Seat>()>& seats)
{
    for (const auto& size : pageSizes)
    {
        SCOPED_TRACE ("window width " + std::to_string (size.windowWidth));
        page.setSize (size.width, size.height);

        const auto twice = pointsClaimedTwice (page, 2);
        EXPECT_TRUE (twice.empty()) << "taken by two controls:\n" << joined (twice);
        const auto outside = controlsOutside (page);
        EXPECT_TRUE (outside.empty()) << "outside the page:\n" << joined (outside);

        // Seats are checked only at the 1600-wide window; the other sizes check only overlap and
        // containment.
        if (size.windowWidth != 1600)
            continue;

        for (const auto& seat : seats())
        {
            // Both points are in page coordinates: the control's centre mapped up from its own
            // space, and the seat mapped through the page's design frame.
            const auto centre = page.getLocalPoint (seat.control, seat.control->getLocalBounds().toFloat().getCentre());
            const auto expected = page.toComponent (seat.design.x, seat.design.y);
            EXPECT_LE (centre.getDistanceFrom (expected), 2.0f)
                << seat.name << ": centre " << centre.toString() << ", seat " << expected.toString();
        }
    }
}

PartialRepaintScreen& PartialRepaintScreen::installOn (juce::Component& component, float scale)
{
    component.setVisible (true); // hidden components ignore repaint
    auto* screen = new PartialRepaintScreen (component, scale);
    component.setCachedComponentImage (screen);
    screen->dirty.clear(); // installing asks for a whole repaint, which would hide the first action
    return *screen;
}

PartialRepaintScreen::PartialRepaintScreen (juce::Component& component, float displayScale)
    : owner (component), scale (displayScale), screen (paintWhole())
{
}

juce::Image PartialRepaintScreen::paintWhole() const
{
    // Taken at the display scale, so the kept picture is in device pixels: a 200 by 100 component
    // at scale 2 gives 400 by 200.
    return owner.createComponentSnapshot (owner.getLocalBounds(), true, scale);
}

bool PartialRepaintScreen::invalidateAll()
{
    // Requests only accumulate here; nothing is painted until flush or staleArea.
    dirty.add (owner.getLocalBounds());
    return false;
}

bool PartialRepaintScreen::invalidate (const juce::Rectangle<int>& area)
{
    dirty.add (area.getIntersection (owner.getLocalBounds()));
    return false;
}

void PartialRepaintScreen::flush()
{
    if (dirty.isEmpty())
        return;

    juce::Graphics g (screen);
    g.addTransform (juce::AffineTransform::scale (scale));
    // The clip is set after the scale transform, so dirty rectangles given in component
    // coordinates cover the matching device pixels.
    g.reduceClipRegion (dirty);
    // Cleared before painting, so any repaint requested during the paint waits for the next flush.
    dirty.clear();
    owner.paintEntireComponent (g, true);
}

juce::Rectangle<int> PartialRepaintScreen::staleArea (int tolerance)
{
    flush();
    const auto fresh = paintWhole();
    const juce::Image::BitmapData kept (screen, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData wanted (fresh, juce::Image::BitmapData::readOnly);

    juce::Rectangle<int> stale;
    for (int y = 0; y < kept.height; ++y)
        for (int x = 0; x < kept.width; ++x)
        {
            const auto a = kept.getPixelColour (x, y);
            const auto b = wanted.getPixelColour (x, y);
            // Alpha is ignored. The result is in device pixels: the bounding box of every
            // differing pixel.
            if (std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
                || std::abs (a.getBlue() - b.getBlue()) > tolerance)
                stale = stale.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : stale.getUnion ({ x, y, 1, 1 });
        }
    return stale;
}

} // namespace qtx::test
