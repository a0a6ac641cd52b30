/*
 * Builds, copies and positions sprites whose pixels live in a reference-counted ClipImage.
 * LoadFromFile reads a picture and an optional mask from the archive, converts them to the
 * screen's format and sets up frame size, source rectangle and anchor list. Clone and ShareImage
 * let several clips use one image, so drawing into a clip shows in its sharers unless MakeUnique
 * runs first. SetPosition picks the sub-pixel copy through source.y, while the animation steps
 * choose the frame through source.x. Waypoints are only queued here.
 */
#include "clips/LClip.h"

#include "base/Log.h"
#include "clips/AlphaMask.h"
#include "clips/PictureDecoder.h"
#include "clips/Surface.h"
#include "storage/LDataFile.h"

#include <cctype>
#include <cmath>
#include <string>

namespace {

// Looks for ".tga" anywhere in the name, in any letter case. LoadFromFile uses the answer to
// decide whether a picture without a mask keeps its own alpha.
bool IsTgaName(const char *name)
{
    std::string lower(name);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(".tga") != std::string::npos;
}

// Reads a file from the archive. Null when it cannot be read; an empty file
// counts as unreadable.
unsigned char *ReadResource(const char *name, int &length)
{
    unsigned char *buffer = nullptr;
    length = DataFile.ReadFileAlloc(name, buffer);
    if (length <= 0) {
        if (buffer)
            LDataFile::FreeBuffer(buffer);
        return nullptr;
    }
    return buffer;
}

// Decodes image bytes and frees the buffer.
SDL_Surface *DecodeResource(unsigned char *buffer, int length)
{
    SDL_Surface *surface = DecodePicture(buffer, length);
    LDataFile::FreeBuffer(buffer);
    return surface;
}
} // namespace

// A new ClipImage starts with a count of one, which belongs to its creator; each further clip must
// add one before it may release. Null is accepted, so clips without an image need no check.
void ClipImage::Release(ClipImage *image)
{
    if (!image)
        return;
    if (--image->refCount > 0)
        return;
    if (image->surface)
        SDL_FreeSurface(image->surface);
    delete image;
}

LClip::LClip()
{
    Reset();
}

LClip::~LClip()
{
    ReleaseImage();
}

// Clearing both pointers makes a repeated call harmless and lets Clone, ShareImage and
// LoadFromFile start from an empty clip.
void LClip::ReleaseImage()
{
    ClipImage::Release(image);
    image = nullptr;
    AlphaMask::Release(alphaMask);
    alphaMask = nullptr;
}

void LClip::Reset()
{
    userValue = 0;
    userPointer = nullptr;
    lastLeft = 0;
    lastTop = 0;
    lastVisible = 0;
    changed = 1;
    x = 0;
    y = 0;
    z = 0;
    image = nullptr;
    removeRequest = 0;
    anchorX = 0;
    anchorY = 0;
    frameWidth = 0;
    frameHeight = 0;
    anchorTextA = nullptr;
    anchorTextB = nullptr;
    anchors.clear();
    sequence.clear();
    elapsed = 0;
    position = 0;
    visible = 1;
    playState = 0;
    delay = 200;
    alphaMask = nullptr;
    source = {0, 0, 0, 0};
}

// Deep gives the copy its own pixels; otherwise it takes another reference to the same image. The
// alpha mask goes through AlphaMask::Share in both cases. Waypoints and the last drawn place and
// visibility are not copied.
void LClip::Clone(const LClip &from, bool deep)
{
    // Releasing first would destroy the very image that is about to be copied.
    if (&from == this)
        return;
    ReleaseImage();
    alphaMask = AlphaMask::Share(from.alphaMask);
    userValue = from.userValue;
    userPointer = from.userPointer;
    removeRequest = from.removeRequest;
    source = from.source;
    x = from.x;
    y = from.y;
    z = from.z;
    anchorX = from.anchorX;
    anchorY = from.anchorY;
    frameWidth = from.frameWidth;
    frameHeight = from.frameHeight;
    changed = from.changed;
    position = from.position;
    delay = from.delay;
    elapsed = from.elapsed;
    visible = from.visible;
    playState = from.playState;
    anchors = from.anchors;
    sequence = from.sequence;
    anchorTextA = from.anchorTextA;
    anchorTextB = from.anchorTextB;
    if (from.image) {
        if (deep) {
            image = new ClipImage;
            image->columns = from.image->columns;
            image->rows = from.image->rows;
            image->frameCount = from.image->frameCount;
            image->surface = CopySurface(from.image->surface);
        } else {
            image = from.image;
            ++image->refCount;
        }
    }
    // Must come after the image, sequence and anchors are in place, since the step count and the
    // anchor depend on them. It overrides the copied elapsed with 0 and changed with 1.
    SetStep(position);
}

// Takes over the image only: frame size, source rectangle and anchors stay as they were, and the
// clip's own alpha mask is dropped.
void LClip::ShareImage(const LClip &from)
{
    if (&from == this)
        return;
    ReleaseImage();
    image = from.image;
    if (image)
        ++image->refCount;
}

