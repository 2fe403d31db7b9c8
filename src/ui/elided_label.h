#pragma once

#include <QLabel>

namespace tessolan {

// A one-line value label that never widens its pane: a text longer than the label is drawn cut
// with "…", and its tooltip then shows the whole text. text() is always the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Whether the text is cut at the label's present width.
    bool IsElided() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessolan
