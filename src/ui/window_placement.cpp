/*
 * Carries the window's position from one run to the next. PlacementOf takes it from the window,
 * the write and read functions pass it through the settings, and RestorePlacement fits it to the
 * screens present now by way of ClampToScreens. The rectangles are client geometry; the frame is
 * added only for the fitting and taken off again.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "settings/settings_file.h"

namespace tessolan {

namespace {

constexpr const char* kSection = "Settings";
// Stands for a missing position. Zero or a small negative number would not do, because a window on
// a screen left of or above the primary one has negative coordinates.
constexpr int kUnset = -1000000;

qint64 Overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    // One factor is widened first, so the product is computed in 64 bits.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

}  // namespace

QRect ClampToScreens(const QRect& client, const QList<QRect>& areas, const QMargins& frame) {
    if (areas.isEmpty()) {
        return client;
    }
    const QRect rect = client.marginsAdded(frame);
    QRect area = areas.front();
    qint64 best = 0;
    for (const QRect& candidate : areas) {
        // Only a larger overlap replaces the choice, so of two equal ones the earlier area is
        // kept.
        if (const qint64 overlap = Overlap(rect, candidate); overlap > best) {
            best = overlap;
            area = candidate;
        }
    }
    // Must come before the moves: a rectangle larger than the area would give std::clamp an upper
    // bound below its lower one, which is undefined.
    QRect placed(rect.topLeft(), rect.size().boundedTo(area.size()));
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 1919 a rectangle 800
    // wide may start at 1120 at most and then ends on 1919.
    placed.moveLeft(std::clamp(placed.left(), area.left(), area.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), area.top(), area.bottom() - placed.height() + 1));
    return placed.marginsRemoved(frame);
}

std::optional<WindowPlacement> ReadWindowPlacement(const IniFile& ini) {
    const int left = ini.ReadInteger(kSection, "WindowLeft", kUnset);
    const int top = ini.ReadInteger(kSection, "WindowTop", kUnset);
    const int width = ini.ReadInteger(kSection, "WindowWidth", 0);
    const int height = ini.ReadInteger(kSection, "WindowHeight", 0);
    // A missing width or height reads as 0 and is refused here together with a stored one that is
    // not positive.
    if (left == kUnset || top == kUnset || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return WindowPlacement{QRect(left, top, width, height), ini.ReadBool(kSection, "WindowMaximized", false)};
}

void WriteWindowPlacement(IniFile& ini, const WindowPlacement& placement) {
    ini.WriteInteger(kSection, "WindowLeft", placement.Geometry.left());
    ini.WriteInteger(kSection, "WindowTop", placement.Geometry.top());
    ini.WriteInteger(kSection, "WindowWidth", placement.Geometry.width());
    ini.WriteInteger(kSection, "WindowHeight", placement.Geometry.height());
    ini.WriteBool(kSection, "WindowMaximized", placement.Maximized);
}

WindowPlacement PlacementOf(const QWidget& window) {
    const bool maximized = window.isMaximized();
    const QRect normal = window.normalGeometry();
    // For a maximised window this is the geometry it returns to, not the one filling the screen.
    return {maximized && normal.isValid() ? normal : window.geometry(), maximized};
}

void RestorePlacement(QWidget& window, const WindowPlacement& placement) {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(screen->availableGeometry());
    }
    // The frame is known once the window has been shown; before, a title bar of the style's height
    // is kept room for, so that the window can always be taken by its title bar.
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                   outer.bottom() - inner.bottom());
    if (frame.isNull()) frame.setTop(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    QRect rect = ClampToScreens(placement.Geometry, areas, frame);
    // Applied after the fitting, so the window's minimum size takes precedence over the screen
    // area.
    rect.setSize(rect.size().expandedTo(window.minimumSize()));
    window.setGeometry(rect);
    // The normal geometry is set first, so that the window has it to return to when it leaves the
    // maximised state.
    if (placement.Maximized) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

}  // namespace tessolan
