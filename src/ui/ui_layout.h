#pragma once

#include <QFont>
#include <QFrame>
#include <QString>
#include <QStringList>

class QGridLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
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

// A value label: blank at start, wide enough for any text its pane allows; a longer text is cut
// with "…" and shown whole in its tooltip.
QLabel* ValueLabel(QWidget* parent, const char* name, int x, int y, int width, bool bold = false);

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h);

// A button for a layout: its designed size, or wider and taller when its caption needs it.
QPushButton* LaidButton(QWidget* parent, const char* name, const QString& caption, int w, int h);

// Caption and value rows in a panel, laid out by the font: captions start at (left, top), every
// value starts at valueX or after the widest caption plus a gap, whichever is further right; a row
// is rowStep high or as high as its text needs. Whatever the font, a caption never runs into its
// value and rows never run into each other.
class CaptionRows {
public:
    CaptionRows(QWidget* panel, int left, int top, int valueX, int rowStep);
    // A caption label and a value widget on the next row; the value fills the rest of the row
    // unless fitToText, in which case it keeps its own size.
    void Add(QLabel* caption, QWidget* value, bool fitToText = false);
    QGridLayout* Grid() const { return m_grid; }

private:
    QGridLayout* m_grid;
    int m_rowStep;
    int m_rows = 0;
};

// The gap between a caption's text and its value.
inline constexpr int kCaptionGap = 6;

// The window's font: the designed 8 pt sans serif at the screen's resolution, grown in proportion
// when the desktop's own font (desktop) is set larger than its usual 9 pt.
QFont WindowFont(const QFont& desktop);

// A column's designed width, or wider when the font needs more for its header's caption.
int ColumnWidth(const QTreeWidget* list, int column, int designed);

// A report-style list with the given column captions.
ReportList* List(QWidget* parent, const char* name, const QStringList& columns);

}  // namespace layout
}  // namespace tessolan
