// The drop's clips: its colour looks, the bonus looks, the mist around it
// and the clips it leaves behind.

#include "pieces/Drop.h"

#include "base/Random.h"
#include "clips/ClipLib.h"
#include "clips/Surface.h"
#include "pieces/BonusTable.h"
#include "pieces/DropParts.h"

using namespace dropparts;

void Drop::SetShown(bool v)
{
    shown = v;
    // Showing the drop does not reveal a clip that was hidden by itself; SetClipsVisible does
    // that.
    if (clip)
        clip->SetVisible(v && clip->visible);
    if (mistClip)
        mistClip->SetVisible(v && (clip ? clip->visible != 0 : true));
    if (!v)
        satellites.Clear();
}

void Drop::SetClipsVisible(bool v)
{
    if (clip)
        clip->SetVisible(v);
    if (mistClip)
        mistClip->SetVisible(v);
}

void Drop::DeleteClip(LClip *&which)
{
    if (!which)
        return;
    // The scene has to let go of the clip before it is deleted, or it would keep a dangling
    // pointer. The reference parameter lets the caller's own pointer be cleared as well.
    if (scene)
        scene->RemoveClip(which, false);
    delete which;
    which = nullptr;
}

void Drop::ReleaseClips(bool burst)
{
    DeleteClip(clip);
    DeleteClip(mistClip);
    // The look went with the clip.
    lookRow = 0;
    if (burst)
        satellites.Burst();
    else
        satellites.Clear();
}

void Drop::ClearSatellites()
{
    satellites.Clear();
}

void Drop::RestartMist()
{
    if (mistClip && mistClip->playState == 2) {
        mistClip->playState = 0;
        mistClip->SetStep(0);
    }
}

void Drop::CentreOnMain(LClip *other) const
{
    if (!clip || !other)
        return;
    // Half the difference in size puts both centres together: a mist 40 wide on a look 16 wide
    // gets an anchor of 12.
    other->SetAnchor((other->frameWidth - clip->frameWidth) / 2, (other->frameHeight - clip->frameHeight) / 2);
}

LClip *Drop::NewDissolvingMist()
{
    // The caller must have checked that there is a mist. Its position is read before it is
    // deleted, and mistClip is null afterwards, so the new clip belongs to whoever takes the
    // result.
    const double x = mistClip->x;
    const double y = mistClip->y;
    DeleteClip(mistClip);
    LClip *mist = ClipLibrary.Load(ClipRow::MistDissolve, false);
    if (!mist)
        return nullptr;
    PlaceClip(*mist, x, y, MistDepth);
    mist->SetVisible(shown);
    CentreOnMain(mist);
    if (scene) {
        scene->AddClip(mist);
        scene->MarkNeedsSort();
    }
    return mist;
}

LClip *Drop::DetachMist()
{
    if (!mistClip)
        return nullptr;
    return NewDissolvingMist();
}

void Drop::AdoptSatellites(SatelliteList &list)
{
    satellites.Adopt(list);
    satellites.owner = this;
}

void Drop::RefreshIdleLook(bool force)
{
    if (force || state == Idle)
        SetLook(ringLook ? LookRing : (covered ? LookUnder : LookNone));
}

void Drop::SetLook(int base)
{
    // Asking for the current look changes nothing, so its animation runs on. ReleaseClips resets
    // lookRow to 0 so that the next request loads a clip again.
    if (IsBonusKind(colour) || base == lookRow)
        return;
    double x = 0;
    double y = 0;
    // The new look takes over the old one's place; without a clip x and y stay 0 and the caller
    // has to position it.
    GetPosition(x, y);
    DeleteClip(clip);
    clip = ClipLibrary.Load(base + colour, false);
    if (!clip)
        return;
    clip->SetVisible(shown);
    if (scene)
        scene->AddClip(clip);
    PlaceClip(*clip, x, y, MainDepth);
    if (scene)
        scene->MarkNeedsSort();
    lookRow = base;
}

void Drop::SetBonusLook()
{
    double x = 0;
    double y = 0;
    GetPosition(x, y);
    DeleteClip(clip);
    clip = ClipLibrary.Load(BonusOf(colour).clipRow, false);
    if (!clip)
        return;
    // Unlike SetLook, this does not add the clip to the scene; Spawn, PlaceIdle and Launch do so
    // after the call.
    PlaceClip(*clip, x, y, MainDepth);
    clip->SetAnchor((clip->frameWidth - 16) / 2, (clip->frameHeight - 16) / 2);
}

void Drop::AttachMist(LClip *mist, int32_t userValue)
{
    mistClip = mist;
    if (!mist)
        return;
    mist->userValue = userValue;
    mist->SetVisible(shown);
    CentreOnMain(mist);
    if (scene) {
        scene->AddClip(mist);
        scene->MarkNeedsSort();
    }
}

void Drop::SetMist(ClipRow row)
{
    if (!clip)
        return;
    double x = clip->x;
    double y = clip->y;
    // An existing mist may be away from the main clip, so its own position is passed on to its
    // successor.
    if (mistClip) {
        x = mistClip->x;
        y = mistClip->y;
        DeleteClip(mistClip);
    }
    LClip *mist = ClipLibrary.Load(row, false);
    if (mist)
        PlaceClip(*mist, x, y, MistDepth);
    AttachMist(mist, 0);
}

int Drop::SatelliteRow() const
{
    // Needs a clip; callers test for one first. The row counts down from the top of the field in
    // whole cells.
    return (static_cast<int>(clip->y) - playarea::FieldTop) / playarea::CellHeight;
}
