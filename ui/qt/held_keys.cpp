// Kept apart from the widgets: Xlib's macros (None, KeyPress, Bool...) clash
// with Qt's names.
#include "ui/qt/held_keys.h"

#include <QGuiApplication>

#ifdef TEXTDICE_X11
#include <X11/XKBlib.h>
#endif

namespace textdice::ui {

bool ReportHeldKeysAsOnePress() {
#ifdef TEXTDICE_X11
    auto *x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return false;
    }
    Bool supported = False;
    return XkbSetDetectableAutoRepeat(display, True, &supported) != 0 && supported != 0;
#else
    return false;
#endif
}

} // namespace textdice::ui
