#include "about_form.h"

#include <QLabel>

namespace tessolan {

namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int x, int y, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    label->adjustSize();
    label->move(x, y);
    return label;
}

QLabel* AddBottomLine(QWidget* parent, const char* name, const QString& text, int y, int height) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setGeometry(0, y, 310, height);
    return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Об авторе"));
    setFont(owner != nullptr ? owner->font() : font());
    setFixedSize(310, 143);
    setModal(true);

    AddLabel(this, "Label1", QStringLiteral("Автор программы:"), 8, 8, true);
    AddLabel(this, "Label2", QStringLiteral("Проект Tessolan"), 168, 8, true);
    AddLabel(this, "Label3", QStringLiteral("сайт автора:"), 8, 35, false);
    AddLabel(this, "Label4", QStringLiteral("—"), 168, 35, false);
    AddLabel(this, "Label5", QStringLiteral("E-Mail:"), 8, 51, false);
    AddLabel(this, "Label6", QStringLiteral("—"), 168, 51, false);
    AddLabel(this, "Label7", QStringLiteral("ICQ:"), 8, 67, false);
    AddLabel(this, "Label8", QStringLiteral("—"), 168, 67, false);

    // Stacked upwards from the bottom edge: two plain lines, and above them the request in red.
    AddBottomLine(this, "Label11", QStringLiteral("в трекер задач проекта Tessolan."), 143 - 13, 13);
    AddBottomLine(this, "Label10", QStringLiteral("С вопросами и предложениями пишите"), 143 - 26, 13);
    QLabel* request = AddBottomLine(
        this, "Label9", QStringLiteral("Перед установкой патчей сохраните\nкопию файла прошивки!"), 143 - 52, 26);
    QFont f = request->font();
    f.setBold(true);
    request->setFont(f);
    QPalette pal = request->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    request->setPalette(pal);
}

}  // namespace tessolan
