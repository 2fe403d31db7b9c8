/*
 * Paints two small pictures in memory with QPainter. Each function starts from a transparent
 * pixmap and lays later shapes over earlier ones, so the drawing order decides what stays visible.
 */
#include "ui_pictures.h"

#include <QPainter>
#include <QPolygon>

namespace tessolan {

QPixmap BrowseButtonPicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 4, 12, 9);  // back of the folder
    p.drawRect(1, 2, 5, 2);   // its tab
    p.setBrush(QColor(255, 228, 130));
    p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));  // open front
    return pixmap;
}

QPixmap ResourcePackPicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 96));
    const QColor sheets[] = {QColor(200, 200, 230), QColor(220, 220, 245), QColor(255, 255, 255)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(sheets[i]);
        // The sheets start at (1, 1), (3, 3) and (5, 5). The outline of the last one reaches x 14
        // and y 15, just inside the pixmap.
        p.drawRect(1 + 2 * i, 1 + 2 * i, 9, 10);
    }
    p.setPen(QColor(90, 120, 200));
    for (int y = 8; y <= 12; y += 2) {
        p.drawLine(7, y, 12, y);  // lines of text on the top sheet
    }
    return pixmap;
}

}  // namespace tessolan
