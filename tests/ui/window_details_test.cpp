// Details of the window met with real mouse and keyboard input: the stored firmware path in either
// encoding, the splitter's range, the group list's clicks and ticks, the options page's edge cases.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "text/text_utils.h"
#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

// The class below does not derive from CollectionFixture, so it needs its own copy of that colour.
const QColor kPendingRow(0xFF, 0xCC, 0xCC);

// The bytes of a settings line as stored, without its line end.
QByteArray StoredLine(const QByteArray& ini, const QByteArray& key) {
    // Works on raw bytes because the value may be in Windows-1251; AppFolder::Setting decodes the
    // file as UTF-8 and would spoil such a path.
    for (QByteArray line : ini.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.startsWith(key + '=')) {
            return line.mid(key.size() + 1);
        }
    }
    return "<missing>";
}

}  // namespace

// Runs each test on a fresh three-patch folder. Unlike CollectionFixture, init opens no window: a
// test may change the files first and then calls Open, which the window's opening state depends
// on.
class WindowDetailsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void storedPathInEitherEncoding_data();
    void storedPathInEitherEncoding();
    void leftPaneHasNoLargestWidth();
    void onlyThePrimaryButtonsDoubleClickJumpsToTheTree();
    void clickBelowTheLastRowDeselects();
    void spaceMarksAtOnceOtherTicksWaitForAMouseRelease();
    void markKeptAcrossGroupsIsStillApplied();
    void clearedTickOfAnInstalledPatchMarksItsRemoval();
    void optionsWithoutAMatchingValueAndTheHeldValue();

private:
    template <class T>
    T* Child(const char* name) {
        return m_form->findChild<T*>(QString::fromLatin1(name));
    }
    QTreeWidget* Tree() { return Child<QTreeWidget>("Tree"); }
    QTreeWidgetItem* Node(const QString& text) { return FindNode(Tree()->topLevelItem(0), text); }
    ReportList* Patches() { return Child<ReportList>("Patches"); }
    void ClickCheckBox(QTreeWidgetItem* row) { uitest::ClickCheckBox(Patches(), row); }
    void Open() {
        m_form = std::make_unique<TForm1>(m_app->Dir(), *m_prompts);
        m_form->resize(900, 600);
        // A failed wait returns from Open alone; the failure is recorded, but the test goes on
        // with the window as it is.
        QVERIFY(ShowAndWait(*m_form));
    }

    std::unique_ptr<AppFolder> m_app;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;
};

void WindowDetailsTest::init() {
    m_app = std::make_unique<AppFolder>();
    WriteThreePatchCollection(*m_app, StartOn::Firmware);
    m_prompts = std::make_unique<RecordingPrompts>();
}

void WindowDetailsTest::cleanup() {
    // Window before prompts before folder: the window was constructed with the other two.
    m_form.reset();
    m_prompts.reset();
    m_app.reset();
}

// The combinations cover a path kept in each encoding and one replaced; replacing starts from
// Windows-1251, the case where the stored encoding has to change.
void WindowDetailsTest::storedPathInEitherEncoding_data() {
    QTest::addColumn<bool>("cp1251");
    QTest::addColumn<bool>("chooseAnother");
    QTest::newRow("UTF-8, kept") << false << false;
    QTest::newRow("Windows-1251, kept") << true << false;
    QTest::newRow("Windows-1251, another file chosen") << true << true;
}

void WindowDetailsTest::storedPathInEitherEncoding() {
    QFETCH(bool, cp1251);
    QFETCH(bool, chooseAnother);
    const QString name = QStringLiteral("прошивка.cla");
    // The Cyrillic name is what tells the encodings apart: its letters take two bytes each in
    // UTF-8 and one in Windows-1251. The content is a copy of the standard firmware, so it is
    // recognised in the same way.
    m_app->WriteBytes(name, m_app->ReadBytes(kFirmware));
    const QString path = m_app->Path(name);
    const QByteArray stored = cp1251 ? QByteArray::fromStdString(Utf8ToCp1251(path.toStdString())) : path.toUtf8();
    // Written as bytes, since WriteIni would encode the path as UTF-8 whatever the row asks for.
    m_app->WriteBytes(QStringLiteral("Tessolan.ini"), "[Settings]\r\nLastBin=" + stored + "\r\nShowed=1\r\n");
    Open();
    QVERIFY2(m_prompts->Warnings.isEmpty(), qPrintable(m_prompts->Warnings.join(QLatin1Char('\n'))));
    QCOMPARE(m_form->FirmwarePath(), path);
    QCOMPARE(m_form->FileNameEdit()->text(), path);
    if (chooseAnother) {
        // Calls the handler with a path directly, so no file dialog opens; the new firmware starts
        // another catalogue build to wait for.
        m_form->Edit1AfterDialog(m_app->Path(kFirmware));
        QVERIFY(WaitForCatalogue(*m_form));
    }
    m_form->close();
    const QByteArray written = StoredLine(m_app->ReadBytes(QStringLiteral("Tessolan.ini")), "LastBin");
    // A path that was kept must come back byte for byte in the encoding it was stored in, while a
    // newly chosen one is written as UTF-8.
    QCOMPARE(written, chooseAnother ? m_app->Path(kFirmware).toUtf8() : stored);
}

