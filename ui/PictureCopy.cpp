#include "PictureCopy.h"

#include <cstring>

namespace
{
using Byte = juce::uint8;

// As in PathFill: an AVX2 version beside the baseline, chosen at load time,
// but not under ThreadSanitizer or with clang.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_THREAD__)
 #define FERRIK_PIXEL_LOOP __attribute__ ((target_clones ("avx2", "default")))
#else
 #define FERRIK_PIXEL_LOOP
#endif

typedef Byte Bytes16 __attribute__ ((vector_size (16)));

// JUCE keeps an RGB pixel as the bytes blue, green, red and an ARGB one as
// blue, green, red, alpha, so PixelARGB::set (PixelRGB) spreads three bytes
// over four and adds an opaque alpha: four pixels per shuffle here. Each
// shuffle reads 16 bytes of which it uses 12, so the last pixels of a row go
// one at a time rather than read past its end.
FERRIK_PIXEL_LOOP
void copyRgbToArgb (Byte* __restrict d, const Byte* __restrict s, int n)
{
    const Bytes16 opaque { 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255 };
    int i = 0;
    for (; i + 10 <= n; i += 8)
    {
        Bytes16 a, b;
        std::memcpy (&a, s + 3 * i, 16);
        std::memcpy (&b, s + 3 * i + 12, 16);
        a = __builtin_shufflevector (a, opaque, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
        b = __builtin_shufflevector (b, opaque, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
        std::memcpy (d + 4 * i, &a, 16);
        std::memcpy (d + 4 * i + 16, &b, 16);
    }
    for (; i < n; ++i)
    {
        d[4 * i] = s[3 * i];
        d[4 * i + 1] = s[3 * i + 1];
        d[4 * i + 2] = s[3 * i + 2];
        d[4 * i + 3] = 255;
    }
}

// A premultiplied ARGB pixel over a pixel of `Stride` bytes as PixelARGB's
// and PixelRGB's blend do it: channel by channel d = min (255, s + d × (256 −
// alpha) / 256), the division a shift, in 16 bits so that it vectorises.
template <int Stride>
void blendArgb (Byte* __restrict d, const Byte* __restrict s, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const auto inverse = (juce::uint16) (256 - s[4 * i + 3]);
        for (int c = 0; c < Stride; ++c)
        {
            const auto kept = (juce::uint16) ((juce::uint16) (d[Stride * i + c] * inverse) >> 8);
            const auto sum = (juce::uint16) (s[4 * i + c] + kept);
            d[Stride * i + c] = (Byte) (sum > 255 ? 255 : sum);
        }
    }
}

FERRIK_PIXEL_LOOP
void blendArgbOnArgb (Byte* __restrict d, const Byte* __restrict s, int n) { blendArgb<4> (d, s, n); }

FERRIK_PIXEL_LOOP
void blendArgbOnRgb (Byte* __restrict d, const Byte* __restrict s, int n) { blendArgb<3> (d, s, n); }

using Row = void (*) (Byte*, const Byte*, int);

void copyRgbToRgb (Byte* d, const Byte* s, int n) { std::memcpy (d, s, (size_t) n * 3); }

// The row writer for a picture of one format onto a target of another, or
// none where the bytes are laid out otherwise than JUCE's software images.
Row rowWriter (const juce::Image::BitmapData& target, const juce::Image::BitmapData& picture)
{
    const bool argbTarget = target.pixelFormat == juce::Image::ARGB && target.pixelStride == 4;
    const bool rgbTarget = target.pixelFormat == juce::Image::RGB && target.pixelStride == 3;
    if (picture.pixelFormat == juce::Image::RGB && picture.pixelStride == 3)
        return argbTarget ? copyRgbToArgb : rgbTarget ? copyRgbToRgb : nullptr;
    if (picture.pixelFormat == juce::Image::ARGB && picture.pixelStride == 4)
        return argbTarget ? blendArgbOnArgb : rgbTarget ? blendArgbOnRgb : nullptr;
    return nullptr;
}

// The software renderer keeps its current state (the image it draws on, the
// clip, the transform and the fill) on a protected stack; a class derived
// from it may name that.
struct SoftwareState : juce::LowLevelGraphicsSoftwareRenderer
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;

    static State& of (juce::LowLevelGraphicsSoftwareRenderer& renderer) { return *(renderer.*&SoftwareState::stack); }
};

// Writes the picture straight into the renderer's image; false where that
// cannot give drawImageAt's pixels, and nothing has been drawn.
bool copyDirect (juce::Graphics& g, const juce::Image& picture, int x, int y)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return false;
    auto& state = SoftwareState::of (*renderer);
    if (state.clip == nullptr || ! picture.isValid())
        return true; // drawImageAt draws nothing either
    using Rectangles = SoftwareState::State::RectangleListRegionType;
    const auto* clip = dynamic_cast<const Rectangles*> (state.clip.get());
    // Any other colour fades the picture; any other transform resamples it.
    if (clip == nullptr || ! state.transform.isOnlyTranslated || state.fillType.colour.getAlpha() != 255)
        return false;

    // The picture's top left corner on the image.
    const auto at = juce::Point<int> (x, y) + state.transform.offset;
    const auto area = (picture.getBounds() + at).getIntersection (state.image.getBounds());
    const juce::Image::BitmapData target (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (picture, juce::Image::BitmapData::readOnly);
    const auto write = rowWriter (target, source);
    if (write == nullptr)
        return false;

    // The clip's rectangles never overlap: each pixel is written once.
    for (const auto& r : clip->clip)
    {
        const auto part = r.getIntersection (area);
        for (int row = part.getY(); row < part.getBottom(); ++row)
            write (target.getPixelPointer (part.getX(), row), source.getPixelPointer (part.getX() - at.x, row - at.y),
                   part.getWidth());
    }
    return true;
}
} // namespace

void copyPicture (juce::Graphics& g, const juce::Image& picture, int x, int y)
{
    if (! copyDirect (g, picture, x, y))
        g.drawImageAt (picture, x, y);
}