void LClip::OnWaypointReached(const Waypoint &)
{
}

void LClip::OnPathFinished(const Waypoint &)
{
}

void LClip::SetPosition(double newX, double newY)
{
    x = newX;
    y = newY;
    SelectSubpixelCopy();
}

// The shifted copies are stacked downwards in the image, row by row. With 4 columns, 2 rows and a
// position of 10.5, 7.5 the index is 2 + 4 * 1 = 6, so a frame height of 30 puts source.y at 180.
// A move that stays on the same copy does not set changed.
void LClip::SelectSubpixelCopy()
{
    if (!image || (image->columns <= 1 && image->rows <= 1))
        return;
    const double fracX = x - std::trunc(x);
    const double fracY = y - std::trunc(y);
    int index = static_cast<int>(std::trunc(fracX * image->columns))
        + image->columns * static_cast<int>(std::trunc(fracY * image->rows));
    // Left of or above the origin the fraction is negative; the unshifted
    // copy keeps the source rectangle inside the image.
    if (index < 0 || index >= image->columns * image->rows)
        index = 0;
    const Sint16 top = static_cast<Sint16>(index * frameHeight);
    if (top != source.y) {
        source.y = top;
        changed = 1;
    }
}

void LClip::SetVisible(bool v)
{
    if (v != (visible != 0)) {
        visible = v ? 1 : 0;
        changed = 1;
    }
}

// Any earlier image and mask are gone even when loading fails. After a failure the clip still
// holds a ClipImage, possibly without a surface, so callers must go by the result and not by image
// being set.
bool LClip::LoadFromFile(const char *file, const char *FMaskName, int iNumberFrames, bool keepAlphaMask, int columns,
                         int rows)
{
    ReleaseImage();
    image = new ClipImage;
    if (!file || !*file)
        return false;

    int length = 0;
    unsigned char *buffer = ReadResource(file, length);
    if (!buffer) {
        logs::Logf("Error(LClip::LoadFromFile(Mask)):  Unable to load file: %s\n", file);
        return false;
    }
    const bool isTga = IsTgaName(file);
    SDL_Surface *picture = DecodeResource(buffer, length);
    if (!picture) {
        logs::Logf("Error(LClip::LoadFromFile):  Unable to load file: %s\n", file);
        return false;
    }
    const int picW = picture->w;
    const int picH = picture->h;

    if (!FMaskName || !*FMaskName) {
        // SDL_DisplayFormat gives a surface without per-pixel alpha, so TGA pictures take the
        // other conversion. It needs a video mode to be set already.
        image->surface = isTga ? DisplayFormatAlpha(picture) : SDL_DisplayFormat(picture);
        SDL_FreeSurface(picture);
        if (!image->surface)
            return false;
    } else {
        buffer = ReadResource(FMaskName, length);
        if (!buffer) {
            logs::Logf("Error(LClip::LoadFromFile(Mask)):  Unable to load file mask: %s\n", FMaskName);
            SDL_FreeSurface(picture);
            return false;
        }
        SDL_Surface *mask = DecodeResource(buffer, length);
        if (!mask) {
            logs::Logf("Error(LClip::LoadFromFile(FMaskName)):  Unable to load file: %s\n", FMaskName);
            logs::Logf("Error(LClip::LoadFromFile):  Unable to load file: %s\n", file);
            SDL_FreeSurface(picture);
            return false;
        }
        if (mask->w != picW || mask->h != picH) {
            logs::Logf("Error(mask->w != PicW || mask->h != PicH || mask->format->BitsPerPixel != 8):"
                       "  File: %s     Mask: %s\n",
                       file, FMaskName);
            SDL_FreeSurface(mask);
            SDL_FreeSurface(picture);
            return false;
        }
        // Created before the masks are combined because ApplyMaskToAlpha receives it; it stays
        // null when no mask is to be kept.
        if (keepAlphaMask)
            alphaMask = AlphaMask::Create(picW, picH);
        SDL_Surface *screenMask = DisplayFormatAlpha(mask);
        image->surface = DisplayFormatAlpha(picture);
        // The combining step runs only if both conversions succeeded. The temporary surfaces are
        // freed before the result is tested, so failure and success share one clean-up.
        bool combined = screenMask && image->surface && ApplyMaskToAlpha(image->surface, screenMask, alphaMask);
        if (screenMask)
            SDL_FreeSurface(screenMask);
        SDL_FreeSurface(mask);
        SDL_FreeSurface(picture);
        if (!combined)
            return false;
    }

    // More frames than pixels across would make the frame width 0.
    if (iNumberFrames <= 0 || iNumberFrames > picW) {
        logs::Log("Error(LClip::LoadFromFile): iNumberFrames == 0 || iNumberFrames > PicW.\n");
        return false;
    }
    image->frameCount = iNumberFrames;
    // Integer division: a picture 100 wide with 3 frames gets frames of 33, and the last column is
    // never shown.
    frameWidth = picW / iNumberFrames;
    frameHeight = picH;

    // Runs after the frame count and size are set on the clip it is given. If the copies cannot be
    // built the load still succeeds; columns and rows then stay 1, so SelectSubpixelCopy leaves
    // source.y alone.
    if ((columns != 1 || rows != 1) && BuildSubpixelCopies(*this, columns, rows)) {
        image->columns = columns;
        image->rows = rows;
    }

    position = 0;
    source = {0, 0, static_cast<Uint16>(frameWidth), static_cast<Uint16>(picH)};
    if (iNumberFrames == 1)
        playState = 2;
    // LoadAnchors and SetStep use the list only when its length matches, so it gets one entry per
    // frame here.
    anchors.resize(static_cast<size_t>(iNumberFrames));

    if (isTga && keepAlphaMask)
        MakeAlphaMaskFromImage(*this);
    return true;
}