void WindowDetailsTest::leftPaneHasNoLargestWidth() {
    Open();
    m_form->resize(714, 462);
    QCoreApplication::processEvents();
    auto* splitter = Child<QSplitter>("abcBiSplit1");
    // The sizes add up to the window's 714 pixels. The check asks for more than 650 instead of 700
    // exactly, because the splitter may give part of it to its handle and to the right pane's
    // minimum.
    splitter->setSizes({700, 14});
    QVERIFY2(splitter->sizes().front() > 650, qPrintable(QString::number(splitter->sizes().front())));
}

void WindowDetailsTest::onlyThePrimaryButtonsDoubleClickJumpsToTheTree() {
    Open();
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    QCOMPARE(Tree()->currentItem(), root);
    QTreeWidgetItem* row = FindRow(Patches(), QStringLiteral("C"));
    const QPoint centre = Patches()->visualItemRect(row).center();
    // Closed on purpose, so that the jump has something to open and the right button's lack of
    // effect can be seen.
    root->setExpanded(false);
    // The right button goes first, while the root is still current; after a jump this check could
    // not tell whether the click did anything.
    QTest::mouseDClick(Patches()->viewport(), Qt::RightButton, {}, centre);
    QCOMPARE(Tree()->currentItem(), root);
    QVERIFY(!root->isExpanded());

    QTest::mouseDClick(Patches()->viewport(), Qt::LeftButton, {}, centre);
    QTreeWidgetItem* node = Node(QStringLiteral("C"));
    QCOMPARE(Tree()->currentItem(), node);
    // Root, the group above and the node's own descendants are open.
    QVERIFY(root->isExpanded());
    QVERIFY(node->parent()->isExpanded());
    QVERIFY(node->isExpanded());
}

