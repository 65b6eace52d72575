/*
 * Shows one cabinet slot: three selectors and four dials bound to parameters, a SIM/IR switch and
 * IR load and clear buttons, over either a drawn cabinet with its microphone or a plot of the
 * loaded impulse. Every position is given in a 720-unit-wide design space and scaled by the
 * current width. Each refresh compares the parameters and impulse state with cached copies and
 * picks a full repaint, a repaint of the views, or only the moving scan band. Drags over the front
 * and side views set microphone position and distance inside a change gesture; only slot 1 can be
 * switched off, which dims and veils it.
 */
#include "ui/pages/CabSlot.h"

#include "ui/Theme.h"

#include <cmath>

namespace qtx::ui
{
namespace
{
// Design width that scale() divides the real width by: a 360-pixel-wide slot draws everything at
// half size.
constexpr float designWidth = 720.0f;
// Opacity of the transparency layer the views are drawn through while the slot is off.
constexpr float inactiveViewOpacity = 0.32f;
// scanPhase is a share of the baffle height that grows by scanStep on each refresh and wraps from
// past scanEnd back to scanStart, so one sweep takes about (1.15 + 0.1) / 0.012, or 104 refreshes,
// and starts and ends outside the baffle.
constexpr float scanStep = 0.012f, scanEnd = 1.15f, scanStart = -0.1f;

// The microphone's reach over the cone: the inner 11 % of its radius is the cap, 89 % and beyond the edge.
constexpr float capShare = 0.11f, positionSpan = 0.78f;
// Top of the distance range and of the side view's ruler: the parameter's 0 to 100 maps onto 1 to
// 30 cm.
constexpr float maxDistanceCm = 30.0f;

const juce::Colour microphoneLine { 0xfff0e4d8 };

// Returns the parameter with that ID, asserting in debug builds that the tree holds one.
juce::RangedAudioParameter& parameterOf (QuentarixProcessor& processor, const char* id)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

/** How deep an enclosure looks from the side, as a share of the side view's width. */
float sideDepth (int enclosure) { return enclosure >= 1 && enclosure <= 3 ? 0.34f : 0.4f; }

/** The baffle, where the speakers sit: also the grid the cones are placed in. */
juce::Rectangle<float> baffleOf (juce::Rectangle<float> front)
{
    // Insets of 7 % at the left and 12 % at the top leave a baffle 86 % by 81 % of the front: a
    // 400 by 300 front gives one at (28, 36) sized 344 by 243. The max calls keep the size from
    // going negative.
    return { front.getX() + 0.07f * front.getWidth(), front.getY() + 0.12f * front.getHeight(),
             std::max (0.0f, 0.86f * front.getWidth()), std::max (0.0f, 0.81f * front.getHeight()) };
}

/** A cone of the baffle grid: a square centred in its cell. */
juce::Rectangle<float> coneRect (juce::Rectangle<float> baffle, const CabSlot::CabinetShape& shape, int column, int row)
{
    // The baffle is cut into a columns-by-rows grid and each cone's side is 86 % of the shorter
    // cell edge, so the round cones fit cells of any aspect: a 344 by 243 baffle in a 2 by 2 shape
    // gives 172 by 121.5 cells and cones 104.49 across.
    const float cw = baffle.getWidth() / (float) shape.columns, rh = baffle.getHeight() / (float) shape.rows;
    const float side = 0.86f * std::min (cw, rh);
    const juce::Point<float> centre (baffle.getX() + ((float) column + 0.5f) * cw, baffle.getY() + ((float) row + 0.5f) * rh);
    return juce::Rectangle<float> (side, side).withCentre (centre);
}

void fillCone (juce::Graphics& g, juce::Rectangle<float> cone)
{
    // Radial gradient from the centre out to the rim, with a darker and a lighter stop at 82 % and
    // 90 % of the radius.
    const auto centre = cone.getCentre();
    juce::ColourGradient fill (juce::Colour (0xff22140e), centre, juce::Colour (0xff080504),
                               centre.translated (cone.getWidth() / 2.0f, 0.0f), true);
    fill.addColour (0.82, juce::Colour (0xff120a07));
    fill.addColour (0.9, juce::Colour (0xff2a1a12));
    g.setGradientFill (fill);
    g.fillEllipse (cone);
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

// A single cubic curve, used for the microphone cables.
juce::Path cable (juce::Point<float> start, juce::Point<float> c1, juce::Point<float> c2, juce::Point<float> end)
{
    juce::Path path;
    path.startNewSubPath (start);
    path.cubicTo (c1, c2, end);
    return path;
}

/** The largest magnitude among samples [begin, end) of a channel. */
float peakOf (const float* samples, int begin, int end)
{
    // An empty or reversed range reports silence instead of handing a zero or negative count on.
    if (end <= begin)
        return 0.0f;
    const auto range = juce::FloatVectorOperations::findMinAndMax (samples + begin, end - begin);
    // The magnitude is the larger of the negated minimum and the maximum: a minimum of -0.8 and a
    // maximum of 0.5 give 0.8.
    return std::max (-range.getStart(), range.getEnd());
}
} // namespace

// Clamps the slot index to 0 or 1, so any other index acts as one of the two slots, and binds the
// mode switch and the three selectors to parameters that parameterOf expects to exist.
CabSlot::CabSlot (QuentarixProcessor& owner, int slotIndex)
    : processor (owner),
      slot (juce::jlimit (0, 1, slotIndex)),
      modeSwitch (parameterOf (owner, idOf (qtx::cabFieldMode)), { "SIM", "IR" }),
      speakerSelector (parameterOf (owner, idOf (qtx::cabFieldSpeaker))),
      cabinetSelector (parameterOf (owner, idOf (qtx::cabFieldCabinet))),
      micSelector (parameterOf (owner, idOf (qtx::cabFieldMic)))
{
    // Switching between SIM and IR swaps the whole view, so the panel repaints at once instead of
    // waiting for refresh.
    modeSwitch.onChange = [this] (int) { repaint(); };
    speakerSelector.setTitle ("Speaker");
    cabinetSelector.setTitle ("Enclosure");
    micSelector.setTitle ("Microphone");

    for (auto* child : std::initializer_list<juce::Component*> { &modeSwitch, &speakerSelector, &cabinetSelector,
                                                                 &micSelector, &loadButton, &clearButton })
        addAndMakeVisible (child);

    // dialFields, dialLabels, dials() and attachments share one order, so the k-th dial is bound
    // to the k-th field and keeps its attachment in the k-th entry.
    const qtx::CabField dialFields[] { qtx::cabFieldMicPos, qtx::cabFieldMicDist, qtx::cabFieldLevel, qtx::cabFieldPan };
    const char* dialLabels[] { "MIC POSITION", "MIC DISTANCE", "LEVEL", "PAN" };
    const auto allDials = dials();
    for (size_t k = 0; k < allDials.size(); ++k)
        detail::setupDial (*allDials[k], processor.apvts, idOf (dialFields[k]), dialLabels[k], attachments[k], *this);

    loadButton.onClick = [this] { chooseIR(); };
    clearButton.onClick = [this] { clearImpulse(); };

    // Only the second slot gets an on/off toggle: isSlotActive treats slot 0 as always on and
    // reads cabBOn for slot 1.
    if (slot == 1)
    {
        cabBToggle = std::make_unique<ModuleToggle>();
        cabBToggle->setTitle ("Cab B on/off");
        cabBToggle->attach (parameterOf (processor, "cabBOn"));
        // Switching slot 1 on or off dims or undims the whole panel, hence a full repaint.
        cabBToggle->onChange = [this] (bool) { repaint(); };
        addAndMakeVisible (*cabBToggle);
    }
}

CabSlot::~CabSlot() = default;

float CabSlot::scale() const { return (float) getWidth() / designWidth; }

// Maps a rectangle from design units to pixels: at 360 pixels wide, design (20, 64, 420, 316)
// becomes (10, 32, 210, 158).
juce::Rectangle<float> CabSlot::design (float x, float y, float w, float h) const
{
    const float s = scale();
    return { x * s, y * s, w * s, h * s };
}

// Fixed order of position, distance, level and pan; the constructor, resized and drawValueReadouts
// all index the dials by it.
std::array<DialKnob*, 4> CabSlot::dials() { return { &micPosDial, &micDistDial, &levelDial, &panDial }; }

void CabSlot::resized()
{
    const float s = scale();
    // Scales a child's design rectangle and rounds each edge value to whole pixels.
    const auto place = [s] (juce::Component& child, float x, float y, float w, float h)
    {
        child.setBounds (juce::roundToInt (x * s), juce::roundToInt (y * s), juce::roundToInt (w * s), juce::roundToInt (h * s));
    };

    place (modeSwitch, 596, 14, 104, 32);
    if (cabBToggle != nullptr)
        place (*cabBToggle, 104, 12, 36, 36);

    juce::Component* selectors[] { &speakerSelector, &cabinetSelector, &micSelector };
    // Selectors sit 233 design units apart, at x 20, 253 and 486, each 214 wide.
    for (int k = 0; k < 3; ++k)
        place (*selectors[k], 20.0f + 233.0f * (float) k, 418, 214, 40);

    const auto allDials = dials();
    // Dials sit 104 units apart at x 40, 144, 248 and 352. Their captions and readouts use
    // 120-wide boxes starting 27 units further left, which puts both centres at 73 + 104k, over
    // the middle of each 66-wide dial.
    for (size_t k = 0; k < allDials.size(); ++k)
        place (*allDials[k], 40.0f + 104.0f * (float) k, 506, 66, 66);

    place (loadButton, 468, 500, 136, 36);
    place (clearButton, 612, 500, 88, 36);
}

//==============================================================================
void CabSlot::refresh()
{
    // Gathers every value the painted views depend on; the status text and whether the loaded IR
    // is in effect are joined into one string, so a single comparison covers both.
    const auto& cabinet = processor.cabinets[slot];
    const auto statusKey = processor.getImpulseStatusText (slot) + (cabinet.isLoadedIRInEffect() ? "1" : "0");
    const float micPos = parameterValue (idOf (qtx::cabFieldMicPos));
    const float micDist = parameterValue (idOf (qtx::cabFieldMicDist));
    const int speaker = (int) parameterValue (idOf (qtx::cabFieldSpeaker));
    const int enclosure = (int) parameterValue (idOf (qtx::cabFieldCabinet));
    const int mic = (int) parameterValue (idOf (qtx::cabFieldMic));
    const int mode = (int) parameterValue (idOf (qtx::cabFieldMode));
    const float active = isSlotActive() ? 1.0f : 0.0f;
    // Atomic counter read with acquire ordering; a new value means an impulse was rebuilt since
    // the last refresh.
    const unsigned int impulseVersion = cabinet.impulseVersion.load (std::memory_order_acquire);

    // The band's pixels are taken before the phase moves, so the partial repaint below covers both
    // where the band was and where it now is.
    const auto previousBand = scanBandPixels();
    scanPhase += scanStep;
    if (scanPhase > scanEnd)
        scanPhase = scanStart;

    // The processor rebuilds the impulse on its own timer, after the parameters moved: the IR view
    // follows the impulse itself, not only the settings it was built from.
    const bool impulseReplaced = mode == 1 && impulseVersion != lastImpulseVersion;
    // Stored on every call, so an impulse rebuilt while in SIM mode is not later mistaken for a
    // new one.
    lastImpulseVersion = impulseVersion;

    // Any change in the cached values repaints the whole panel and updates every cache together;
    // lastActive holds 1 or 0 as a float.
    if (statusKey != lastStatusKey || micPos != lastMicPos || micDist != lastMicDist || active != lastActive
        || speaker != lastSpeaker || enclosure != lastCabinet || mic != lastMic || mode != lastMode)
    {
        lastStatusKey = statusKey;
        lastMicPos = micPos;
        lastMicDist = micDist;
        lastActive = active;
        lastSpeaker = speaker;
        lastCabinet = enclosure;
        lastMic = mic;
        lastMode = mode;
        repaint();
    }
    else if (impulseReplaced)
    {
        // Only the impulse changed: the union of the front and side views is design x 20 to 700 by
        // y 64 to 380, exactly the area drawImpulseView draws in.
        repaint (frontViewArea().getUnion (sideViewArea()).getSmallestIntegerContainer());
    }
    else if (active > 0.0f && mode == 0)
    {
        // Only the scan band moved: a front view repainted whole costs ten times as much.
        repaint (previousBand.getUnion (scanBandPixels()));
    }
}

//==============================================================================
void CabSlot::chooseIR()
{
    // The chooser is kept as a member so it lives on while the asynchronous dialog is open; a
    // second launch replaces it.
    chooser = createImpulseChooser();
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safeThis = juce::Component::SafePointer<CabSlot> (this)] (const juce::FileChooser& closed)
                          {
                              // The SafePointer reads null once the slot has been deleted, so a
                              // dialog closing after that does nothing.
                              if (safeThis != nullptr)
                                  safeThis->loadChosenImpulse (closed.getResult());
                          });
}

