/*
 * Writes images to disk as JPEG, as PNG, or as 8-bit greyscale PNG. Each image is encoded into
 * memory first, and the file is replaced only after encoding succeeds. writeGreyPng builds its PNG
 * by hand: an IHDR header, the filtered and compressed rows, then IEND, each framed by writeChunk
 * with its length and CRC.
 */
#include "ImageFiles.h"

namespace qtx::artgen
{
namespace
{
    // Bitwise CRC-32 as PNG chunks need: inverted on entry and exit, with one shift per bit and
    // the polynomial XORed in whenever the low bit is set.
    juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0)
    {
        crc = ~crc;
        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }

    void writeChunk (juce::OutputStream& out, const char* type, const juce::MemoryBlock& body)
    {
        // The length counts only the body, while the CRC covers the four type bytes plus the body;
        // IEND's empty body gives length 0.
        out.writeIntBigEndian ((int) body.getSize());
        juce::MemoryBlock typed (type, 4);
        typed.append (body.getData(), body.getSize());
        out.write (typed.getData(), typed.getSize());
        out.writeIntBigEndian ((int) crc32 (static_cast<const juce::uint8*> (typed.getData()), typed.getSize()));
    }

    bool replaceWith (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }
} // namespace

bool writeJpeg (const juce::Image& image, const juce::File& file, float quality)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (quality);
    juce::MemoryOutputStream out;
    // Converted to RGB because JPEG stores no alpha; the && leaves the file untouched when
    // encoding fails.
    return jpeg.writeImageToStream (image.convertedToFormat (juce::Image::RGB), out)
           && replaceWith (file, out.getMemoryBlock());
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::PNGImageFormat png;
    juce::MemoryOutputStream out;
    return png.writeImageToStream (image, out) && replaceWith (file, out.getMemoryBlock());
}

bool writeGreyPng (const juce::Image& mask, const juce::File& file)
{
    const auto grey = mask.convertedToFormat (juce::Image::SingleChannel);
    const int w = grey.getWidth(), h = grey.getHeight();

    juce::MemoryOutputStream header;
    header.writeIntBigEndian (w);
    header.writeIntBigEndian (h);
    const juce::uint8 fields[] { 8, 0, 0, 0, 0 }; // 8 bits, greyscale, deflate, no filter set, no interlace
    header.write (fields, sizeof (fields));

    juce::MemoryOutputStream pixels;
    {
        // The compressor sits in its own block so that it is flushed and closed before pixels is
        // read for the IDAT chunk.
        juce::GZIPCompressorOutputStream zip (pixels, 9); // zlib framing, as PNG wants
        const juce::Image::BitmapData d (grey, juce::Image::BitmapData::readOnly);
        std::vector<juce::uint8> row ((size_t) w + 1);
        std::vector<juce::uint8> previous ((size_t) w, 0);
        for (int y = 0; y < h; ++y)
        {
            // Filter "up": masks are smooth vertically, so this packs well.
            row[0] = 2;
            for (int x = 0; x < w; ++x)
            {
                const auto v = *d.getPixelPointer (x, y);
                // The difference wraps in 8 bits. With 200 above and 10 here, it stores 66, and a
                // reader adds 200 + 66 = 266, which wraps back to 10. The first row subtracts
                // zeros, so it goes out unchanged.
                row[(size_t) x + 1] = (juce::uint8) (v - previous[(size_t) x]);
                previous[(size_t) x] = v;
            }
            zip.write (row.data(), row.size());
        }
    }

    juce::MemoryOutputStream out;
    const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write (signature, sizeof (signature));
    writeChunk (out, "IHDR", header.getMemoryBlock());
    writeChunk (out, "IDAT", pixels.getMemoryBlock());
    writeChunk (out, "IEND", {});
    return replaceWith (file, out.getMemoryBlock());
}
} // namespace qtx::artgen
