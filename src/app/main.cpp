#include <QApplication>
#include <QScreen>

#include "ui/main_window.h"
#include "ui/ui_text.h"
#include "ui/user_prompts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    MessageBoxPrompts prompts;
    // FW/, Patches/ and Tessolan.ini are kept beside the executable.
    tessolan::TForm1 window(tessolan::ToPath(QCoreApplication::applicationDirPath()), prompts);
    if (QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.frameGeometry().width() / 2, window.frameGeometry().height() / 2));
    }
    window.show();
    return app.exec();
}
