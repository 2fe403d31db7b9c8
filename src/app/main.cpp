#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>
#include <string_view>

#include "program_output.h"
#include "ui/main_window.h"
#include "ui/qt_translation.h"
#include "ui/ui_text.h"
#include "ui/user_prompts.h"

namespace {

// A folder named by an environment variable, else the fallback.
QString FolderFromEnvironment(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : QDir(value).absolutePath();
}

// The program speaks Russian from its first word, as its window does.
const char* const kHelp = "Использование: tessolan [ПАРАМЕТРЫ] [ПРОШИВКА]\n"
                          "Устанавливает и удаляет патчи в образах прошивок мобильных телефонов.\n"
                          "\n"
                          "Параметры:\n"
                          "  -h, --help     показать эту справку\n"
                          "  -v, --version  показать версию программы\n"
                          "\n"
                          "Аргументы:\n"
                          "  ПРОШИВКА       файл прошивки (*.cla), который открыть вместо последнего\n";

// Why the command line cannot be used.
std::string CommandLineFailure(const QCommandLineParser& parser) {
    std::string text = "tessolan: ";
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) {
        text += "командная строка непонятна";
    } else {
        const QString& name = unknown.front();
        text += "неизвестный параметр «" + std::string(name.size() == 1 ? "-" : "--") + name.toStdString() + "»";
    }
    return text + "\nСправка: tessolan --help\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts, so that it needs no display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--version" || arg == "-v") {
            SayToUser(std::string("tessolan ") + tessolan::ProgramVersion() + "\n", false);
            return 0;
        }
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all") {
            SayToUser(kHelp, false);
            return 0;
        }
    }
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromLatin1(tessolan::ProgramVersion()));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessolan"));
    QIcon icon;
    for (int size : {48, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/tessolan-%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);

    // Qt's own options (-style, -platform, ...) are gone from the arguments by now.
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("firmware"), QString());
    if (!parser.parse(QCoreApplication::arguments())) {
        SayToUser(CommandLineFailure(parser), true);
        return 2;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        SayToUser("tessolan: укажите не больше одного файла прошивки\n", true);
        return 2;
    }

    tessolan::InstallQtTranslation(app);  // without Qt's translations the standard texts stay English
    MessageBoxPrompts prompts;
    // FW/ and Patches/ (the data folder) and Tessolan.ini (the settings folder) are kept beside the
    // executable unless these variables name other folders, as the installed package's launcher does.
    const QString dataDir = FolderFromEnvironment("TESSOLAN_DATA_DIR", QCoreApplication::applicationDirPath());
    const QString settingsDir = FolderFromEnvironment("TESSOLAN_CONFIG_DIR", dataDir);
    QDir().mkpath(settingsDir);  // a first start's settings folder may not exist yet
    tessolan::WindowStart start;
    start.SettingsDir = tessolan::ToPath(settingsDir);
    if (!files.isEmpty() && !files.front().isEmpty()) {
        // Absolute, so that LastBin names the same file whatever folder the next start runs in.
        start.Firmware = QDir::toNativeSeparators(QFileInfo(files.front()).absoluteFilePath());
    }
    tessolan::TForm1 window(tessolan::ToPath(dataDir), prompts, start);
    // The window comes back where it was closed (read when it is first shown); else centred.
    if (QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.center() - QPoint(window.frameGeometry().width() / 2, window.frameGeometry().height() / 2));
    }
    window.Start();
    window.show();
    // Timing hook for the start-up benchmark and the Windows smoke test: says when the window is up
    // and when the tree is shown, then closes the window as a user would (the settings are written).
    if (qEnvironmentVariableIsSet("TESSOLAN_QUIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &app, [&] { std::fprintf(stderr, "visible_ms=%lld\n", started.elapsed()); });
        auto* poll = new QTimer(&app);
        const auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("Tree"));
        QObject::connect(poll, &QTimer::timeout, &app, [&] {
            // The tree has its firmware's root and no build runs: also where the window's first
            // show, and with it the build, comes only after the event loop has started (Windows).
            if (tree->topLevelItemCount() > 0 && !window.BuildRunning()) {
                // Also on the system's monotonic clock, so that the time from the launch counts.
                QElapsedTimer now;
                now.start();
                std::fprintf(stderr, "tree_ms=%lld tree_at_ms=%lld\n", started.elapsed(), now.msecsSinceReference());
                poll->stop();
                window.close();
            }
        });
        poll->start(2);
    }
    return app.exec();
}
