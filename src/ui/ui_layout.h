#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QWidget;

namespace tessolan {

class ReportList;

// Builders for the window's fixed controls: each is created once, named as the handlers and tests
// address it, and placed at its designed position where it has one.
namespace layout {

template <class W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame* Panel(QWidget* parent, const char* name, QFrame::Shape shape = QFrame::NoFrame,
              QFrame::Shadow shadow = QFrame::Plain);

// A caption label at (x, y), bold when asked.
QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold = false);

// A value label: blank at start, wide enough for any text its pane allows.
QLabel* ValueLabel(QWidget* parent, const char* name, int x, int y, int width, bool bold = false);

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h);

// A report-style list with the given column captions.
ReportList* List(QWidget* parent, const char* name, const QStringList& columns);

}  // namespace layout
}  // namespace tessolan
