#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <optional>

class QWidget;

namespace tessolan {

class IniFile;

// Where the window was when it was closed: its frameless geometry (before maximising) and
// whether it was maximised. Kept in the settings file beside the other settings.
struct WindowPlacement {
    QRect Geometry;
    bool Maximized = false;
};

// The rectangle moved (and, if it must, shrunk) so that it lies, with frame around it (the title
// bar and borders the window system adds), inside the screen area it overlaps most; one overlapping
// none goes to the first area. Areas are the screens' available geometries.
QRect ClampToScreens(const QRect& rect, const QList<QRect>& areas, const QMargins& frame = {});

// The placement stored in the settings; nothing when none is (a first start).
std::optional<WindowPlacement> ReadWindowPlacement(const IniFile& ini);
void WriteWindowPlacement(IniFile& ini, const WindowPlacement& placement);

// The window's placement now, and the stored one applied clamped to the screens it can be on.
WindowPlacement PlacementOf(const QWidget& window);
void RestorePlacement(QWidget& window, const WindowPlacement& placement);

}  // namespace tessolan
