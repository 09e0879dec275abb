// Held keys on X11.
#pragma once

namespace textdice::ui {

// X repeats a held key as releases and presses; Qt tells a repeat from a new
// press only when the press is already queued behind the release, which it
// often is not, so a button held down by Space or Enter clicks on every
// repeat. Asks the X server for repeats without the releases (detectable
// auto-repeat, per client): one release per press, one click. Whether the
// server agreed; false off X11.
bool ReportHeldKeysAsOnePress();

} // namespace textdice::ui
