#include <QApplication>
#include <QScreen>

#include "ui/main_window.h"
#include "ui/qt_translation.h"
#include "ui/ui_text.h"
#include "ui/user_prompts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tessolan::InstallQtTranslation(app);  // without Qt's translations the standard texts stay English
    MessageBoxPrompts prompts;
    // FW/, Patches/ and Tessolan.ini are kept beside the executable.
    tessolan::TForm1 window(tessolan::ToPath(QCoreApplication::applicationDirPath()), prompts);
    // The window comes back where it was closed (read when it is first shown); else centred.
    if (QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.frameGeometry().width() / 2, window.frameGeometry().height() / 2));
    }
    window.show();
    return app.exec();
}
