#include "helplib/X11WindowClass.h"

#include <QGuiApplication>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace helplib {

bool SetX11WindowClass(WId window, const char* instance, const char* className) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr || window == 0) {
        return false;
    }
    // WM_CLASS is two NUL-terminated strings: instance, then class.
    std::string value(instance);
    value.push_back('\0');
    value += className;
    value.push_back('\0');
    xcb_connection_t* connection = x11->connection();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
    xcb_flush(connection);
    return true;
}

}  // namespace helplib
