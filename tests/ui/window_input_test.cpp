// The window used by mouse and keyboard: the state label and Apply on the patch page, elided texts
// and their tooltips, and the keys.
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "ui/elided_label.h"
#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui/mouse_label.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Drives a shown TForm1 with synthetic mouse, keyboard and help events and reads the results back
// from its widgets, which are found by object name. A test first writes its patches into an
// AppFolder of its own, then builds the form on that folder with a RecordingPrompts that collects
// the messages. Settle() stands between an action and a check of geometry, since layouts are
// applied by later events. No state passes from one test to the next.
class WindowInputTest : public QObject {
    Q_OBJECT
private slots:
    void stateLabelReactsOnItsTextOnly();
    void refusedApplyIsDisabled();
    void applyKeepsTheRowAndTheScrollPosition();
    void elidedTextsShowTheirWholeTextAsTooltip();
    void keyboard();
};

// ---- The patch page and Apply ----

void WindowInputTest::stateLabelReactsOnItsTextOnly() {
    AppFolder app;
    WritePatches(app, 2);
    RecordingPrompts prompts;
    // Declared after the folder and the prompts, so it is destroyed before them: the form holds to
    // both for as long as it lives.
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // The tree is nested as root, group, patch, so this is the first patch of the first group.
    // Choosing it fills the patch page whose state label is tested.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    Settle();
    auto* label = form.findChild<TabcMouseLabel*>(QStringLiteral("label11"));
    QCOMPARE(label->text(), QStringLiteral("Не установлен"));
    // The label must be no wider than its text; were it stretched over the strip, the click 30
    // pixels to its right would still land on it.
    QCOMPARE(label->width(), label->sizeHint().width());
    // Right of the text: the strip, not the label.
    QWidget* strip = label->parentWidget();
    // The label's geometry is in its parent's coordinates, which are also the strip's own, so the
    // point needs no mapping.
    QTest::mouseClick(strip, Qt::LeftButton, {},
                      QPoint(label->geometry().right() + 30, label->geometry().center().y()));
    QCOMPARE(label->text(), QStringLiteral("Не установлен"));
    // Three pixels from the left edge is inside the text whatever its length. The click marks the
    // patch, which adds the second word to the state.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, label->height() / 2));
    QCOMPARE(label->text(), QStringLiteral("Не установлен, применить"));
    // The text changes at once but the width only when the layout has run, so the events are let
    // through before it is measured.
    Settle();
    QCOMPARE(label->width(), label->sizeHint().width());  // grown with its text
}

void WindowInputTest::refusedApplyIsDisabled() {
    AppFolder app;
    WritePatches(app, 2);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    QVERIFY(ShowAndWait(form));
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    ClickCheckBox(list, list->topLevelItem(0));
    auto* apply = form.findChild<QPushButton*>(QStringLiteral("Button2"));
    // Checked before the refusal, so that the disabled button at the end is known to come from the
    // click and not from a button that was never enabled.
    QVERIFY(apply->isEnabled());
    // The field now names a path for which this test writes no file, while the ticked patch
    // belongs to the catalogue loaded earlier. Apply has to answer with one warning and switch
    // itself off.
    form.FileNameEdit()->setText(app.Path(QStringLiteral("typed.cla")));
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(prompts.Warnings.size(), 1);
    QVERIFY(!apply->isEnabled());
}

void WindowInputTest::applyKeepsTheRowAndTheScrollPosition() {
    AppFolder app;
    // Eighty rows are far more than a window 560 pixels high can show, so the list has to scroll.
    WritePatches(app, 80);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.resize(800, 560);
    QVERIFY(ShowAndWait(form));
    Settle();
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    QTreeWidgetItem* row = list->topLevelItem(50);
    // Taken as text before Apply: afterwards the row is looked up anew and compared by title, so
    // the test does not depend on the old item still existing.
    const QString title = row->text(0);
    // The check box can only be clicked where it is visible; centring also leaves the list
    // scrolled well away from its top.
    list->scrollToItem(row, QAbstractItemView::PositionAtCenter);
    Settle();
    ClickCheckBox(list, row);
    QCOMPARE(list->SelectedRow(), row);
    // Read after the click, which may itself scroll. It must be above zero, since a list that
    // jumped back to the top would otherwise pass the comparison below.
    const int scroll = list->verticalScrollBar()->value();
    QVERIFY(scroll > 0);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    Settle();
    QTreeWidgetItem* after = list->SelectedRow();
    QVERIFY(after != nullptr);
    QCOMPARE(after->text(0), title);
    QCOMPARE(after->text(2), QStringLiteral("Да"));
    QCOMPARE(list->verticalScrollBar()->value(), scroll);
    // The patch page follows the kept row too, not only the list.
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label4"))->text(), title);
}

