#pragma once

// Key symbols the screens react to (the media library's values) and the
// results with which dialogs close.
namespace keys {

constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int M = 109; // 'm': the music on or off
constexpr int PadEnter = 271;
constexpr int F1 = 282;

} // namespace keys

constexpr int DialogAccepted = -1;  // OK, Yes, Enter
constexpr int DialogCancelled = -2; // Cancel, No, Escape