std::unique_ptr<juce::FileChooser> CabSlot::createImpulseChooser() const
{
    // Opens in the user's documents folder, filtered to four audio file patterns; the final true
    // asks for the native dialog.
    return std::make_unique<juce::FileChooser> ("Load a cabinet IR",
                                                juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                "*.wav;*.aif;*.aiff;*.flac", true);
}

void CabSlot::loadChosenImpulse (const juce::File& file)
{
    // A cancelled dialog yields an empty File, which is ignored, as is any path that is not an
    // existing file; the panel repaints either way.
    if (file != juce::File() && file.existsAsFile())
        processor.loadImpulseFile (slot, file);
    repaint();
}

void CabSlot::clearImpulse()
{
    // The processor drops this slot's impulse; the repaint updates the status line and the IR
    // view.
    processor.clearImpulse (slot);
    repaint();
}

//==============================================================================
CabSlot::CabinetShape CabSlot::cabinetShape (int index)
{
    // Five shapes, each carrying aspect, heightFactor, columns, rows and the openBack flag used by
    // the drawing code.
    static constexpr CabinetShape shapes[] { { 1.0f, 0.96f, 2, 2, false },
                                             { 1.62f, 0.7f, 2, 1, false },
                                             { 1.62f, 0.7f, 2, 1, true },
                                             { 1.08f, 0.78f, 1, 1, true },
                                             { 1.42f, 0.96f, 3, 2, false } };
    // Indices 0 to 3 pick their own entry; 4 and any index out of range fall back to the last one.
    return shapes[index >= 0 && index <= 3 ? index : 4];
}

