#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "scene/LEngine.h"

#include <memory>

namespace {

// Makes the control a shallow copy of the row's picture, placed at the row's
// position and depth: the cached prototype, or a clip loaded for the
// occasion when the row is not kept.
bool CopyRow(LClipControl &control, int row)
{
    const LClip *prototype = ClipLibrary.Get(row);
    std::unique_ptr<LClip> loaded;
    if (!prototype) {
        loaded.reset(ClipLibrary.Load(row, false));
        prototype = loaded.get();
    }
    if (!prototype)
        return false;
    control.Clone(*prototype, false);
    return true;
}

template <class Control> Control *MakeControl(int row, int sound, LEngine *scene, bool pixelExact)
{
    auto *control = new Control;
    if (!CopyRow(*control, row)) {
        delete control;
        return nullptr;
    }
    control->ResetControl();
    control->SetLook(0);
    if (sound != -1)
        control->SetClickSound(sound);
    control->pixelExact = pixelExact ? 1 : 0;
    if (scene)
        scene->AddControl(control);
    return control;
}

} // namespace

LClipButton *MakeButton(int row, int sound, LEngine *scene, bool pixelExact)
{
    return MakeControl<LClipButton>(row, sound, scene, pixelExact);
}

LClipCheckBox *MakeCheckBox(int row, int sound, LEngine *scene, bool pixelExact)
{
    return MakeControl<LClipCheckBox>(row, sound, scene, pixelExact);
}
