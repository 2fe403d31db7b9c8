/*
 * Builds the About box entirely in its constructor: a two-column grid of captions and values on
 * top, centred lines below, all in one vertical layout. The labels come from one helper and belong
 * to the dialog through Qt's parent link. The size is taken from the finished layout, so it is
 * fixed last, after the labels and their fonts are in place.
 */
#include "about_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessolan {

namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (bold) {
        // Works on a copy of the label's own font, so only the weight changes and the family and
        // size stay.
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("Об авторе"));
    // A dialog is a window and by default does not inherit its parent's font, so the font is
    // copied here; without an owner the dialog keeps its own.
    setFont(owner != nullptr ? owner->font() : font());
    setModal(true);

    // Sized from its contents at the window's font, never smaller than the designed 310 x 143.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(3);
    // Left margin 8, this column 152 and spacing 8 add up to 168.
    rows->setColumnMinimumWidth(0, 168 - 8 - 8);  // the values at x 168, or further when a caption needs it
    const struct {
        const char* CaptionName;
        const char* Caption;
        const char* ValueName;
        const char* Value;
        bool Bold;
    } kRows[] = {{"Label1", "Автор программы:", "Label2", "Проект Tessolan", true},
                 {"Label3", "сайт автора:", "Label4", "—", false},
                 {"Label5", "E-Mail:", "Label6", "—", false},
                 {"Label7", "ICQ:", "Label8", "—", false}};
    int row = 0;
    for (const auto& line : kRows) {
        rows->addWidget(AddLabel(this, line.CaptionName, QString::fromUtf8(line.Caption), line.Bold), row, 0);
        rows->addWidget(AddLabel(this, line.ValueName, QString::fromUtf8(line.Value), line.Bold), row, 1);
        if (row == 0) rows->setRowMinimumHeight(0, 24);  // the author's line stands apart
        ++row;
    }
    layout->addLayout(rows);
    layout->addSpacing(10);

    // Below: the request in red, then two plain lines, centred.
    QLabel* request = AddLabel(this, "Label9",
                               QStringLiteral("Перед установкой патчей сохраните\nкопию файла прошивки!"), true);
    QPalette pal = request->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    request->setPalette(pal);
    for (QLabel* line : {request, AddLabel(this, "Label10", QStringLiteral("С вопросами и предложениями пишите")),
                         AddLabel(this, "Label11", QStringLiteral("в трекер задач проекта Tessolan."))}) {
        line->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        layout->addWidget(line);
    }
    // Applies the style first, so that the size hint is measured with the final fonts.
    ensurePolished();
    // expandedTo takes the larger value in each dimension: a hint of 340 x 120 gives 340 x 143.
    setFixedSize(layout->totalSizeHint().expandedTo(QSize(310, 143)));
}

}  // namespace tessolan
