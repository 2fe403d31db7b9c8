#pragma once

#include <QDialog>

namespace tessolan {

// The About dialog: a fixed-size box closed by its close box.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* owner);
};

}  // namespace tessolan