void WindowInputTest::elidedTextsShowTheirWholeTextAsTooltip() {
    const QString title = QStringLiteral(
        "Очень длинное название патча, которое никак не помещается ни в дерево, ни в список");
    AppFolder app;
    // The long title goes to the first patch only; the second keeps a short one and serves as the
    // counter-example in the list.
    WritePatches(app, 2, title);
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    form.resize(700, 500);
    QVERIFY(ShowAndWait(form));
    Settle();
    // Asks the view for a tooltip as a resting mouse would and returns its text, or an empty
    // string when none appears. The old tooltip is hidden and waited out first, or its text would
    // be taken for the answer of the next cell.
    auto tipAt = [](QAbstractItemView* view, const QModelIndex& index) {
        QToolTip::hideText();
        QTest::qWait(400);  // a tooltip goes after a short delay
        const QPoint pos = view->visualRect(index).center();
        // A help event carries the point twice: local to the viewport, by which the view finds the
        // cell, and global, where the tooltip is placed. sendEvent() delivers it before returning,
        // so the result can be read at once.
        QHelpEvent help(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(view->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    QCOMPARE(tipAt(list, list->model()->index(0, 0)), title);
    QCOMPARE(tipAt(list, list->model()->index(1, 0)), QString());  // short: no tooltip
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    // An item under a collapsed parent has an empty visualRect(), so the help event would miss the
    // node.
    tree->expandAll();
    Settle();
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0)->child(0);
    QCOMPARE(node->text(0), title);
    QCOMPARE(tipAt(tree, tree->indexFromItem(node)), title);

    tree->setCurrentItem(node);
    Settle();
    auto* value = form.findChild<ElidedLabel*>(QStringLiteral("Label4"));
    // text() keeps the whole title although less is drawn; the elision shows only in IsElided()
    // and in a width below what the title would take.
    QCOMPARE(value->text(), title);
    QVERIFY(value->IsElided());
    QVERIFY(value->width() < value->fontMetrics().horizontalAdvance(title));
    QVERIFY(form.width() <= 700);  // a long value does not widen the window
}

// ---- Keyboard ----

void WindowInputTest::keyboard() {
    AppFolder app;
    WritePatches(app, 3);
    // No firmware is named in these settings, so the window opens with an empty tree and the first
    // load can only come from the Enter key below.
    app.WriteIni(QStringLiteral("[Settings]\r\nShowed=1\r\n"));
    RecordingPrompts prompts;
    TForm1 form(app.Dir(), prompts);
    // Key events and focus need an active window, and there is no catalogue to wait for yet.
    QVERIFY(ShowAndWait(form, Until::Active));
    auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("Tree"));
    QCOMPARE(tree->topLevelItemCount(), 0);

    // Enter in the field loads the typed file.
    QLineEdit* field = form.FileNameEdit()->LineEdit();
    field->setFocus();
    field->setText(app.Path(kFirmware));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(form.FirmwarePath(), app.Path(kFirmware));
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 3);

    // F5 reads the catalogue again: a patch added meanwhile shows.
    app.WriteCp1251(QStringLiteral("Patches/new.smp"),
                    SimplePatch(QStringLiteral("Новый"), QStringLiteral("new"), QStringLiteral("Меню"), 0x300));
    // Sent to the form and not to a child. The new patch names a group that is already there, so
    // the count under the same node goes from 3 to 4.
    QTest::keyClick(&form, Qt::Key_F5);
    QVERIFY(WaitForCatalogue(form));
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 4);

    // Ctrl+O opens the chooser.
    int dialogs = 0;
    // The hook stands in for the file dialog, which would block the test. It returns an empty
    // optional, so no path is chosen, and the counter shows that it was asked exactly once.
    form.FileNameEdit()->SetDialogHook([&](const QString&) {
        ++dialogs;
        return std::optional<QString>();
    });
    QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs, 1);
    QVERIFY(WaitForCatalogue(form));

    // Space on a row marks its patch as a click on its check box does; Ctrl+Enter applies.
    auto* list = form.findChild<ReportList*>(QStringLiteral("Patches"));
    auto* apply = form.findChild<QPushButton*>(QStringLiteral("Button2"));
    list->setFocus();
    // Row 1 and not row 0, because "Новый", added above, sorts before "Патч 000". The title check
    // below guards this assumption.
    list->setCurrentItem(list->topLevelItem(1));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Патч 000"));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Checked);
    QVERIFY(apply->isEnabled());
    // The marked row also gets its own background, asked from the drawing function directly
    // instead of from pixels.
    QCOMPARE(form.PatchesCustomDrawItem(list->topLevelItem(1)), QColor(0xFF, 0xCC, 0xCC));
    QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
    // With the patch applied nothing is left marked, so the button goes off; the byte is then read
    // from the file on disk, which proves that the change was written and not only shown.
    QVERIFY(!apply->isEnabled());
    QCOMPARE(app.ReadBytes(kFirmware).at(0x100), '\xAA');

    // After a double click the focus follows to the page shown.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    // Called directly, it acts on the current row, which is why row 0 is made current first. It
    // hides the list that had the focus, so the focus has to move to the change list or the keys
    // would go nowhere useful.
    form.PatchesDblClick();
    QVERIFY(list->isHidden());
    auto* changes = form.findChild<QTreeWidget*>(QStringLiteral("List"));
    QCOMPARE(QApplication::focusWidget(), changes);
}

QTEST_MAIN(WindowInputTest)
#include "window_input_test.moc"
