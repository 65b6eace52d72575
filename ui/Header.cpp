/*
 * Builds and runs the header strip: the preset browser (previous, name field with its menu, next,
 * save), the grain, manual and bypass buttons, and the panel with logo and title. The constructor
 * wires the buttons and registers on every processor parameter. tick, on the owner's timer,
 * reports failures of the folder opener and repaints the preset name only when its shown state
 * changed. Preset actions go through the PresetManager. Every dialog goes through showDialog,
 * which keeps one AlertWindow at a time in `dialog` and queues warnings in waitingWarnings until
 * that dialog closes. Confirmation chains for replacing and deleting are built from ask.
 */
#include "ui/Header.h"

#include "core/PresetManager.h"
#include "core/QuentarixProcessor.h"
#include "ui/Theme.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>

namespace qtx::ui
{
namespace
{
juce::Rectangle<int> scaled (float s, float x, float y, float w, float h)
{
    // Each edge value is rounded on its own, matching how the Footer places its children.
    return { juce::roundToInt (x * s), juce::roundToInt (y * s), juce::roundToInt (w * s), juce::roundToInt (h * s) };
}

juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float dx, float dy)
{
    // Shrinks the rectangle by dx and dy on each side about its centre, never below zero size.
    return r.withSizeKeepingCentre (std::max (0.0f, r.getWidth() - 2.0f * dx), std::max (0.0f, r.getHeight() - 2.0f * dy));
}

juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

bool isInside (int index, const std::vector<PresetEntry>& entries)
{
    // currentIndex may be negative or beyond a list that has shrunk, so it is checked before any
    // use.
    return index >= 0 && index < (int) entries.size();
}
} // namespace

