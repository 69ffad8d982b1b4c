#include "PathFill.h"

#include "PixelRows.h"

#include <algorithm>
#include <cstring>

namespace
{
// JUCE's blend of a premultiplied colour onto an RGB pixel is, channel by
// channel, d = min(255, s + d × (256 − alpha) / 256) with the division a
// shift. Sixteen pixels hold the three channels' pattern 16 times over, so a
// run is blended 48 bytes at a time by a loop the compiler vectorises.
constexpr int blockPixels = 16;
constexpr int blockBytes = 3 * blockPixels;

// 16-bit arithmetic throughout (255 × 256 fits), so it vectorises on SSE2;
// GCC also builds an AVX2 version, chosen at load time where the CPU has it.
// Not under ThreadSanitizer: the loader runs the chooser before the
// sanitizer's runtime is up, and the instrumented chooser crashes.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_THREAD__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void blendBlocks (juce::uint8* __restrict d, const juce::uint8* __restrict pattern, juce::uint16 inverse, int blocks)
{
    for (; --blocks >= 0; d += blockBytes)
        for (int j = 0; j < blockBytes; ++j)
        {
            const auto kept = (juce::uint16) ((juce::uint16) (d[j] * inverse) >> 8);
            const auto sum = (juce::uint16) (pattern[j] + kept);
            d[j] = (juce::uint8) (sum > 255 ? 255 : sum);
        }
}

struct RunFiller
{
    RunFiller (const juce::Image::BitmapData& d, juce::PixelARGB c) : data (d), colour (c)
    {
        juce::PixelRGB source;
        source.set (colour);
        const auto* s = reinterpret_cast<const juce::uint8*> (&source);
        for (int k = 0; k < blockBytes; ++k)
            pattern[k] = s[k % 3];
        inverse = 0x100u - colour.getAlpha();
    }

    juce::PixelRGB* pixel (int x) const noexcept { return reinterpret_cast<juce::PixelRGB*> (line + x * 3); }

    void setEdgeTableYPos (int y) noexcept { line = data.getLinePointer (y); }
    void handleEdgeTablePixel (int x, int level) const noexcept { pixel (x)->blend (colour, (juce::uint32) level); }
    void handleEdgeTablePixelFull (int x) const noexcept { pixel (x)->blend (colour); }

    // A run of pixels covered alike: the edge table's level is 255 for a
    // fully covered one, which leaves the colour as it is.
    void handleEdgeTableLine (int x, int width, int level) const noexcept
    {
        if (level >= 0xff)
        {
            handleEdgeTableLineFull (x, width);
            return;
        }
        auto p = colour;
        p.multiplyAlpha (level);
        for (auto* d = pixel (x); --width >= 0; ++d)
        {
            if (p.getAlpha() >= 0xff)
                d->set (p);
            else
                d->blend (p);
        }
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        auto* d = pixel (x);
        if (colour.getAlpha() >= 0xff)
        {
            for (; --width >= 0; ++d)
                d->set (colour);
            return;
        }
        const int blocks = width / blockPixels;
        blendBlocks (reinterpret_cast<juce::uint8*> (d), pattern, (juce::uint16) inverse, blocks);
        d += blocks * blockPixels;
        width -= blocks * blockPixels;
        if (width >= 4)
        {
            // The last few pixels through the same loop, by way of a block.
            juce::uint8 block[blockBytes] {};
            std::memcpy (block, d, (size_t) width * 3);
            blendBlocks (block, pattern, (juce::uint16) inverse, 1);
            std::memcpy (d, block, (size_t) width * 3);
            return;
        }
        for (; --width >= 0; ++d)
            d->blend (colour);
    }

    const juce::Image::BitmapData& data;
    const juce::PixelARGB colour;
    juce::uint8* line = nullptr;
    juce::uint8 pattern[blockBytes];
    unsigned inverse;
};
} // namespace

void blendImageRGB (juce::Image& image, const juce::Image& picture, int x, int y)
{
    const auto area = image.getBounds().getIntersection (picture.getBounds() + juce::Point<int> (x, y));
    if (image.getFormat() != juce::Image::RGB || area.isEmpty())
        return;
    const juce::Image::BitmapData dest (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (picture, area.getX() - x, area.getY() - y, area.getWidth(), area.getHeight());
    if (dest.pixelStride != 3)
        return;
    for (int row = 0; row < area.getHeight(); ++row)
    {
        auto* d = reinterpret_cast<juce::PixelRGB*> (dest.getLinePointer (row));
        const auto* s = src.getLinePointer (row);
        if (picture.getFormat() == juce::Image::RGB && src.pixelStride == 3)
            std::memcpy (d, s, (size_t) area.getWidth() * 3);
        // Long rows (the centre plate's) go through the vector loop; short
        // ones (a mark's, a spark's) are mostly clear pixels, skipped here.
        else if (picture.getFormat() == juce::Image::ARGB && src.pixelStride == 4 && area.getWidth() >= 32)
            blendArgbOnRgb (reinterpret_cast<juce::uint8*> (d), s, area.getWidth());
        else if (picture.getFormat() == juce::Image::ARGB)
            for (int i = 0; i < area.getWidth(); ++i)
            {
                // A clear pixel would leave the blend's result as it was.
                const auto& p = reinterpret_cast<const juce::PixelARGB*> (s)[i];
                if (p.getAlpha() != 0)
                    d[i].blend (p);
            }
    }
}

void fillEdgeTableRGB (juce::Image& image, const juce::EdgeTable& table, juce::Colour colour)
{
    if (image.getFormat() != juce::Image::RGB || colour.isTransparent()
        || ! image.getBounds().contains (table.getMaximumBounds()))
        return;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    if (data.pixelStride != 3)
        return;
    RunFiller filler (data, colour.getPixelARGB());
    table.iterate (filler);
}

void fillPathRGB (juce::Image& image, const juce::Path& path, const juce::AffineTransform& transform,
                  juce::Colour colour)
{
    if (image.getFormat() != juce::Image::RGB || path.isEmpty() || colour.isTransparent())
        return;
    const auto bounds = image.getBounds();
    if (! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (bounds))
        return;
    fillEdgeTableRGB (image, juce::EdgeTable (bounds, path, transform), colour);
}