// The front view spans design x 20 to 440 and the side view x 456 to 700, both 316 tall from y 64.
juce::Rectangle<float> CabSlot::frontViewArea() const { return design (20, 64, 420, 316); }

juce::Rectangle<float> CabSlot::sideViewArea() const { return design (456, 64, 244, 316); }

int CabSlot::enclosureIndex() const
{
    // Rounds the raw enclosure value and clamps it to 0..4, one index per shape.
    return juce::jlimit (0, 4, juce::roundToInt (parameterValue (idOf (qtx::cabFieldCabinet))));
}

juce::Rectangle<float> CabSlot::cabinetFrontRect() const
{
    const float s = scale();
    const auto shape = cabinetShape (enclosureIndex());
    // The cabinet is fitted into the front view: its height starts as heightFactor of the 316-unit
    // view and its width follows from the aspect, capped at 96 % of the 420-unit width. At scale
    // 1, aspect 1.62 with factor 0.7 gives a height of 221.2 and a width of 358.3, under the 403.2
    // cap.
    const float available = 0.96f * 420.0f * s;
    float h = 316.0f * s * shape.heightFactor;
    float w = shape.aspect * h;
    if (w > available)
    {
        w = available;
        h = w / shape.aspect;
    }
    // Shapes with other than two rows sit 8 % of the view height lower, about 25.3 units at scale
    // 1.
    const float yShift = shape.rows == 2 ? 0.0f : 0.08f * 316.0f * s;
    // Centred on the front view's centre at design (230, 222), plus that shift.
    return { 20.0f * s + 210.0f * s - w / 2.0f, 64.0f * s + 158.0f * s + yShift - h / 2.0f, w, h };
}

juce::Rectangle<float> CabSlot::scanBandArea() const
{
    const float s = scale();
    const auto baffle = baffleOf (cabinetFrontRect());
    // The band is 32 units tall and ends 2 units below the phase line at scanPhase of the baffle
    // height, so across -0.1 to 1.15 it enters above the baffle and leaves below it.
    const float y = baffle.getY() + baffle.getHeight() * scanPhase;
    return { baffle.getX(), y - 30.0f * s, baffle.getWidth(), 32.0f * s };
}

juce::Rectangle<int> CabSlot::scanBandPixels() const
{
    // The band is drawn clipped to the baffle's whole pixels.
    return scanBandArea().getSmallestIntegerContainer().getIntersection (baffleOf (cabinetFrontRect()).toNearestInt());
}

juce::Rectangle<float> CabSlot::targetConeRect() const
{
    const auto shape = cabinetShape (enclosureIndex());
    // The target is the top row's last cone, the one drawSpeakers highlights and the front
    // microphone is placed over.
    return coneRect (baffleOf (cabinetFrontRect()), shape, shape.columns - 1, 0);
}

juce::String CabSlot::statusLineText() const { return processor.getImpulseStatusText (slot).toUpperCase(); }

juce::String CabSlot::impulseViewStatus() const
{
    const auto status = statusLineText();
    // When a loaded IR is not in effect, the view adds USING SIM to the status.
    return processor.cabinets[slot].isLoadedIRInEffect() ? status : status + "  -  USING SIM";
}

// Mode values below 0.5 count as SIM, so 0 is SIM and 1 is IR.
bool CabSlot::isSimMode() const { return parameterValue (idOf (qtx::cabFieldMode)) < 0.5f; }

// Slot 0 is always active; slot 1 follows cabBOn and counts 0.5 and above as on.
bool CabSlot::isSlotActive() const { return slot == 0 || parameterValue ("cabBOn") >= 0.5f; }

