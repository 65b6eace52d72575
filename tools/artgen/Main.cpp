// Draws every embedded picture into assets/art, or a contact sheet or registration proofs
// of the committed ones.
//   artgen <art folder> [--only name,name] [--preview <folder> [--zoom x,y,w,h]]
//   artgen --sheet <art folder> <sheet.png>
//   artgen --proof <art folder> <proof folder>
#include "ImageFiles.h"
#include "Pictures.h"
#include "Proof.h"

#include "ui/Theme.h"

#include <juce_events/juce_events.h>

namespace
{
using namespace qtx::artgen;

// Chooses how write encodes a picture: JPEG, PNG with alpha, PNG without alpha, or an 8-bit grey
// PNG from a mask.
enum class Kind { jpeg, rgba, rgb, grey };

// One output file. Painting is deferred to the lambda, so pictures left out by --only are never
// drawn.
struct Picture
{
    const char* file;
    Kind kind;
    std::function<juce::Image()> paint;
};

// The mask is blurred in place and then drawn through a white brush at level into a fresh cleared
// mask, which scales every value. At level 0.5 a fully lit pixel comes out at about half.
juce::Image blurredCopy (juce::Image mask, int radius, float level)
{
    qtx::ui::Theme::boxBlur (mask, radius);
    juce::Image dim (juce::Image::SingleChannel, mask.getWidth(), mask.getHeight(), true);
    juce::Graphics g (dim);
    g.setColour (juce::Colours::white.withAlpha (level));
    g.drawImageAt (mask, 0, 0, true);
    return dim;
}

// Order here sets the order of painting, of the log and of the contact sheet cells. Dial and icon
// entries pass the style or tab index their painter switches on.
std::vector<Picture> pictures()
{
    return {
        { "page_amp.jpg", Kind::jpeg, [] { return paintAmpPage (true); } },
        { "amp_base.jpg", Kind::jpeg, [] { return paintAmpStage(); } },
        { "amp_off.jpg", Kind::jpeg, [] { return paintAmpPage (false); } },
        { "amp_glow.png", Kind::grey, [] { return paintAmpGlow(); } },
        { "amp_aura.png", Kind::grey, [] { return blurredCopy (paintAmpGlow(), 60, 0.5f); } },
        { "page_pre.jpg", Kind::jpeg, [] { return paintPrePage (true); } },
        { "pre_off.jpg", Kind::jpeg, [] { return paintPrePage (false); } },
        { "pre_glow.png", Kind::grey, [] { return paintPreGlow(); } },
        { "page_post.jpg", Kind::jpeg, [] { return paintPostPage(); } },
        { "post_glow.png", Kind::grey, [] { return paintPostGlow(); } },
        { "page_eq.jpg", Kind::jpeg, [] { return paintEqPage(); } },
        { "page_dark.jpg", Kind::jpeg, [] { return paintDarkPage(); } },
        { "chrome.jpg", Kind::jpeg, [] { return paintChrome(); } },
        { "dial_amp.png", Kind::rgba, [] { return paintDial (0); } },
        { "dial_amp_glow.png", Kind::grey, [] { return paintDialGlow (0); } },
        { "dial_ghost.png", Kind::rgba, [] { return paintDial (1); } },
        { "dial_ghost_glow.png", Kind::grey, [] { return paintDialGlow (1); } },
        { "dial_city.png", Kind::rgba, [] { return paintDial (2); } },
        { "dial_post.png", Kind::rgba, [] { return paintDial (3); } },
        { "dial_post_glow.png", Kind::grey, [] { return paintDialGlow (3); } },
        { "icon_pre.png", Kind::rgba, [] { return paintIcon (0); } },
        { "icon_amp.png", Kind::rgba, [] { return paintIcon (1); } },
        { "icon_cab.png", Kind::rgba, [] { return paintIcon (2); } },
        { "icon_post.png", Kind::rgba, [] { return paintIcon (3); } },
        { "icon_eq.png", Kind::rgba, [] { return paintIcon (4); } },
        { "logo.png", Kind::rgba, [] { return paintLogo(); } },
        { "app_icon.png", Kind::rgb, [] { return paintAppIcon(); } },
    };
}

// Masks shown as grey on black, the way a viewer should see them.
juce::Image viewable (const juce::Image& image)
{
    // Colour pictures only need converting to ARGB. Masks are drawn through their own values as
    // white onto a cleared black RGB image.
    if (image.getFormat() != juce::Image::SingleChannel)
        return image.convertedToFormat (juce::Image::ARGB);
    juce::Image grey (juce::Image::RGB, image.getWidth(), image.getHeight(), true);
    juce::Graphics g (grey);
    g.setColour (juce::Colours::white);
    g.drawImageAt (image, 0, 0, true);
    return grey;
}

bool write (const juce::Image& image, Kind kind, const juce::File& file)
{
    switch (kind)
    {
        // Quality runs from 0 to 1 in JUCE's JPEG writer.
        case Kind::jpeg: return writeJpeg (image, file, 0.9f);
        case Kind::rgba: return writePng (image.convertedToFormat (juce::Image::ARGB), file);
        case Kind::rgb: return writePng (image.convertedToFormat (juce::Image::RGB), file);
        case Kind::grey: return writeGreyPng (image, file);
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

// Everything drawn over a mid-grey checker so transparent pictures show their shape.
juce::Image contactSheet (const juce::File& folder)
{
    // 27 pictures over 4 columns gives (27 + 3) / 4 = 7 rows, a sheet of 3040 x 2520.
    const int cellW = 760, cellH = 360, columns = 4;
    const auto list = pictures();
    const int rows = ((int) list.size() + columns - 1) / columns;
    juce::Image sheet (juce::Image::RGB, cellW * columns, cellH * rows, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202020));
    for (size_t i = 0; i < list.size(); ++i)
    {
        const int col = (int) i % columns, row = (int) i / columns;
        const juce::Rectangle<int> cell (col * cellW, row * cellH, cellW, cellH);
        // A 12-pixel margin, plus 30 more pixels trimmed at the bottom for the label, leaves 736 x
        // 306 for the picture.
        const auto area = cell.reduced (12).withTrimmedBottom (30).toFloat();
        // 16-pixel checker tiles whose shade alternates with the parity of tile column plus tile
        // row. The comma joins setting the colour and filling into one loop body.
        for (int y = 0; y < (int) area.getHeight(); y += 16)
            for (int x = 0; x < (int) area.getWidth(); x += 16)
                g.setColour (((x + y) / 16) % 2 ? juce::Colour (0xff3a3a3a) : juce::Colour (0xff444444)),
                    g.fillRect (area.getX() + (float) x, area.getY() + (float) y, 16.0f, 16.0f);
        const auto file = folder.getChildFile (list[i].file);
        // Reads the committed file rather than repainting it. A missing or unreadable file leaves
        // the checker bare and labels the cell 0 x 0.
        const auto image = juce::ImageFileFormat::loadFrom (file);
        if (image.isValid())
        {
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // Rescaled to the cell width with its aspect kept, then centred. onlyReduceInSize
            // shrinks tall pictures to fit the height and never enlarges.
            g.drawImage (qtx::ui::Theme::rescaleImage (image, (int) area.getWidth(), (int) area.getWidth() * image.getHeight() / image.getWidth()),
                         area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }
        g.setColour (juce::Colour (0xffd9d7cf));
        g.setFont (qtx::ui::Theme::monoFont (20));
        g.drawText (juce::String (list[i].file) + "  " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight()),
                    cell.withTop (cell.getBottom() - 38).toFloat(), juce::Justification::centred, false);
    }
    return sheet;
}

int run (const juce::StringArray& args)
{
    // Returns 0 when the sheet is written and 1 when the PNG write fails.
    if (args.size() == 3 && args[0] == "--sheet")
        return writePng (contactSheet (juce::File (args[1])), juce::File (args[2])) ? 0 : 1;
    if (args.size() == 3 && args[0] == "--proof")
    {
        const auto fonts = qtx::ui::Theme::acquireFonts();
        const juce::File out (args[2]);
        out.createDirectory();
        // Each of the five pages yields a proof and an editor window mock. The first failed write
        // stops and returns 1.
        for (auto page : { "amp", "pre", "post", "eq", "dark" })
            if (! writePng (registrationProof (page, juce::File (args[1])), out.getChildFile (juce::String ("proof_") + page + ".png"))
                || ! writePng (editorMock (page, juce::File (args[1])), out.getChildFile (juce::String ("window_") + page + ".png")))
                return 1;
        return 0;
    }
    if (args.isEmpty())
    {
        std::cerr << "usage: artgen <art folder> [--only a.png,b.jpg] [--preview <folder>] | --sheet <art folder> <out.png> | --proof <art folder> <out folder>\n";
        // Exit code 2 marks a usage error, apart from 1 for a failed write.
        return 2;
    }

    const juce::File folder (args[0]);
    folder.createDirectory();
    juce::StringArray only;
    juce::File preview;
    juce::Rectangle<int> zoom;
    // Options are read in pairs after the folder. A flag with no value after it is ignored, and an
    // unknown flag also skips the word that follows it.
    for (int i = 1; i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--only")
            only.addTokens (args[i + 1], ",", "");
        else if (args[i] == "--preview")
            preview = juce::File (args[i + 1]);
        else if (args[i] == "--zoom")
        {
            const auto v = juce::StringArray::fromTokens (args[i + 1], ",", "");
            // Expects x,y,w,h. Missing fields read as 0, and a rectangle with no area turns zoom
            // output off.
            zoom = { v[0].getIntValue(), v[1].getIntValue(), v[2].getIntValue(), v[3].getIntValue() };
        }
    }

    const auto fonts = qtx::ui::Theme::acquireFonts();
    int failures = 0;
    for (const auto& p : pictures())
    {
        // Names are compared in full, extension included, so --only must list amp_glow.png rather
        // than amp_glow.
        if (! only.isEmpty() && ! only.contains (p.file))
            continue;
        const auto image = p.paint();
        const bool ok = write (image, p.kind, folder.getChildFile (p.file));
        std::cout << (ok ? "wrote " : "FAILED ") << p.file << " " << image.getWidth() << "x" << image.getHeight() << "\n";
        failures += ok ? 0 : 1;
        // A default File means no --preview was given.
        if (preview != juce::File())
        {
            preview.createDirectory();
            // Pictures over 1000 pixels wide are halved for preview: 2000 becomes 1000, and 1000
            // stays as it is.
            const int w = image.getWidth() > 1000 ? image.getWidth() / 2 : image.getWidth();
            // Every preview is written as PNG under the picture's base name, even for JPEG
            // outputs, so masks can be viewed as grey.
            writePng (viewable (qtx::ui::Theme::rescaleImage (image, w, image.getHeight() * w / image.getWidth())),
                      preview.getChildFile (juce::File::createFileWithoutCheckingPath (p.file).getFileNameWithoutExtension() + ".png"));
            if (! zoom.isEmpty())
                writePng (viewable (image.getClippedImage (zoom)),
                          preview.getChildFile (juce::File::createFileWithoutCheckingPath (p.file).getFileNameWithoutExtension() + "_zoom.png"));
        }
    }
    // Every picture is attempted even after a failure. Any failure makes the exit code 1.
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // Sets up JUCE's GUI support before run draws images and text. argv[0] is skipped below, so
    // args[0] is the first real argument.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    return run (args);
}
