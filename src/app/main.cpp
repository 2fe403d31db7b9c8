#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Tessolan v2.8"));
    placeholder.show();
    return app.exec();
}