float CabSlot::parameterValue (const char* id) const
{
    // Reads the parameter's raw atomic value in plain units; an unknown ID reads as 0.
    const auto* value = processor.apvts.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

void CabSlot::setParameterValue (const char* id, float value)
{
    if (auto* parameter = processor.apvts.getParameter (id))
    {
        const auto& range = parameter->getNormalisableRange();
        // The plain value is first snapped to a legal value of the range, then normalised to 0..1
        // as setValueNotifyingHost expects; an unknown ID does nothing.
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }
}

//==============================================================================
void CabSlot::updateHover (juce::Point<float> position)
{
    // Hover counts only over either view, and only in SIM mode on an active slot, the one case
    // where a drag edits anything.
    const bool hover = isSimMode() && isSlotActive()
                    && (frontViewArea().contains (position) || sideViewArea().contains (position));
    // Repaints only on a change, since the microphone glow depends on dragAreaHover.
    if (hover != dragAreaHover)
    {
        dragAreaHover = hover;
        repaint();
    }
    setMouseCursor (dragAreaHover ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void CabSlot::mouseMove (const juce::MouseEvent& e) { updateHover (e.position); }

void CabSlot::mouseExit (const juce::MouseEvent&)
{
    if (dragAreaHover)
    {
        dragAreaHover = false;
        repaint();
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void CabSlot::mouseDown (const juce::MouseEvent& e)
{
    // Reset first, so a press that starts no drag leaves mouseDrag and mouseUp doing nothing.
    dragTarget = 0;
    if (! isSimMode() || ! isSlotActive())
        return;

    // 1 marks a front-view drag that sets the position, 2 a side-view drag that sets the distance.
    if (frontViewArea().contains (e.position))
        dragTarget = 1;
    else if (sideViewArea().contains (e.position))
        dragTarget = 2;
    else
        return;

    // Opens the change gesture that mouseUp closes, then applies the press point at once so a
    // plain click also sets the value.
    parameterOf (processor, idOf (dragTarget == 1 ? qtx::cabFieldMicPos : qtx::cabFieldMicDist)).beginChangeGesture();
    mouseDrag (e);
}

void CabSlot::mouseDrag (const juce::MouseEvent& e)
{
    const float s = scale();
    if (dragTarget == 1)
    {
        // Position comes from the pointer's distance to the target cone's centre as a share of its
        // radius, mapped back through the cap and the span: on a 100-pixel cone, 25 pixels out
        // gives share 0.5 and (0.5 - 0.11) / 0.78 = 50 %. Outside 0.11 to 0.89 the value clamps to
        // 0 or 100; a zero radius gives 0.
        const auto cone = targetConeRect();
        const float radius = cone.getWidth() / 2.0f;
        const float r = e.position.getDistanceFrom (cone.getCentre());
        const float share = radius > 0.0f ? r / radius : 0.0f;
        setParameterValue (idOf (qtx::cabFieldMicPos), juce::jlimit (0.0f, 100.0f, (share - capShare) / positionSpan * 100.0f));
    }
    else if (dragTarget == 2)
    {
        const float depth = sideDepth (juce::roundToInt (parameterValue (idOf (qtx::cabFieldCabinet))));
        // grilleX equals the ruler's 0 cm point in drawSideView, and design x 468 is its 30 cm
        // end, so the pointer's x reads straight off the ruler.
        const float grilleX = (456.0f + 244.0f) * s - 244.0f * s * depth - 10.0f * s;
        // Clamped to 1..30 cm, then mapped to 0..100 with 1 cm as 0: 15.5 cm gives (15.5 - 1) / 29
        // * 100 = 50.
        const float cm = juce::jlimit (1.0f, maxDistanceCm, (e.position.x - grilleX) * maxDistanceCm / (468.0f * s - grilleX));
        setParameterValue (idOf (qtx::cabFieldMicDist), (cm - 1.0f) / (maxDistanceCm - 1.0f) * 100.0f);
    }
    else
    {
        return;
    }
    repaint();
}

void CabSlot::mouseUp (const juce::MouseEvent& e)
{
    // Only a press that began a drag has a gesture to close.
    if (dragTarget == 0)
        return;

    parameterOf (processor, idOf (dragTarget == 1 ? qtx::cabFieldMicPos : qtx::cabFieldMicDist)).endChangeGesture();
    dragTarget = 0;
    // The microphone glows while dragged or hovered: it follows the pointer from here on.
    repaint();
    updateHover (e.position);
}

//==============================================================================
void CabSlot::paint (juce::Graphics& g)
{
    // The frame and captions keep full strength; only the views between them go through the
    // dimming layer.
    const bool active = isSlotActive();
    drawPanelFrame (g, active);

    // setOpacity would be undone by the next setColour: the views go through a layer instead.
    if (! active)
        g.beginTransparencyLayer (inactiveViewOpacity);

    if (isSimMode())
    {
        const float s = scale();
        drawCabinetFront (g, frontViewArea());
        drawSideView (g, sideViewArea());
        const auto cone = targetConeRect();
        // The front microphone sits over the target cone at the radius drawSpeakers rings, offset
        // up and right along (0.8, -0.6), a unit direction, so it lies exactly r from the centre.
        const float p = parameterValue (idOf (qtx::cabFieldMicPos)) / 100.0f;
        const float r = (p * positionSpan + capShare) * cone.getWidth() / 2.0f;
        drawMicrophone (g, cone.getCentre().translated (0.8f * r, -0.6f * r), 19.0f * s, false);
    }
    else
    {
        drawImpulseView (g);
    }

    if (! active)
        g.endTransparencyLayer();

    // Captions are drawn after the layer closes, so they are never dimmed.
    drawCaptions (g);
}

void CabSlot::drawPanelFrame (juce::Graphics& g, bool active)
{
    const float s = scale();
    const float w = (float) getWidth(), h = (float) getHeight();

    // A mostly opaque dark fill, then a one-pixel border inset by half a pixel so it lands on
    // whole pixels.
    g.setColour (juce::Colour (0xff0c0807).withAlpha (0.88f));
    g.fillAll();
    g.setColour (Theme::line.brighter (0.25f));
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f)), 1.0f);

    // Corner brackets: an L of two bars at each corner.
    const float length = 18.0f * s, thickness = 2.0f * s;
    g.setColour (Theme::accent.withAlpha (active ? 0.8f : 0.3f));
    for (const bool right : { false, true })
        for (const bool bottom : { false, true })
        {
            // At each corner, one bar runs along the top or bottom edge and one along the left or
            // right edge, meeting in the corner.
            const float x = right ? w - length : 0.0f, y = bottom ? h - length : 0.0f;
            const float edgeX = right ? w - thickness : 0.0f, edgeY = bottom ? h - thickness : 0.0f;
            g.fillRect (juce::Rectangle<float> (x, edgeY, length, thickness));
            g.fillRect (juce::Rectangle<float> (edgeX, y, thickness, length));
        }

    const auto titleArea = design (20, 12, 90, 36);
    const auto titleFont = Theme::font (24.0f * s, 3, 0.3f);
    const juce::String title (slot == 0 ? "CAB A" : "CAB B");
    const float glowRadius = 6.0f * s;
    // The glow's box is padded by three blur radii, rounded up, so the blur is not cut off; the
    // lambda draws the glowing text and the plain title is drawn over it afterwards.
    const float pad = std::ceil (3.0f * glowRadius);
    titleGlow.draw (g, titleArea.toNearestInt().toFloat().expanded (pad), Theme::accent, active ? 0.5f : 0.0f,
                    [&] (juce::Graphics& ig)
                    {
                        Theme::glowText (ig, title, titleArea, titleFont, juce::Justification::centredLeft,
                                         juce::Colours::transparentBlack, Theme::accent, 1.0f, glowRadius);
                    });
    g.setColour (Theme::text);
    g.setFont (titleFont);
    g.drawText (title, titleArea, juce::Justification::centredLeft, false);

    g.setColour (Theme::textDim.withAlpha ((juce::uint8) 0xb2));
    g.setFont (Theme::monoFont (10.0f * s, 0.2f));
    g.drawText (slot == 0 ? "UNIT 7A-01  //  PRIMARY" : "UNIT 7A-02  //  BLEND", design (150, 12, 260, 36),
                juce::Justification::centredLeft, false);
}

void CabSlot::drawCaptions (juce::Graphics& g)
{
    g.setColour (Theme::textDim);
    g.setFont (Theme::font (13.0f * scale(), 3, 0.2f));

    // Caption x positions follow resized: the selector captions sit above the selectors at 20 +
    // 233k, the dial captions centred over the dials at 13 + 104k.
    const char* selectorCaptions[] { "SPEAKER", "ENCLOSURE", "MICROPHONE" };
    for (int k = 0; k < 3; ++k)
        g.drawText (selectorCaptions[k], design (20.0f + 233.0f * (float) k, 397, 214, 18), juce::Justification::centredLeft, false);

    const char* dialCaptions[] { "POSITION", "DISTANCE", "LEVEL", "PAN" };
    for (int k = 0; k < 4; ++k)
        g.drawText (dialCaptions[k], design (13.0f + 104.0f * (float) k, 481, 120, 18), juce::Justification::centred, false);

    g.drawText ("IMPULSE RESPONSE", design (468, 477, 232, 18), juce::Justification::centredLeft, false);
}

//==============================================================================
void CabSlot::drawImpulseView (juce::Graphics& g)
{
    const float s = scale();
    // The plot spans both view areas, inset 20 units at the sides and 40 at top and bottom to
    // leave room for the title and the status.
    const auto area = design (20, 64, 680, 316);
    const auto plot = area.reduced (20.0f * s, 40.0f * s);
    const auto& cabinet = processor.cabinets[slot];

    juce::AudioBuffer<float> impulse;
    double rate = 0.0;
    {
        const std::lock_guard<std::mutex> lock (cabinet.displayMutex);
        impulse = cabinet.displayImpulse;
        rate = cabinet.displaySampleRate;
    }

    g.setColour (Theme::line.brighter (0.2f));
    g.drawRect (plot.expanded (10.0f * s), 1.0f);

    // Only the first 50 ms is plotted, 2400 samples at 48 kHz, or fewer for a shorter impulse; an
    // empty buffer or a zero rate leaves only the frame and the text.
    const int n = std::min ((int) (rate * 0.05), impulse.getNumSamples()); // the first 50 ms
    if (n > 0)
    {
        const float* samples = impulse.getReadPointer (0);
        // Levels are taken against the peak of the plotted span; the floor keeps the division
        // below from dividing by zero on silence.
        const float peak = std::max (peakOf (samples, 0, n), 1.0e-9f);
        // One point per plot pixel and at least two, each holding the peak of its share of the
        // samples: 2400 samples over 600 columns gives 4 each.
        const int columns = std::max (2, (int) plot.getWidth());
        juce::Path wave;

        for (int i = 0; i < columns; ++i)
        {
            const int begin = (int) ((juce::int64) n * i / columns);
            // 64-bit products avoid overflow on long impulses; every column covers at least one
            // sample, so with fewer samples than columns the ranges repeat instead of coming out
            // empty.
            const int end = std::max (begin + 1, (int) ((juce::int64) n * (i + 1) / columns));
            const float v = peakOf (samples, begin, std::min (end, n));
            // Each column's peak is shown in dB against the overall peak and clamped to -60..0 dB,
            // which spans the plot from bottom to top: half the peak, about -6 dB, lands about 90
            // % of the way up.
            const float db = v > 0.0f ? juce::jlimit (-60.0f, 0.0f, 20.0f * std::log10 (v / peak)) : -60.0f;
            const juce::Point<float> point (plot.getX() + (float) i, plot.getBottom() - (db + 60.0f) * plot.getHeight() / 60.0f);
            if (i == 0)
                wave.startNewSubPath (point);
            else
                wave.lineTo (point);
        }

        // A wide translucent stroke under a thin solid one gives the trace its glow.
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x40));
        g.strokePath (wave, juce::PathStrokeType (4.0f * s));
        g.setColour (Theme::accent);
        g.strokePath (wave, juce::PathStrokeType (1.3f * s));
    }

    g.setColour (Theme::textDim);
    g.setFont (Theme::monoFont (10.0f * s, 0.2f));
    g.drawText ("IMPULSE RESPONSE  -  FIRST 50 MS", juce::Rectangle<float> (plot.getX(), area.getY() + 6.0f * s, plot.getWidth(), 16.0f * s),
                juce::Justification::centredLeft, false);

    const bool inEffect = cabinet.isLoadedIRInEffect();
    const auto status = impulseViewStatus();
    // Status text starting with NOT FOUND is amber; otherwise it is bright when the loaded IR is
    // in effect and dim when not.
    g.setColour (status.startsWith ("NOT FOUND") ? Theme::amber : inEffect ? Theme::text : Theme::textDim);
    g.setFont (Theme::monoFont (13.0f * s, 0.1f));
    g.drawText (status, juce::Rectangle<float> (plot.getX(), area.getBottom() - 26.0f * s, plot.getWidth(), 20.0f * s),
                juce::Justification::centred, true);
}