void WindowDetailsTest::clickBelowTheLastRowDeselects() {
    Open();
    auto* pages = Child<QTabWidget>("PageControl1");
    QTreeWidgetItem* row = FindRow(Patches(), QStringLiteral("A"));
    QTest::mouseClick(Patches()->viewport(), Qt::LeftButton, {}, Patches()->visualItemRect(row).center());
    QCOMPARE(Patches()->SelectedRow(), row);
    QVERIFY(pages->isTabVisible(kPatchPage));
    const QRect last = Patches()->visualItemRect(Patches()->topLevelItem(Patches()->topLevelItemCount() - 1));
    // Three rows leave empty space in the list, so 20 pixels below the last one hits no item.
    QTest::mouseClick(Patches()->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
    QCOMPARE(Patches()->SelectedRow(), nullptr);
    QVERIFY(!pages->isTabVisible(kPatchPage));
    QCOMPARE(Child<QLabel>("Label4")->text(), QString());
}

void WindowDetailsTest::spaceMarksAtOnceOtherTicksWaitForAMouseRelease() {
    Open();
    auto* apply = Child<QPushButton>("Button2");
    QTreeWidgetItem* a = FindRow(Patches(), QStringLiteral("A"));
    // Space goes to the current row, so focus and current item are set before the key is sent.
    Patches()->setFocus();
    Patches()->setCurrentItem(a);
    QTest::keyClick(Patches()->viewport(), Qt::Key_Space);
    QCOMPARE(a->checkState(0), Qt::Checked);
    QVERIFY(apply->isEnabled());
    // The records stand in the order A, B, C here, so indexes 0, 1 and 2 below mean these patches.
    QVERIFY(m_form->PatchRecs().PatchRecs[0].Pending);
    // A tick changed neither by Space nor by the mouse is read at the next release over a box.
    FindRow(Patches(), QStringLiteral("B"))->setCheckState(0, Qt::Unchecked);
    // Setting the state from code changes the row alone; the record follows when the click on C's
    // box makes the window read the ticks of the listed rows.
    QVERIFY(!m_form->PatchRecs().PatchRecs[1].Pending);
    ClickCheckBox(FindRow(Patches(), QStringLiteral("C")));
    QVERIFY(m_form->PatchRecs().PatchRecs[1].Pending);
    QVERIFY(m_form->PatchRecs().PatchRecs[2].Pending);
}

void WindowDetailsTest::markKeptAcrossGroupsIsStillApplied() {
    Open();
    auto* apply = Child<QPushButton>("Button2");
    Tree()->setCurrentItem(Node(QStringLiteral("Один")));
    ClickCheckBox(FindRow(Patches(), QStringLiteral("A")));
    QVERIFY(apply->isEnabled());
    Tree()->setCurrentItem(Node(QStringLiteral("Два")));
    ClickCheckBox(FindRow(Patches(), QStringLiteral("C")));
    // The second click takes the mark off again, leaving this group with nothing to apply.
    ClickCheckBox(FindRow(Patches(), QStringLiteral("C")));
    // The group shown marks nothing, so Apply is off, but A keeps its mark.
    QVERIFY(!apply->isEnabled());
    QVERIFY(m_form->PatchRecs().PatchRecs[0].Pending);
    QVERIFY(!m_form->PatchRecs().PatchRecs[2].Pending);
    // Called directly because a click would not reach the disabled button; the handler still
    // applies A's mark from the other group.
    m_form->Button2Click();
    QVERIFY(m_prompts->Errors.isEmpty());
    // The firmware held 0506 here, so AABB proves that A was written to the file.
    QCOMPARE(m_app->ReadBytes(kFirmware).mid(0x100, 2), QByteArray::fromHex("AABB"));
    QVERIFY(m_form->PatchRecs().PatchRecs[0].Installed);
}

void WindowDetailsTest::clearedTickOfAnInstalledPatchMarksItsRemoval() {
    Open();
    QTreeWidgetItem* b = FindRow(Patches(), QStringLiteral("B"));
    QCOMPARE(b->checkState(0), Qt::Checked);
    QCOMPARE(b->text(2), QStringLiteral("Да"));
    ClickCheckBox(b);
    // The row is looked up again, so the checks do not depend on the click having kept the old
    // item alive.
    b = FindRow(Patches(), QStringLiteral("B"));
    QCOMPARE(b->checkState(0), Qt::Unchecked);
    QCOMPARE(b->text(2), QStringLiteral("Да"));  // still installed until Apply
    QCOMPARE(m_form->PatchesCustomDrawItem(b), kPendingRow);
    QVERIFY(Child<QPushButton>("Button2")->isEnabled());
    QVERIFY(m_form->PatchRecs().PatchRecs[1].Pending);
}

void WindowDetailsTest::optionsWithoutAMatchingValueAndTheHeldValue() {
    Open();
    // The search starts at C's own node, so an options node of another patch could not be picked
    // up.
    Tree()->setCurrentItem(FindNode(Node(QStringLiteral("C")), QStringLiteral("Опции патча")));
    auto* listO = Child<ReportList>("ListO");
    auto* combo = Child<QComboBox>("ComboBox1");
    auto* write = Child<QPushButton>("Button6");
    QTreeWidgetItem* list = listO->topLevelItem(0);
    // The byte at the list's offset is 00 and its values are 01 and 02, so no value name can be
    // shown.
    QCOMPARE(list->text(1), QString());
    QCOMPARE(m_form->ListOCustomDrawItem(list), std::optional<QColor>());  // the list's own background
    // The check option holds "on": choosing "Да" again changes nothing to write.
    QTreeWidgetItem* check = listO->topLevelItem(1);
    QCOMPARE(check->text(1), QStringLiteral("Да"));
    listO->setCurrentItem(check);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Да")));
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand.
    emit combo->activated(combo->currentIndex());
    QCOMPARE(check->text(1), QStringLiteral("Да"));
    // The chosen value equals the one the firmware holds, so there must be nothing to write.
    QVERIFY(!write->isEnabled());
}

QTEST_MAIN(WindowDetailsTest)
#include "window_details_test.moc"
