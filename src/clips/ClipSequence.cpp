// Animation sequences and per-frame anchors of LClip.
#include "clips/LClip.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// The decimal number at text, as atoi reads it (0 when there is none),
// limited to the int range.
int32_t ReadNumber(const char *text)
{
    // strtol saturates at the limits of long, so where long is wider than 32 bits a huge number
    // still has to be clamped here rather than wrapped by the cast.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool IsEmpty(const char *text)
{
    return !text || !*text;
}

} // namespace

int LClip::StepCount() const
{
    if (!sequence.empty())
        return static_cast<int>(sequence.size());
    return image ? image->frameCount : 0;
}

// Splits the text at commas and tells each step by its first character, so "0,1,g0" becomes frame
// 0, frame 1 and a jump to 0. A non-empty text leaves playState and position alone: a stopped clip
// stays stopped.
void LClip::SetSequence(const char *text)
{
    sequence.clear();
    if (IsEmpty(text)) {
        playState = 2;
        return;
    }
    const char *p = text;
    while (*p) {
        SequenceStep step;
        switch (*p) {
        case 'g':
            step.kind = 1;
            step.value = ReadNumber(p + 1);
            break;
        case 's':
            step.kind = 2;
            step.value = ReadNumber(p + 1);
            break;
        case 'i':
            step.kind = 3;
            break;
        case 'l':
            step.kind = 4;
            step.value = ReadNumber(p + 1);
            break;
        case 'm':
            step.kind = 5;
            step.value = ReadNumber(p + 1);
            break;
        default:
            // Digits, and anything else read as a number from here ("-1").
            step.kind = 0;
            step.value = ReadNumber(p);
            break;
        }
        sequence.push_back(step);
        while (*p && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
    }
}

// Steps wrap at both ends: with four steps, 4 becomes 0 and -1 becomes 3. With no steps a negative
// n leaves position at -1, hence the lower bound check before the sequence is read.
void LClip::SetStep(int n)
{
    const int count = StepCount();
    if (n >= count)
        position = 0;
    else if (n < 0)
        position = count - 1;
    else
        position = n;

    // Without a sequence the step number is the frame number; steps of kind 3 to 5 keep this value
    // too.
    int frame = position;
    if (position >= 0 && position < static_cast<int>(sequence.size())) {
        const SequenceStep &step = sequence[static_cast<size_t>(position)];
        switch (step.kind) {
        case 0:
            frame = step.value;
            break;
        case 1:
            // The value is both the new position and the frame shown; the step jumped to is not
            // run itself. After g0 the next forward Tick goes to step 1.
            position = step.value;
            frame = step.value;
            break;
        case 2:
            playState = 2;
            frame = step.value;
            break;
        case 3:
            SetVisible(false);
            break;
        default:
            break;
        }
    }

    elapsed = 0;
    // Only the column moves here: frame 3 of width 40 starts at 120. source.y belongs to
    // SelectSubpixelCopy.
    source.x = static_cast<Sint16>(frame * frameWidth);
    // Per-frame anchors apply only while the steps map one to one onto the
    // anchor list; a frame number outside it keeps the current anchor.
    if (image && image->frameCount >= 1 && static_cast<int>(anchors.size()) == count && frame >= 0
        && frame < static_cast<int>(anchors.size())) {
        anchorX = anchors[static_cast<size_t>(frame)].x;
        anchorY = anchors[static_cast<size_t>(frame)].y;
    }
    changed = 1;
}

// Advances at most one step per call and drops surplus time: with a delay of 200, a tick of 450
// moves one step and starts again from zero.
void LClip::Tick(int ms)
{
    if (playState == 2 || StepCount() < 2)
        return;
    elapsed += ms;
    if (elapsed >= delay) {
        position += playState == 1 ? -1 : 1;
        SetStep(position);
        elapsed = 0;
    }
}

void LClip::SetAnchor(int ax, int ay)
{
    if (!image)
        return;
    if (static_cast<int>(anchors.size()) != image->frameCount)
        anchors.resize(static_cast<size_t>(image->frameCount > 0 ? image->frameCount : 0));
    for (AnchorPoint &anchor : anchors)
        anchor = {ax, ay};
    anchorX = ax;
    anchorY = ay;
}

void LClip::CenterAnchor(bool skip)
{
    if (!skip)
        SetAnchor(frameWidth / 2, frameHeight / 2);
}

void LClip::LoadAnchors(bool useB)
{
    if (!image || (IsEmpty(anchorTextA) && IsEmpty(anchorTextB)))
        return;
    if (static_cast<int>(anchors.size()) != image->frameCount)
        return;
    const char *p = useB ? anchorTextB : anchorTextA;
    if (IsEmpty(p))
        return;
    // Pairs are separated by single spaces, as in "10,20 12,20". Frames beyond the end of the text
    // keep their old anchors, and a pair that cannot be parsed becomes 0,0.
    for (int i = 0; i < image->frameCount && *p; ++i) {
        int ax = 0;
        int ay = 0;
        std::sscanf(p, "%d,%d", &ax, &ay);
        anchors[static_cast<size_t>(i)] = {ax, ay};
        while (*p && *p != ' ')
            ++p;
        if (*p == ' ')
            ++p;
    }
    // Running the current step again brings its new anchor into force at once; it also resets
    // elapsed.
    SetStep(position);
}