//==============================================================================
void CabSlot::drawCabinetFront (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float s = scale();
    const auto shape = cabinetShape (enclosureIndex());
    const auto front = cabinetFrontRect();
    const float fx = front.getX(), fy = front.getY(), fw = front.getWidth(), fh = front.getHeight();
    const auto centre = front.getCentre();

    // The faint glow and the flat shadow, centred 2 % of the height below the bottom edge, are
    // drawn first so the body covers them.
    cabinetGlow.drawRadial (g, centre, 0.75f * fw, Theme::accent, 0.07f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse (centre.x - 0.55f * fw, fy + 1.02f * fh - 0.04f * fh, 1.1f * fw, 0.08f * fh);

    // The body: the front with its corners cut.
    const float cut = 0.06f * std::min (fw, fh);
    juce::Path body;
    body.startNewSubPath (fx + cut, fy);
    body.lineTo (fx + fw - cut, fy);
    body.lineTo (fx + fw, fy + cut);
    body.lineTo (fx + fw, fy + fh - cut);
    body.lineTo (fx + fw - cut, fy + fh);
    body.lineTo (fx + cut, fy + fh);
    body.lineTo (fx, fy + fh - cut);
    body.lineTo (fx, fy + cut);
    body.closeSubPath();
    g.setColour (juce::Colour (0xff120c0a));
    g.fillPath (body);
    g.setColour (Theme::accent.withAlpha (0.18f));
    g.strokePath (body, juce::PathStrokeType (5.0f * s));
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xe6));
    g.strokePath (body, juce::PathStrokeType (1.6f * s));

    const auto baffle = baffleOf (front);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x73));
    g.drawRect (baffle, s);

    // The handle sits on the top edge, 22 % of the width wide, reaching 7.5 units above it.
    const juce::Rectangle<float> handle (centre.x - 0.11f * fw, fy - 7.5f * s, 0.22f * fw, 9.0f * s);
    g.setColour (Theme::background);
    g.fillRect (handle);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xb2));
    g.drawRect (handle, 1.2f * s);

    // A hatched plate at the top right.
    const float plateHeight = 0.035f * fh;
    // A zero plate height would keep the loop below from ever advancing, since the stripe spacing
    // is a multiple of it.
    if (plateHeight > 0.0f)
    {
        const juce::Rectangle<float> plate (fx + 0.84f * fw, fy + 0.012f * fh, 0.09f * fw, plateHeight);
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plate.toNearestInt());
        g.setColour (Theme::text.withAlpha ((juce::uint8) 0x73));
        // Stripes start one plate height left of the plate, so the clipped plate is covered from
        // its left edge.
        for (float x = plate.getX() - plateHeight; x < plate.getRight(); x += 1.2f * plateHeight)
            g.drawLine (x, plate.getBottom(), x + plateHeight, plate.getY(), 0.45f * plateHeight);
    }

    {
        // Everything in this block is clipped to the baffle; the saved state restores the clip
        // afterwards.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (baffle.toNearestInt());

        // Grille cloth.
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x0d));
        // Lines every 4 units; the s > 0 test stops a zero scale from looping forever.
        for (float y = baffle.getY(); s > 0.0f && y < baffle.getBottom(); y += 4.0f * s)
            g.fillRect (juce::Rectangle<float> (baffle.getX(), y, baffle.getWidth(), 1.0f));

        // The band shows only on an active slot, the same case in which refresh moves and repaints
        // it.
        if (isSlotActive())
        {
            const auto band = scanBandArea();
            // Vertical gradient, transparent at both ends, peaking 90 % of the way down the band,
            // just above the phase line.
            juce::ColourGradient fill (juce::Colours::transparentBlack, 0.0f, band.getY(),
                                       juce::Colours::transparentBlack, 0.0f, band.getBottom(), false);
            fill.addColour (0.9, Theme::accent.withAlpha ((juce::uint8) 31));
            g.setGradientFill (fill);
            g.fillRect (band);
        }
    }

    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xd9));
    g.setFont (Theme::monoFont (10.0f * s, 0.5f));
    g.drawText ("VARLOK", juce::Rectangle<float> (fx, fy + 0.005f * fh, fw, 0.07f * fh), juce::Justification::centred, false);

    drawSpeakers (g, front, shape);

    // Both indices are clamped, to 0..5 and 0..4, before they index the name lists.
    const int speaker = juce::jlimit (0, 5, juce::roundToInt (parameterValue (idOf (qtx::cabFieldSpeaker))));
    auto caption = qtx::CabinetSlot::speakerNames()[speaker] + "  /  " + qtx::CabinetSlot::enclosureNames()[enclosureIndex()];
    if (shape.openBack)
        caption << "  /  OPEN BACK";
    g.setColour (Theme::textDim);
    g.setFont (Theme::monoFont (10.5f * s, 0.18f));
    g.drawText (caption, juce::Rectangle<float> (area.getX(), area.getBottom() - 4.0f * s, area.getWidth(), 18.0f * s),
                juce::Justification::centred, false);
}