// The anchor is the point of the frame that lies at x, y. With x 100.7, anchorX 20 and a width of
// 40, px 85 maps to 5, and the clip covers 80 up to but not including 120.
bool LClip::IsInside(double px, double py) const
{
    const double lx = px + anchorX - std::trunc(x);
    const double ly = py + anchorY - std::trunc(y);
    return lx >= 0 && lx < frameWidth && ly >= 0 && ly < frameHeight;
}

// Overwrites px and py even when the point is outside. The result is relative to the frame,
// without the offset of source.
bool LClip::ToLocal(int &px, int &py) const
{
    px = px + anchorX - static_cast<int>(std::trunc(x));
    py = py + anchorY - static_cast<int>(std::trunc(y));
    return px >= 0 && px < frameWidth && py >= 0 && py < frameHeight;
}

// Draws the other clip's current frame at the top left corner of this image. Returns -1 when
// either clip has no surface, otherwise the result of the blit.
int LClip::BlitFrom(const LClip &from, bool opaque)
{
    SDL_Surface *destination = Surface();
    SDL_Surface *sourceSurface = from.Surface();
    if (!destination || !sourceSurface)
        return -1;
    const Uint32 savedFlags = sourceSurface->flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
    const Uint8 savedAlpha = sourceSurface->format->alpha;
    // Without SDL_SRCALPHA the pixels are copied, alpha included, instead of blended. The surface
    // may be shared with other clips, so the saved flags are put back after the blit.
    if (opaque)
        SDL_SetAlpha(sourceSurface, 0, savedAlpha);
    SDL_Rect area = from.source;
    SDL_Rect at = {0, 0, 0, 0};
    int result = BlitSurface(sourceSurface, &area, destination, &at);
    if (opaque)
        SDL_SetAlpha(sourceSurface, savedFlags, savedAlpha);
    changed = 1;
    return result;
}

// Takes its size from frameWidth and frameHeight, which must be set beforehand. The new image has
// one frame and no sub-pixel copies; other clips that shared the old image keep it.
void LClip::MakeCanvas(bool withAlpha)
{
    ClipImage::Release(image);
    image = new ClipImage;
    SDL_Surface *blank = SDL_CreateRGBSurface(SDL_SWSURFACE, frameWidth, frameHeight, 32, 0, 0, 0, 0);
    if (blank) {
        image->surface = withAlpha ? DisplayFormatAlpha(blank) : SDL_DisplayFormat(blank);
        SDL_FreeSurface(blank);
        // Converting an alpha-less surface makes it opaque; a canvas starts
        // with every byte zero (transparent when it has alpha).
        if (image->surface)
            SDL_FillRect(image->surface, nullptr, 0);
    }
    sequence.clear();
    playState = 2;
    position = 0;
    elapsed = 0;
    source = {0, 0, static_cast<Uint16>(frameWidth), static_cast<Uint16>(frameHeight)};
    changed = 1;
}

// Call before changing pixels that other clips may show. A sole owner keeps its image without a
// copy.
void LClip::MakeUnique()
{
    if (!image || image->refCount <= 1)
        return;
    ClipImage *own = new ClipImage;
    own->columns = image->columns;
    own->rows = image->rows;
    own->frameCount = image->frameCount;
    own->surface = CopySurface(image->surface);
    ClipImage::Release(image);
    image = own;
}

// A new depth applies at once, not when the waypoint is reached.
void LClip::QueueWaypoint(const Waypoint &waypoint, bool clearFirst, int32_t newZ)
{
    if (clearFirst)
        waypoints.clear();
    waypoints.push_back(waypoint);
    if (newZ != KeepDepth)
        z = newZ;
}

void LClip::QueueWaypoints(const std::deque<Waypoint> &other, bool clearFirst, int32_t newZ)
{
    // other may be this clip's own queue, which clearing would empty and inserting would
    // invalidate while it is being read.
    std::deque<Waypoint> copy(other);
    if (clearFirst)
        waypoints.clear();
    waypoints.insert(waypoints.end(), copy.begin(), copy.end());
    if (newZ != KeepDepth)
        z = newZ;
}

void LClip::SetFrontWaypointSpeed(double speed)
{
    if (!waypoints.empty())
        waypoints.front().speed = speed;
}
