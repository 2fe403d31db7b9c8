#pragma once

#include <QColor>
#include <QLabel>

namespace tessolan {

// A clickable label: bold and underlined with a hand cursor; blue under the mouse, red while a
// button is held on it, its own colour at rest.
class TabcMouseLabel : public QLabel {
    Q_OBJECT
public:
    explicit TabcMouseLabel(QWidget* parent = nullptr);

    void SetRestColor(const QColor& color);
    QColor RestColor() const { return m_restColor; }
    // The colour the text is drawn in now.
    QColor ShownColor() const;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ShowColor(const QColor& color);

    QColor m_restColor = Qt::black;
    bool m_hover = false;
    bool m_pressed = false;
};

}  // namespace tessolan
