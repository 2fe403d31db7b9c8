#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "ui/main_window.h"
#include "ui/qt_translation.h"
#include "ui/ui_text.h"
#include "ui/user_prompts.h"

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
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
    // Timing hook for the start-up benchmark: says when the window is up and when the tree is
    // shown, then quits.
    if (qEnvironmentVariableIsSet("TESSOLAN_QUIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &app, [&] { std::fprintf(stderr, "visible_ms=%lld\n", started.elapsed()); });
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&] {
            if (!window.BuildRunning()) {
                // Also on the system's monotonic clock, so that the time from the launch counts.
                QElapsedTimer now;
                now.start();
                std::fprintf(stderr, "tree_ms=%lld tree_at_ms=%lld\n", started.elapsed(), now.msecsSinceReference());
                QCoreApplication::quit();
            }
        });
        poll->start(2);
    }
    return app.exec();
}
