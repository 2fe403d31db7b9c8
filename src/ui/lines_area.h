#pragma once

#include <QScrollArea>

class QLabel;

namespace tessolan {

// A word-wrapped label shown at the height its text needs, up to a number of lines, and scrolled
// beyond: a text of any length asks its layout for no more than those lines.
class LinesArea : public QScrollArea {
    Q_OBJECT
public:
    explicit LinesArea(int maxLines, QWidget* parent = nullptr);

    void SetLabel(QLabel* label);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The most the area shows of its text.
    int MostHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The label's height at the area's width.
    int TextHeight() const;

    int m_maxLines;
    QLabel* m_label = nullptr;
};

}  // namespace tessolan