void CabSlot::drawSpeakers (juce::Graphics& g, juce::Rectangle<float> front, const CabinetShape& shape)
{
    const float s = scale();
    const int speaker = juce::jlimit (0, 5, juce::roundToInt (parameterValue (idOf (qtx::cabFieldSpeaker))));
    // Speaker values 4 and 5 add six spokes to every cone.
    const bool spokes = speaker == 4 || speaker == 5;
    const float p = parameterValue (idOf (qtx::cabFieldMicPos)) / 100.0f;
    const auto baffle = baffleOf (front);

    for (int row = 0; row < shape.rows; ++row)
        for (int column = 0; column < shape.columns; ++column)
        {
            const auto cone = coneRect (baffle, shape, column, row);
            const auto centre = cone.getCentre();
            const float d = cone.getWidth();
            // The top row's last cone is the target: it is drawn at full strength and the others
            // at half alpha, and only it gets the ring showing the microphone's radius.
            const bool target = row == 0 && column == shape.columns - 1;
            const float b = target ? 1.0f : 0.5f;

            fillCone (g, cone);
            g.setColour (Theme::accent.withAlpha (0.75f * b));
            g.drawEllipse (cone, 1.4f * s);

            g.setColour (Theme::accent.withAlpha (0.32f * b));
            g.drawEllipse (cone.reduced (0.06f * d), s);
            // Three rings between the surround and the dust cap, each stepping 7.5 % of the
            // diameter further in.
            for (int j = 1; j <= 3; ++j)
                g.drawEllipse (cone.reduced ((0.06f + 0.075f * (float) j) * d), 0.6f * s);

            if (spokes)
            {
                g.setColour (Theme::accent.withAlpha (0.25f * b));
                for (int j = 0; j < 6; ++j)
                {
                    const float angle = juce::degreesToRadians (60.0f * (float) j);
                    const juce::Point<float> direction (std::cos (angle), std::sin (angle));
                    // Spokes run from 12 % to 44 % of the diameter out from the centre, every 60
                    // degrees.
                    g.drawLine ({ centre + direction * (0.12f * d), centre + direction * (0.44f * d) }, 0.7f * s);
                }
            }

            g.setColour (Theme::accent.withAlpha (0.85f * b));
            // reduced (0.39 d) leaves a dust cap 22 % of the diameter wide, which matches
            // capShare's 11 % of the radius, so position 0 puts the microphone on its rim.
            g.drawEllipse (cone.reduced (0.39f * d), 1.2f * s);

            if (target)
            {
                g.setColour (Theme::accentLight.withAlpha ((juce::uint8) 0x40));
                // Same radius formula paint uses for the microphone, so the ring passes under its
                // head.
                g.drawEllipse (circle (centre, (p * positionSpan + capShare) * d / 2.0f), 2.0f * s);
            }
        }
}

