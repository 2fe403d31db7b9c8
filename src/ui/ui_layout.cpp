#include "ui_layout.h"

#include <QLabel>
#include <QPushButton>

#include "report_list.h"

namespace tessolan::layout {

QFrame* Panel(QWidget* parent, const char* name, QFrame::Shape shape, QFrame::Shadow shadow) {
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(shape);
    panel->setFrameShadow(shadow);
    return panel;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold) {
    auto* label = Named(new QLabel(text, parent), name);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    label->move(x, y);
    label->resize(label->sizeHint().expandedTo(QSize(1, 13)));
    return label;
}

QLabel* ValueLabel(QWidget* parent, const char* name, int x, int y, int width, bool bold) {
    QLabel* label = Label(parent, name, QString(), x, y, bold);
    label->resize(width, 14);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h) {
    auto* button = Named(new QPushButton(caption, parent), name);
    button->setGeometry(x, y, w, h);
    return button;
}

ReportList* List(QWidget* parent, const char* name, const QStringList& columns) {
    auto* list = Named(new ReportList(parent), name);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    return list;
}

}  // namespace tessolan::layout