Header::Header (QuentarixProcessor& p)
    : processor (p),
      bypassAttachment (*p.apvts.getParameter ("bypass"),
                        [this] (float value)
                        {
                            // The bypass parameter counts as on from 0.5 upward.
                            bypassed = value >= 0.5f;
                            repaint();
                        }),
      logo (juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize))
{
    // This makes bypassed match the parameter before the first paint, rather than waiting for the
    // first change.
    bypassAttachment.sendInitialUpdate();

    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    saveButton.onClick = [this] { savePresetAs(); };
    presetNameButton.onClick = [this] { showPresetMenu(); };
    // Each click is sent as one complete gesture, so the host records a single edit.
    bypassButton.onClick = [this] { bypassAttachment.setValueAsCompleteGesture (bypassed ? 0.0f : 1.0f); };
    manualButton.onClick = [this]
    {
        if (onManual)
            onManual();
    };
    grainButton.onClick = [this] { toggleGrain(); };
    setUpButtonLooks();

    for (auto* child : std::initializer_list<juce::Component*> { &previousButton, &nextButton, &saveButton, &presetNameButton,
                                                                 &bypassButton, &manualButton, &grainButton })
        addAndMakeVisible (child);

    setOpaque (true);

    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

Header::~Header()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void Header::setUpButtonLooks()
{
    // The arrows' own text means nothing to a screen reader.
    previousButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");
    presetNameButton.setTitle ("Presets");
    // The paint lambdas capture this; the buttons are members, so they never outlive it.
    presetNameButton.onPaint = [this] (juce::Graphics& g, juce::Rectangle<float> r, bool h) { paintPresetName (g, r, h); };
    bypassButton.setTitle ("Bypass");
    bypassButton.onPaint = [this] (juce::Graphics& g, juce::Rectangle<float> r, bool h) { paintBypass (g, r, h); };
    manualButton.setTitle ("Manual");
    manualButton.onPaint = [this] (juce::Graphics& g, juce::Rectangle<float> r, bool h) { paintManual (g, r, h); };
    grainButton.setTitle ("Film grain on/off");
    grainButton.onPaint = [this] (juce::Graphics& g, juce::Rectangle<float> r, bool h) { paintGrain (g, r, h); };

    for (auto* button : { &presetNameButton, &bypassButton, &manualButton, &grainButton })
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Header::resized()
{
    const float s = scale();
    previousButton.setBounds (scaled (s, 610, 14, 36, 36));
    presetNameButton.setBounds (scaled (s, 654, 14, 372, 36));
    nextButton.setBounds (scaled (s, 1034, 14, 36, 36));
    saveButton.setBounds (scaled (s, 1084, 14, 76, 36));
    grainButton.setBounds (scaled (s, 1388, 8, 78, 48));
    manualButton.setBounds (scaled (s, 1476, 8, 48, 48));
    bypassButton.setBounds (scaled (s, 1530, 8, 48, 48));
}

void Header::tick()
{
    // Failures of the folder opener arrive here, ticks after openPresetFolder started it.
    for (const auto& folder : folderOpener.takeFailures())
        showWarning ("Presets folder", "Could not open the presets folder " + folder + ".");

    const auto& manager = *processor.presetManager;

    // When no parameter moved and the preset revision is unchanged, this returns without asking
    // isCurrentPresetModified; parametersMoved is reset on every call.
    if (! parametersMoved.exchange (false) && manager.revision == lastPresetRevision)
        return;

    const bool modified = manager.isCurrentPresetModified();

    // A moved knob repaints only if the revision or the modified flag actually changed, for
    // example on the first edit after a preset loads.
    if (manager.revision == lastPresetRevision && modified == lastPresetModified)
        return;

    lastPresetRevision = manager.revision;
    lastPresetModified = modified;
    presetNameButton.repaint();
}

juce::String Header::shownPresetName() const
{
    auto name = processor.presetManager->getCurrentPresetName().toUpperCase();

    // The star follows the flag recorded by the last tick, so the shown name and tick's repaint
    // decision agree.
    if (lastPresetModified)
        name << " *";

    return name;
}

void Header::stepPreset (int step)
{
    auto& manager = *processor.presetManager;
    const int n = (int) manager.entries.size();

    // Steps wrap around: with 5 entries, index 0 stepped by -1 gives (-1 % 5 + 5) % 5 = 4, and an
    // index of -1 stepped by 1 gives 0. With no entries nothing is applied.
    if (n > 0)
        manager.applyPreset (((manager.currentIndex + step) % n + n) % n);

    repaint();
}

void Header::toggleGrain()
{
    // The header only keeps and shows this flag; onGrainChanged decides what it does.
    grainOn = ! grainOn;
    grainButton.repaint();

    if (onGrainChanged)
        onGrainChanged (grainOn);
}

//==============================================================================
void Header::paint (juce::Graphics& g)
{
    // The accent is copied before drawing, because the cached picture is keyed on Theme::accent
    // and drawn with it.
    Theme::accent = processor.accentColour;
    Theme::accentLight = processor.accentLightColour;

    // Panel, logo and title change only with the size, the scale and the accent; the film grain
    // has the window repaint them ten times a second.
    background.draw (g, getLocalBounds().toFloat(), Theme::accent, 1.0f, [this] (juce::Graphics& ig)
                     {
                         Theme::paintPanel (ig, *this);
                         // Without a valid logo, the panel is drawn without the logo or the title.
                         if (logo.isValid())
                             paintLogoAndTitle (ig, scale());
                     });
}

void Header::paintLogoAndTitle (juce::Graphics& g, float s)
{
    const float lh = 24.0f * s;
    // The logo is 24 design units tall, and its width follows from the image's aspect ratio.
    const float lw = (float) logo.getWidth() * lh / (float) logo.getHeight();
    const juce::Rectangle<float> logoArea (26.0f * s, 20.0f * s, lw, lh);

    drawRadialGlow (g, logoArea.getCentre(), 1.2f * lh, Theme::accent, 0.25f);
    Theme::drawTintedImage (g, logo, logoArea, Theme::accentLight);

    const float x2 = logoArea.getRight() + 16.0f * s;
    Theme::glowText (g, "QUENTARIX-7730H", { x2, 10.0f * s, 300.0f * s, 34.0f * s }, Theme::font (30.0f * s, 1, 0.28f),
                     juce::Justification::centredLeft, Theme::steel, Theme::accent, 0.3f, 6.0f * s);

    g.setFont (Theme::monoFont (10.5f * s, 0.18f));
    g.setColour (Theme::steel.withAlpha ((juce::uint8) 140));
    g.drawText ("BY VARLOK  //  ORDAX-9 SOUND UNIT", juce::Rectangle<float> (x2 + 2.0f * s, 41.0f * s, 340.0f * s, 14.0f * s),
                juce::Justification::centredLeft, false);
}

// Keeps one glowing text picture per CachedGlowText. New text empties the picture so it is
// redrawn; otherwise it is rebuilt only on the cache's own terms, such as a changed accent.
void Header::drawGlowText (juce::Graphics& g, CachedGlowText& cache, const juce::String& text, juce::Rectangle<float> area,
                           const juce::Font& font, juce::Colour textColour, juce::Justification justification, float glowRadius)
{
    if (text != cache.text)
    {
        cache.image = {};
        cache.text = text;
    }

    // The glow reaches three radii past the text area (and a pixel more where that is rounded).
    cache.image.draw (g, area.expanded (std::ceil (3.0f * glowRadius) + 1.0f), Theme::accent, 1.0f,
                      [&] (juce::Graphics& ig)
                      { Theme::glowText (ig, text, area, font, justification, textColour, Theme::accent, 0.3f, glowRadius); });
}

void Header::paintPresetName (juce::Graphics& g, juce::Rectangle<float> r, bool hovered)
{
    const float s = scale();
    const auto& manager = *processor.presetManager;
    const auto field = shrunk (r, 1.0f, 1.0f);

    g.setColour (juce::Colour (0xff0d0807));
    g.fillRect (field);
    g.setColour (hovered ? Theme::accent.withAlpha ((juce::uint8) 0xcc) : Theme::line.brighter (0.35f));
    g.drawRect (field, 1.0f);
    g.setColour (Theme::accent.withAlpha ((juce::uint8) 0xe6));
    // This is the accent strip, 3 s wide, along the field's left edge inside the border.
    g.fillRect (juce::Rectangle<float> (r.getX() + 1.0f, r.getY() + 1.0f, 3.0f * s, r.getHeight() - 2.0f));

    // The name is centred between margins of 60 s on each side, which leave room for the
    // FACTORY/USER tag and the chevron.
    drawGlowText (g, presetName, shownPresetName(),
                  { r.getX() + 60.0f * s, r.getY(), std::max (0.0f, r.getWidth() - 120.0f * s), r.getHeight() },
                  Theme::font (19.0f * s, 3, 0.18f), Theme::text, juce::Justification::centred, 5.0f * s);

    const float xr = r.getRight() - 18.0f * s;
    const float cy = r.getCentreY();
    juce::Path chevron;
    chevron.startNewSubPath (xr - 4.0f * s, cy - 2.0f * s);
    chevron.lineTo (xr, cy + 2.5f * s);
    chevron.lineTo (xr + 4.0f * s, cy - 2.0f * s);
    g.setColour (hovered ? Theme::accent : Theme::textDim);
    g.strokePath (chevron, roundStroke (1.4f * s));

    // The tag is drawn only when currentIndex points into the list, so an unmatched preset shows
    // no tag.
    if (isInside (manager.currentIndex, manager.entries))
    {
        g.setFont (Theme::monoFont (10.0f * s, 0.12f));
        g.setColour (Theme::textDim);
        g.drawText (manager.entries[(size_t) manager.currentIndex].isFactory ? "FACTORY" : "USER",
                    juce::Rectangle<float> (r.getX() + 12.0f * s, r.getY(), 64.0f * s, r.getHeight()),
                    juce::Justification::centredLeft, false);
    }
}

void Header::paintBypass (juce::Graphics& g, juce::Rectangle<float> r, bool hovered) const
{
    const float s = scale();
    const float radius = 11.0f * s;
    const auto p = r.getCentre();

    // The glow shows while the plug-in is processing, that is, not bypassed, and grows stronger on
    // hover.
    if (! bypassed)
        drawRadialGlow (g, p, 2.4f * radius, Theme::accent, hovered ? 0.45f : 0.28f);

    juce::Path symbol;
    // The arc leaves a 0.65-radian gap either side of the top, through which the short stroke
    // reaches from above the ring to 0.2 radius.
    symbol.addCentredArc (p.x, p.y, radius, radius, 0.0f, 0.65f, juce::MathConstants<float>::twoPi - 0.65f, true);
    symbol.startNewSubPath (p.x, p.y - 1.25f * radius);
    symbol.lineTo (p.x, p.y - 0.2f * radius);
    g.setColour ((bypassed ? Theme::textDim : Theme::accent).withAlpha ((juce::uint8) (hovered ? 255 : 230)));
    g.strokePath (symbol, roundStroke (1.9f * s));
}

void Header::paintManual (juce::Graphics& g, juce::Rectangle<float> r, bool hovered) const
{
    const float s = scale();
    const float radius = 11.0f * s;
    const auto p = r.getCentre();

    if (hovered)
        drawRadialGlow (g, p, 2.4f * radius, Theme::accent, 0.3f);

    g.setColour ((hovered ? Theme::accent : Theme::textDim).withAlpha ((juce::uint8) 230));
    g.drawEllipse (p.x - radius, p.y - radius, 2.0f * radius, 2.0f * radius, 1.5f * s);

    g.setFont (Theme::font (18.0f * s, 3));
    g.setColour (hovered ? Theme::accentLight : Theme::text.withAlpha ((juce::uint8) 217));
    g.drawText ("?", juce::Rectangle<float> (p.x - radius, p.y + 0.5f * s - radius, 2.0f * radius, 2.0f * radius),
                juce::Justification::centred, false);
}

void Header::paintGrain (juce::Graphics& g, juce::Rectangle<float> r, bool hovered) const
{
    const float s = scale();
    const auto box = shrunk (r, 4.0f * s, 14.0f * s);

    // The frame and text are lit in the accent while grain is on and dim while it is off; hover
    // raises only the frame's alpha.
    g.setColour ((grainOn ? Theme::accent : Theme::textDim).withAlpha ((juce::uint8) (hovered ? 255 : 191)));
    g.drawRect (box, 1.0f);

    if (grainOn)
    {
        g.setColour (Theme::accent.withAlpha ((juce::uint8) 0x24));
        g.fillRect (box);
    }

    g.setFont (Theme::monoFont (12.0f * s, 0.15f));
    g.setColour (grainOn ? Theme::accentLight : Theme::textDim);
    g.drawText ("GRAIN", box, juce::Justification::centred, false);
}

//==============================================================================
juce::PopupMenu Header::buildPresetMenu()
{
    // The items are split into factory and user groups, then copied under their own headers, which
    // keeps each group in list order.
    const auto& manager = *processor.presetManager;
    juce::PopupMenu factory, user;

    // Item IDs are the entry index plus 1, so 0 stays free for a dismissed menu; handleMenuResult
    // subtracts the 1 again.
    for (size_t i = 0; i < manager.entries.size(); ++i)
        (manager.entries[i].isFactory ? factory : user)
            .addItem ((int) i + 1, manager.entries[i].name, true, (int) i == manager.currentIndex);

    juce::PopupMenu menu;
    menu.addSectionHeader ("FACTORY");
    for (juce::PopupMenu::MenuItemIterator it (factory); it.next();)
        menu.addItem (it.getItem());

    menu.addSectionHeader ("USER");
    // The placeholder is disabled and uses its own negative ID, which handleMenuResult ignores.
    if (user.getNumItems() == 0)
        menu.addItem (noUserPresetsId, "(no user presets yet)", false);
    for (juce::PopupMenu::MenuItemIterator it (user); it.next();)
        menu.addItem (it.getItem());

    menu.addSeparator();
    menu.addItem (saveAsId, "Save as...");
    // Delete is enabled only when the current preset is a user preset.
    menu.addItem (deleteId, "Delete \"" + manager.getCurrentPresetName() + "\"", currentIsUserPreset());
    menu.addItem (openFolderId, "Open presets folder");
    return menu;
}

void Header::showPresetMenu()
{
    // The rescan runs before the menu is built, so the indices in the menu match the entries as
    // they stand on disk now.
    processor.presetManager->rescan();
    buildPresetMenu().showMenuAsync (juce::PopupMenu::Options()
                                         .withTargetComponent (&presetNameButton)
                                         .withMinimumWidth (presetNameButton.getWidth()),
                                     [safeThis = SafePointer<Header> (this)] (int result)
                                     {
                                         // The menu answers asynchronously, possibly after the
                                         // header is gone; SafePointer turns that case into a
                                         // no-op.
                                         if (safeThis != nullptr)
                                             safeThis->handleMenuResult (result);
                                     });
}

void Header::handleMenuResult (int result)
{
    // 0 is a dismissed menu; the placeholder's id is negative.
    if (result == saveAsId)
        savePresetAs();
    else if (result == deleteId)
        askToDeleteCurrent();
    else if (result == openFolderId)
        openPresetFolder();
    else if (result > 0)
        processor.presetManager->applyPreset (result - 1);
    else
        return;

    // Every handled choice repaints; a dismissed menu returns above without repainting.
    repaint();
}

bool Header::currentIsUserPreset() const
{
    const auto& manager = *processor.presetManager;
    return isInside (manager.currentIndex, manager.entries) && ! manager.entries[(size_t) manager.currentIndex].isFactory;
}

//==============================================================================
void Header::showDialog (std::unique_ptr<juce::AlertWindow> next, std::function<void (int)> onResult)
{
    // Assigning the new dialog destroys any dialog held before it.
    dialog = std::move (next);

    // A replaced dialog still answers later (with 0): only the dialog on show may act.
    auto* callback = juce::ModalCallbackFunction::create (
        [safeThis = SafePointer<Header> (this), own = SafePointer<juce::AlertWindow> (dialog.get()),
         onResult = std::move (onResult)] (int result)
        {
            // The answer is ignored if the header is gone, the dialog is gone, or the dialog is no
            // longer the one being shown.
            if (safeThis == nullptr || own == nullptr || own.getComponent() != safeThis->dialog.get())
                return;

            // Kept alive until the answer is handled, which may read it or open the next dialog.
            const auto finished = std::move (safeThis->dialog);
            // The header repaints once the dialog is gone.
            safeThis->repaint();
            if (onResult)
                onResult (result);
            // A queued warning shows next, unless onResult has already opened another dialog;
            // showWaitingWarning returns early in that case.
            safeThis->showWaitingWarning();
        });

    // The last argument leaves deletion to the unique_ptr in `dialog`, which is what the
    // callback's move relies on.
    dialog->enterModalState (true, callback, false);
}

void Header::showWaitingWarning()
{
    if (dialog != nullptr || waitingWarnings.empty())
        return;

    // Queued warnings show one at a time, oldest first.
    const auto next = waitingWarnings.front();
    waitingWarnings.pop_front();
    showWarning (next.heading, next.message);
}

void Header::showWarning (const juce::String& heading, const juce::String& message)
{
    // An opener's failure shows up on a later tick: replacing the open dialog would throw away
    // what the user is typing or deciding there.
    if (dialog != nullptr)
    {
        // Warnings that arrive while a dialog is open wait in the queue and show after it closes,
        // in order.
        waitingWarnings.push_back ({ heading, message });
        return;
    }

    auto warning = std::make_unique<juce::AlertWindow> (heading, message, juce::MessageBoxIconType::WarningIcon, this);
    // OK returns 0; with no onResult, closing the warning only repaints and moves on to the next
    // queued one.
    warning->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (std::move (warning), nullptr);
}

void Header::savePresetAs()
{
    const auto& manager = *processor.presetManager;
    const auto currentName = manager.getCurrentPresetName();

    auto nameDialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name for the new preset:",
                                                           juce::MessageBoxIconType::NoIcon, this);
    // For a user preset the current name is suggested, which would save over it; for a factory
    // preset " (my)" is appended.
    nameDialog->addTextEditor ("name", currentIsUserPreset() ? currentName : currentName + " (my)", {});
    nameDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    nameDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The editor belongs to the dialog. The callback runs while showDialog's `finished` still
    // holds the dialog, so the pointer is still valid when it is read.
    auto* field = nameDialog->getTextEditor ("name");

    showDialog (std::move (nameDialog),
                [this, field] (int result)
                {
                    if (result == 1)
                        saveTypedName (field->getText());
                });
}

void Header::saveTypedName (const juce::String& typed)
{
    if (processor.presetManager->wouldReplaceAnotherPreset (typed))
        ask ("Save preset", "Replace the preset \"" + PresetManager::sanitizeName (typed) + "\"?", "Replace",
             [this, typed] { saveOrWarn (typed); });
    else
        saveOrWarn (typed);
}

void Header::saveOrWarn (const juce::String& typed)
{
    const auto result = processor.presetManager->saveUserPreset (typed);

    // Any result other than saved is turned into a message by describeSaveRefusal.
    if (result != SaveResult::saved)
        showWarning ("Save preset", describeSaveRefusal (result, typed));
}

void Header::ask (const juce::String& heading, const juce::String& message, const juce::String& yes,
                  std::function<void()> onYes)
{
    auto question = std::make_unique<juce::AlertWindow> (heading, message, juce::MessageBoxIconType::QuestionIcon, this);
    question->addButton (yes, 1, juce::KeyPress (juce::KeyPress::returnKey));
    question->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (std::move (question),
                [onYes = std::move (onYes)] (int result)
                {
                    if (result == 1)
                        onYes();
                });
}

void Header::askToDeleteCurrent()
{
    // Deleting a factory preset or an unmatched index is refused even if this is reached outside
    // the menu.
    if (! currentIsUserPreset())
        return;

    const auto& manager = *processor.presetManager;
    const auto name = manager.getCurrentPresetName();
    // The file is captured, not the index, because the entry is looked up again when the answer
    // comes.
    const auto file = manager.entries[(size_t) manager.currentIndex].file;

    ask ("Delete preset", "Delete preset " + name + "?", "Delete", [this, file] { deletePresetFile (file, false); });
}

void Header::deletePresetFile (const juce::File& file, bool permanently)
{
    // The list may have changed while a question was open: delete the file asked about.
    auto& manager = *processor.presetManager;
    const auto found = std::find_if (manager.entries.begin(), manager.entries.end(),
                                     [&file] (const PresetEntry& e) { return ! e.isFactory && e.file == file; });

    if (found == manager.entries.end())
        return;

    const auto name = found->name;
    // The index passed is where the file sits now, found by position in the current list.
    const auto result = manager.deleteUserPreset ((int) std::distance (manager.entries.begin(), found), permanently);

    if (result == DeleteResult::trashUnavailable)
        ask ("Delete preset", "The trash cannot be used. Delete preset " + name + " permanently?", "Delete",
             [this, file] { deletePresetFile (file, true); });
    else if (result == DeleteResult::failed)
        showWarning ("Delete preset", "Could not delete preset " + name + ".");
}

//==============================================================================
void Header::openPresetFolder()
{
    const auto folder = PresetManager::getPresetFolder();

    // A folder that cannot be created, or an opener that cannot start, is reported at once. A
    // failure after the opener starts comes later, through takeFailures in tick.
    if (! folder.createDirectory() || ! folderOpener.open (folder.getFullPathName()))
        showWarning ("Presets folder", "Could not open the presets folder " + folder.getFullPathName() + ".");
}

} // namespace qtx::ui
