#include "PictureCopy.h"

#include "PixelRows.h"

#include <cmath>
#include <cstring>

namespace
{
using Byte = juce::uint8;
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

std::optional<DeviceGrid> deviceGrid (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return {};
    const auto t = SoftwareState::of (*renderer).transform.getTransform();
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat00 != t.mat11)
        return {};
    return DeviceGrid { t.mat00, { t.mat02, t.mat12 } };
}

DeviceGrid::Placement DeviceGrid::place (juce::Rectangle<int> area) const
{
    const auto corner = origin + area.getPosition().toFloat() * scale;
    Placement p;
    p.scale = scale;
    p.at = { (int) std::floor (corner.x), (int) std::floor (corner.y) };
    p.offset = corner - p.at.toFloat();
    const float w = p.offset.x + (float) area.getWidth() * scale;
    const float h = p.offset.y + (float) area.getHeight() * scale;
    p.width = juce::jmax (1, (int) std::ceil (w));
    p.height = juce::jmax (1, (int) std::ceil (h));
    p.whole = p.offset.isOrigin() && w == std::ceil (w) && h == std::ceil (h);
    return p;
}

bool DeviceGrid::Placement::operator== (const Placement& o) const
{
    return at == o.at && offset == o.offset && width == o.width && height == o.height && scale == o.scale
           && whole == o.whole;
}

void copyDevicePicture (juce::Graphics& g, const juce::Image& picture, juce::Point<int> at)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return;
    const juce::Graphics::ScopedSaveState keep (g);
    SoftwareState::of (*renderer).transform = {};
    copyPicture (g, picture, at.x, at.y);
}