void CabSlot::drawSideView (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float s = scale();
    const float ax = area.getX(), ay = area.getY(), aw = area.getWidth(), ah = area.getHeight();
    // The cabinet's depth is 34 % of the view width for enclosures 1 to 3 and 40 % otherwise; it
    // is right-aligned 6 units in from the view's edge, with its front face on the left at x.
    const float w = aw * sideDepth (enclosureIndex()), h = 0.62f * ah;
    const float x = ax + aw - w - 6.0f * s, y = ay + 0.12f * ah;
    const float ya = y + 0.3f * h; // the cone's axis

    g.setColour (juce::Colour (0xff120c0a));
    g.fillRect (juce::Rectangle<float> (x, y, w, h).toNearestInt());

    g.setColour (Theme::accent.withAlpha (0.85f));
    g.drawLine (x, y, x, y + h, 2.0f * s);
    g.drawLine (x, y, x + w, y, 1.2f * s);
    g.drawLine (x, y + h, x + w, y + h, 1.2f * s);
    // An open back is drawn as a dashed right-hand edge.
    if (cabinetShape (enclosureIndex()).openBack)
    {
        const float dashes[] { 4.0f * s, 4.0f * s };
        g.drawDashedLine ({ x + w, y, x + w, y + h }, dashes, 2, s);
    }
    else
    {
        g.drawLine (x + w, y, x + w, y + h, 1.2f * s);
    }

    // The cone in profile: a trapezoid from the front face back to 42 % of the depth, with the
    // magnet drawn as a box behind it.
    juce::Path speaker;
    speaker.startNewSubPath (x + 3.0f * s, ya - 0.22f * h);
    speaker.lineTo (x + 0.42f * w, ya - 0.06f * h);
    speaker.lineTo (x + 0.42f * w, ya + 0.06f * h);
    speaker.lineTo (x + 3.0f * s, ya + 0.22f * h);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x73));
    g.strokePath (speaker, juce::PathStrokeType (s));
    g.drawRect (juce::Rectangle<float> (x + 0.42f * w, ya - 0.06f * h, 0.14f * w, 0.12f * h), s);

    // A centimetre ruler from the cabinet (0) to the left end (30).
    const float yr = y + h + 26.0f * s, xl = ax + 12.0f * s, x0 = x - 4.0f * s;
    // Maps centimetres to x: 0 at x0, just left of the cabinet face, and 30 at xl near the view's
    // left edge, so the scale runs leftward.
    const auto rulerX = [xl, x0] (float cm) { return x0 + (xl - x0) * cm / maxDistanceCm; };
    g.setColour (Theme::textDim.withAlpha ((juce::uint8) 0x99));
    g.drawLine (xl, yr, x0, yr, s);
    g.setFont (Theme::monoFont (9.5f * s, 0.1f));
    // Ticks every 5 cm, with longer, labelled ticks at 0, 10, 20 and 30.
    for (int cm = 0; cm <= 30; cm += 5)
    {
        const float tx = rulerX ((float) cm);
        const bool major = cm % 10 == 0;
        g.drawLine (tx, yr, tx, yr - (major ? 5.0f : 3.0f) * s, s);
        if (major)
            g.drawText (juce::String (cm), juce::Rectangle<float> (30.0f * s, 14.0f * s).withCentre ({ tx, yr + 11.0f * s }),
                        juce::Justification::centred, false);
    }
    g.drawText ("CM", juce::Rectangle<float> (30.0f * s, 14.0f * s).withCentre ({ ax + 8.0f * s, yr - 12.0f * s }),
                juce::Justification::centredLeft, false);

    const float d = parameterValue (idOf (qtx::cabFieldMicDist)) / 100.0f;
    // The mapping that mouseDrag inverts: 0..100 becomes 1..30 cm, so 50 % sits at 15.5 cm.
    const float xm = rulerX (1.0f + (maxDistanceCm - 1.0f) * d);
    {
        // The microphone never overlaps the cabinet.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (ax, ay, x + 2.0f * s - ax, ah).getSmallestIntegerContainer());
        // The head is centred 5.2 units left of the ruler mark, and the body extends further left
        // from it.
        drawMicrophone (g, { xm - 5.2f * s, ya }, 13.0f * s, true);
    }
    g.setColour (Theme::accentLight.withAlpha ((juce::uint8) 0xcc));
    // A thin line drops from under the microphone to its mark on the ruler.
    g.drawLine (xm, ya + 13.0f * s, xm, yr, 0.8f * s);

    g.setColour (Theme::textDim);
    g.setFont (Theme::monoFont (10.0f * s, 0.25f));
    g.drawText ("SIDE VIEW", juce::Rectangle<float> (ax, ay, aw, 16.0f * s), juce::Justification::centredRight, false);
}

