// The small pictures of the hint window's header buttons, its resize grip and the
// tray icon, drawn rather than shipped so that they follow the palette.
#pragma once

#include <QIcon>

namespace glyphs {

enum class TGlyph { Menu, Stay, First, Next, Back, Hide, Grip, Speaker };

QIcon icon(TGlyph glyph);
// The tray image: bright while the hint window is shown, grey while it is hidden.
QIcon trayIcon(bool shown);

}  // namespace glyphs
