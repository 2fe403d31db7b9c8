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

const QString kFirmware = QStringLiteral("phone.cla");
const QColor kPendingRow(0xFF, 0xCC, 0xCC);
constexpr int kListOffset = 0x4E7;   // holds 0x00: no value of the list option
constexpr int kCheckOffset = 0x4E8;  // holds 0x01: the check option's "on"

QString Patch(const QString& title, const QString& group, const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<patch version=\"1.0\">\r\n"
                          "<info title=\"%1\" id=\"%1\" group=\"%2\" version=\"1.0\">\r\n</info>\r\n"
                          "<patchdata firmware=\"TEST-FW-1\">\r\n%3</patchdata>\r\n</patch>\r\n")
        .arg(title, group, body);
}

QString Changes(int offset, const std::string& from, const std::string& to) {
    return QStringLiteral("<changes>\r\n<nord offset=\"0x%1\" from=\"%2\" to=\"%3\"/>\r\n</changes>\r\n")
        .arg(QString::number(offset, 16), QString::fromStdString(from), QString::fromStdString(to));
}

// A (not installed) and B (installed) in one group, C with options in another.
void WriteCollection(AppFolder& app) {
    app.WriteStandardFirmware(kFirmware);
    app.WriteCp1251(QStringLiteral("Patches/a.smp"),
                    Patch(QStringLiteral("A"), QStringLiteral("Один"), Changes(0x100, StandardBytes(0x100, 2), "AABB")));
    app.WriteCp1251(QStringLiteral("Patches/b.smp"),
                    Patch(QStringLiteral("B"), QStringLiteral("Один"), Changes(0x200, "0000", StandardBytes(0x200, 2))));
    app.WriteCp1251(QStringLiteral("Patches/c.smp"),
                    Patch(QStringLiteral("C"), QStringLiteral("Два"),
                          Changes(0x300, StandardBytes(0x300, 1), "77") +
                              QStringLiteral("<options>\r\n"
                                             "<list title=\"Список\" offset=\"0x%1\" values=\"Раз=01;Два=02\"/>\r\n"
                                             "<check title=\"Флаг\" offset=\"0x%2\" on=\"01\" off=\"00\"/>\r\n"
                                             "</options>\r\n")
                                  .arg(QString::number(kListOffset, 16), QString::number(kCheckOffset, 16))));
    app.WriteIni(QStringLiteral("[Settings]\r\nLastBin=%1\r\nShowed=1\r\n").arg(app.Path(kFirmware)));
}

QTreeWidgetItem* FindNode(QTreeWidgetItem* from, const QString& text) {
    if (from->text(0) == text) {
        return from;
    }
    for (int i = 0; i < from->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindNode(from->child(i), text)) {
            return found;
        }
    }
    return nullptr;
}

QTreeWidgetItem* FindRow(QTreeWidget* list, const QString& title) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == title) {
            return list->topLevelItem(i);
        }
    }
    return nullptr;
}

// The bytes of a settings line as stored, without its line end.
QByteArray StoredLine(const QByteArray& ini, const QByteArray& key) {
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
    void ClickCheckBox(QTreeWidgetItem* row) {
        QTest::mouseClick(Patches()->viewport(), Qt::LeftButton, {}, Patches()->CheckBoxCentre(row));
    }
    void Open() {
        m_form = std::make_unique<TForm1>(m_app->Dir(), *m_prompts);
        m_form->resize(900, 600);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(WaitForCatalogue(*m_form));
    }

    std::unique_ptr<AppFolder> m_app;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;
};

void WindowDetailsTest::init() {
    m_app = std::make_unique<AppFolder>();
    WriteCollection(*m_app);
    m_prompts = std::make_unique<RecordingPrompts>();
}

void WindowDetailsTest::cleanup() {
    m_form.reset();
    m_prompts.reset();
    m_app.reset();
}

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
    m_app->WriteBytes(name, m_app->ReadBytes(kFirmware));
    const QString path = m_app->Path(name);
    const QByteArray stored =
        cp1251 ? QByteArray::fromStdString(Utf8ToCp1251(path.toStdString())) : path.toUtf8();
    m_app->WriteBytes(QStringLiteral("Tessolan.ini"), "[Settings]\r\nLastBin=" + stored + "\r\nShowed=1\r\n");
    Open();
    QVERIFY2(m_prompts->Warnings.isEmpty(), qPrintable(m_prompts->Warnings.join(QLatin1Char('\n'))));
    QCOMPARE(m_form->FirmwarePath(), path);
    QCOMPARE(m_form->FileNameEdit()->text(), path);
    if (chooseAnother) {
        m_form->Edit1AfterDialog(m_app->Path(kFirmware));
        QVERIFY(WaitForCatalogue(*m_form));
    }
    m_form->close();
    const QByteArray written = StoredLine(m_app->ReadBytes(QStringLiteral("Tessolan.ini")), "LastBin");
    QCOMPARE(written, chooseAnother ? m_app->Path(kFirmware).toUtf8() : stored);
}