void CabSlot::drawMicrophone (juce::Graphics& g, juce::Point<float> centre, float size, bool sideView)
{
    const float s = scale();
    // Clamped model index: 3 and 5 draw a large head, 1 and 4 a long body, 2 a rectangular head,
    // and 4 a red beam or dot.
    const int model = juce::jlimit (0, 5, juce::roundToInt (parameterValue (idOf (qtx::cabFieldMic))));
    const bool large = model == 3 || model == 5, longBody = model == 1 || model == 4;
    // The glow brightens while the pointer is over a view or a drag is running, which is why hover
    // changes repaint; the side and front views each use their own glow object.
    const float glowAlpha = dragAreaHover || dragTarget != 0 ? 0.4f : 0.2f;
    (sideView ? sideMicGlow : frontMicGlow).drawRadial (g, centre, 1.6f * size, Theme::accent, glowAlpha);

    if (sideView)
    {
        // In profile the body runs left from the head's centre by 3 or 3.6 sizes, so the head sits
        // at its right end, facing the cabinet.
        const float length = (longBody ? 3.6f : 3.0f) * size;
        const float bodyHeight = (large ? 0.9f : model == 4 ? 0.4f : 0.55f) * size;
        const juce::Rectangle<float> bodyRect (centre.x - length, centre.y - bodyHeight / 2.0f, length, bodyHeight);
        g.setColour (Theme::background.withAlpha ((juce::uint8) 0xe6));
        g.fillRect (bodyRect);
        g.setColour (microphoneLine.withAlpha ((juce::uint8) 0xe6));
        g.drawRect (bodyRect, 1.0f);

        const auto head = juce::Rectangle<float> ((large ? 1.0f : 0.8f) * size, (large ? 1.1f : model == 4 ? 0.5f : 0.8f) * size)
                              .withCentre (centre);
        juce::Path headPath;
        if (model == 2)
            headPath.addRectangle (head);
        else
            headPath.addEllipse (head);
        g.setColour (Theme::background);
        g.fillPath (headPath);
        g.setColour (microphoneLine);
        g.strokePath (headPath, juce::PathStrokeType (1.4f * s));

        if (model == 4)
        {
            // The beam points right, toward the cabinet; the clip set in drawSideView cuts it off
            // at the cabinet face.
            const juce::Line<float> beam (centre, centre.translated (40.0f * size, 0.0f));
            g.setColour (juce::Colour (0x40ff2010));
            g.drawLine (beam, 4.0f * s);
            g.setColour (juce::Colour (0xe6ff4a30));
            g.drawLine (beam, 1.0f);
        }

        // The cable leaves the back end of the body and curves down and to the left.
        const juce::Point<float> back (centre.x - length, centre.y);
        g.setColour (microphoneLine.withAlpha ((juce::uint8) 0x66));
        g.strokePath (cable (back, back.translated (-1.5f * size, 0.0f), back.translated (-0.5f * size, 3.0f * size),
                             back.translated (-2.4f * size, 4.0f * size)),
                      juce::PathStrokeType (s));
        return;
    }

    // Front-view head radius by model, from 0.32 to 0.62 of size.
    const float r = (large ? 0.62f : model == 2 ? 0.5f : model == 4 ? 0.32f : 0.42f) * size;

    // The handle runs toward the lower right, turned from straight down.
    constexpr float handleTurn = 0.62f;
    const float handleLength = (longBody ? 4.2f : 3.6f) * size;
    const float handleWidth = (large ? 1.5f : 1.25f) * r;
    juce::Path handle;
    // The handle is built hanging straight down from the origin, then rotated by -0.62 rad and
    // moved to the head's centre; the head is drawn later and covers the handle's top.
    handle.addRectangle (-handleWidth / 2.0f, 0.0f, handleWidth, handleLength);
    handle.applyTransform (juce::AffineTransform::rotation (-handleTurn).translated (centre));
    g.setColour (juce::Colour (0xff140c09));
    g.fillPath (handle);
    g.setColour (microphoneLine.withAlpha ((juce::uint8) 0xcc));
    g.strokePath (handle, juce::PathStrokeType (1.4f * s));

    // The handle's far end, matching that rotation: (sin 0.62, cos 0.62) points down and to the
    // right.
    const auto end = centre + juce::Point<float> (std::sin (handleTurn), std::cos (handleTurn)) * handleLength;
    g.setColour (microphoneLine.withAlpha ((juce::uint8) 0x59));
    g.strokePath (cable (end, end + juce::Point<float> (1.2f, 0.4f) * size, end + juce::Point<float> (0.6f, 2.2f) * size,
                         end + juce::Point<float> (2.2f, 3.0f) * size),
                  juce::PathStrokeType (1.2f * s));

    juce::Path head;
    if (model == 2)
        head.addRectangle (juce::Rectangle<float> (1.3f * r, 2.2f * r).withCentre (centre));
    else
        head.addEllipse (circle (centre, r));
    g.setColour (Theme::background.withAlpha ((juce::uint8) 0xeb));
    g.fillPath (head);
    g.setColour (microphoneLine);
    g.strokePath (head, juce::PathStrokeType (1.4f * s));

    g.setColour (microphoneLine.withAlpha ((juce::uint8) 0x59));
    // Five grille lines each way: horizontal bars on the rectangular head, a crosshatch on the
    // round ones.
    for (int j = -2; j <= 2; ++j)
    {
        if (model == 2)
        {
            const float y = centre.y + 0.35f * r * (float) j;
            g.drawLine (centre.x - 0.45f * r, y, centre.x + 0.45f * r, y, 1.0f);
        }
        else
        {
            const float offset = 0.33f * r * (float) j;
            g.drawLine (centre.x + offset, centre.y - 0.8f * r, centre.x + offset, centre.y + 0.8f * r, 1.0f);
            g.drawLine (centre.x - 0.8f * r, centre.y + offset, centre.x + 0.8f * r, centre.y + offset, 1.0f);
        }
    }

    const juce::Colour laser (0xffff2010);
    // Model 5 gets an accent glow around its head, model 4 a larger red dot with a red glow, and
    // the others a small dot in the light accent.
    if (model == 5)
        drawRadialGlow (g, centre, 1.2f * r, Theme::accent, 0.5f);
    g.setColour (model == 4 ? laser : Theme::accentLight);
    g.fillEllipse (circle (centre, (model == 4 ? 5.0f : 3.0f) * s / 2.0f));
    if (model == 4)
        drawRadialGlow (g, centre, 14.0f * s, laser, 0.8f);
}

//==============================================================================
void CabSlot::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the child controls: the readouts and the status line, then the veil that also
    // covers the controls while the slot is off.
    const bool active = isSlotActive();
    drawValueReadouts (g, active);
    drawStatusLine (g);
    if (! active)
        drawOffVeil (g);
}

void CabSlot::drawValueReadouts (juce::Graphics& g, bool active)
{
    g.setFont (Theme::monoFont (12.0f * scale(), 0.05f));
    const auto allDials = dials();
    for (size_t k = 0; k < allDials.size(); ++k)
    {
        auto& dial = *allDials[k];
        // A readout lights up while its dial is hovered or pressed; otherwise its colour follows
        // whether the slot is active.
        g.setColour (dial.hovered || dial.pressed ? Theme::accentLight : active ? Theme::text : Theme::textDim);
        // Uses the dial's own value-to-text conversion, centred in the same 120-wide column as its
        // caption.
        g.drawText (dial.getTextFromValue (dial.getValue()), design (13.0f + 104.0f * (float) k, 576, 120, 18),
                    juce::Justification::centred, false);
    }
}

void CabSlot::drawStatusLine (juce::Graphics& g)
{
    const auto status = statusLineText();
    // The accent colour marks a slot whose IR buffer holds samples, even when that IR is not in
    // effect.
    const bool holdsFile = processor.cabinets[slot].irBuffer.getNumSamples() > 0;
    g.setColour (status.startsWith ("NOT FOUND") ? Theme::amber : holdsFile ? Theme::accent : Theme::textDim);
    g.setFont (Theme::monoFont (11.0f * scale(), 0.05f));
    g.drawText (status, design (468, 546, 232, 18), juce::Justification::centredLeft, true);
}

void CabSlot::drawOffVeil (juce::Graphics& g)
{
    const float s = scale();
    g.setColour (juce::Colour (0xff060403).withAlpha ((juce::uint8) 140));
    // The veil starts 56 units down, leaving the title row and the cab B toggle at y 12 to 48
    // uncovered, so the slot can still be switched back on.
    g.fillRect (juce::Rectangle<float> (0.0f, 56.0f * s, (float) getWidth(), std::max (0.0f, (float) getHeight() - 56.0f * s)));

    // The notice box is centred across the width: 200 + 320 / 2 = 360, half of 720.
    const auto notice = design (200, 205, 320, 34);
    g.setColour (juce::Colour (0xf00b0706));
    g.fillRect (notice);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x99));
    g.drawRect (notice, 1.0f);
    g.setColour (Theme::text.withAlpha ((juce::uint8) 0xd9));
    g.setFont (Theme::monoFont (12.0f * s, 0.15f));
    g.drawText ("SWITCH ON TO BLEND A SECOND CAB", notice, juce::Justification::centred, false);
}
} // namespace qtx::ui