void WindowDetailsTest::leftPaneHasNoLargestWidth() {
    Open();
    m_form->resize(714, 462);
    QCoreApplication::processEvents();
    auto* splitter = Child<QSplitter>("abcBiSplit1");
    splitter->setSizes({700, 14});
    QVERIFY2(splitter->sizes().front() > 650, qPrintable(QString::number(splitter->sizes().front())));
}

void WindowDetailsTest::onlyThePrimaryButtonsDoubleClickJumpsToTheTree() {
    Open();
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    QCOMPARE(Tree()->currentItem(), root);
    QTreeWidgetItem* row = FindRow(Patches(), QStringLiteral("C"));
    const QPoint centre = Patches()->visualItemRect(row).center();
    root->setExpanded(false);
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
    QTest::mouseClick(Patches()->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
    QCOMPARE(Patches()->SelectedRow(), nullptr);
    QVERIFY(!pages->isTabVisible(kPatchPage));
    QCOMPARE(Child<QLabel>("Label4")->text(), QString());
}

void WindowDetailsTest::spaceMarksAtOnceOtherTicksWaitForAMouseRelease() {
    Open();
    auto* apply = Child<QPushButton>("Button2");
    QTreeWidgetItem* a = FindRow(Patches(), QStringLiteral("A"));
    Patches()->setFocus();
    Patches()->setCurrentItem(a);
    QTest::keyClick(Patches()->viewport(), Qt::Key_Space);
    QCOMPARE(a->checkState(0), Qt::Checked);
    QVERIFY(apply->isEnabled());
    QVERIFY(m_form->PatchRecs().PatchRecs[0].Pending);
    // A tick changed neither by Space nor by the mouse is read at the next release over a box.
    FindRow(Patches(), QStringLiteral("B"))->setCheckState(0, Qt::Unchecked);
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
    ClickCheckBox(FindRow(Patches(), QStringLiteral("C")));
    // The group shown marks nothing, so Apply is off, but A keeps its mark.
    QVERIFY(!apply->isEnabled());
    QVERIFY(m_form->PatchRecs().PatchRecs[0].Pending);
    QVERIFY(!m_form->PatchRecs().PatchRecs[2].Pending);
    m_form->Button2Click();
    QVERIFY(m_prompts->Errors.isEmpty());
    QCOMPARE(m_app->ReadBytes(kFirmware).mid(0x100, 2), QByteArray::fromHex("AABB"));
    QVERIFY(m_form->PatchRecs().PatchRecs[0].Installed);
}

void WindowDetailsTest::clearedTickOfAnInstalledPatchMarksItsRemoval() {
    Open();
    QTreeWidgetItem* b = FindRow(Patches(), QStringLiteral("B"));
    QCOMPARE(b->checkState(0), Qt::Checked);
    QCOMPARE(b->text(2), QStringLiteral("Да"));
    ClickCheckBox(b);
    b = FindRow(Patches(), QStringLiteral("B"));
    QCOMPARE(b->checkState(0), Qt::Unchecked);
    QCOMPARE(b->text(2), QStringLiteral("Да"));  // still installed until Apply
    QCOMPARE(m_form->PatchesCustomDrawItem(b), kPendingRow);
    QVERIFY(Child<QPushButton>("Button2")->isEnabled());
    QVERIFY(m_form->PatchRecs().PatchRecs[1].Pending);
}

void WindowDetailsTest::optionsWithoutAMatchingValueAndTheHeldValue() {
    Open();
    Tree()->setCurrentItem(FindNode(Node(QStringLiteral("C")), QStringLiteral("Опции патча")));
    auto* listO = Child<ReportList>("ListO");
    auto* combo = Child<QComboBox>("ComboBox1");
    auto* write = Child<QPushButton>("Button6");
    QTreeWidgetItem* list = listO->topLevelItem(0);
    QCOMPARE(list->text(1), QString());
    QCOMPARE(m_form->ListOCustomDrawItem(list), std::optional<QColor>());  // the list's own background
    // The check option holds "on": choosing "Да" again changes nothing to write.
    QTreeWidgetItem* check = listO->topLevelItem(1);
    QCOMPARE(check->text(1), QStringLiteral("Да"));
    listO->setCurrentItem(check);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Да")));
    emit combo->activated(combo->currentIndex());
    QCOMPARE(check->text(1), QStringLiteral("Да"));
    QVERIFY(!write->isEnabled());
}

QTEST_MAIN(WindowDetailsTest)
#include "window_details_test.moc"
