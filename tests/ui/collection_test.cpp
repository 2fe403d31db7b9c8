// The window driven as a user would on a small patch collection written by the test: the browser,
// ticking and applying, the state label, the options page, the icon preview, the typed-path refusal.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "ui/filename_edit.h"
#include "ui/icon_preview.h"
#include "ui/main_window.h"
#include "ui/mouse_label.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

const QString kFirmware = QStringLiteral("phone.cla");
const QColor kGreenText(0, 128, 0);
const QColor kRedText(255, 0, 0);
const QColor kInstalledRow(0xEE, 0xFF, 0xEE);
const QColor kPendingRow(0xFF, 0xCC, 0xCC);
const QColor kNormalRow(0xF3, 0xF3, 0xF3);

// Every patch here carries a description line, empty unless given.
QString Patch(PatchSpec patch, const QString& description = QString()) {
    patch.Info.prepend(DescriptionLine(description));
    return PatchText(patch);
}

// Offset 0x4E7 holds 0x00 in the test firmware (1255 = 5 * 251).
constexpr int kOptionOffset = 0x4E7;
constexpr int kIconOffset = 0x1000;
const std::string kIconPixels = "FC000003F000000FC000003FFCFFC0000000";  // three icons of 2 x 1

void WriteCollection(AppFolder& app) {
    app.WriteStandardFirmware(kFirmware);
    app.WriteCp1251(QStringLiteral("Patches/Menu/a_fast.smp"),
                    Patch({.Title = QStringLiteral("Быстрое меню"), .Id = QStringLiteral("fast"),
                           .Group = QStringLiteral("Меню"),
                           .Info = QStringLiteral("<author nickname=\"Kvant\"/>\r\n<author nickname=\"Sova\"/>\r\n"),
                           .Data = Changes(Nord(0x100, StandardBytes(0x100, 2), "AABB"))},
                          QStringLiteral("Строка1\\nСтрока2 &gt; &apos;x&apos; &quot;q&quot; &lt;")));
    app.WriteCp1251(QStringLiteral("Patches/Menu/b_installed.smp"),
                    Patch({.Title = QStringLiteral("Установленный"), .Id = QStringLiteral("inst"),
                           .Group = QStringLiteral("Меню"), .Version = QStringLiteral("2.0"),
                           .Data = Changes(Nord(0x200, "0000", StandardBytes(0x200, 2)))}));
    app.WriteCp1251(QStringLiteral("Patches/Menu/c_mismatch.smp"),
                    Patch({.Title = QStringLiteral("Несовпадение"), .Id = QStringLiteral("mism"),
                           .Group = QStringLiteral("Меню"), .Data = Changes(Nord(0x300, "1234", "5678"))}));
    app.WriteCp1251(QStringLiteral("Patches/Screen/clock_1.0.smp"),
                    Patch({.Title = QStringLiteral("Часы 1.0"), .Id = QStringLiteral("clk"),
                           .Group = QStringLiteral("Экран"),
                           .Data = Changes(Nord(0x400, StandardBytes(0x400, 1), "01"))}));
    app.WriteCp1251(
        QStringLiteral("Patches/Screen/clock_1.1.smp"),
        Patch({.Title = QStringLiteral("Часы 1.1"), .Id = QStringLiteral("clk"), .Group = QStringLiteral("Экран"),
               .Version = QStringLiteral("1.1"),
               .Data = Changes(Nord(0x400, StandardBytes(0x400, 1), "02")) +
                       QStringLiteral("<options>\r\n<check title=\"Секунды\" offset=\"0x%1\" on=\"01\" off=\"00\"/>\r\n"
                                      "</options>\r\n")
                           .arg(QString::number(kOptionOffset, 16))}));
    app.WriteCp1251(QStringLiteral("Patches/Screen/icons.smp"),
                    Patch({.Title = QStringLiteral("Значки"), .Id = QStringLiteral("icons"),
                           .Group = QStringLiteral("Экран"),
                           .Data = QStringLiteral("<respack title=\"Набор\">\r\n") +
                                   Nord(kIconOffset, StandardBytes(kIconOffset, 18), kIconPixels) +
                                   QStringLiteral("</respack>\r\n<resmap>\r\n<img offset=\"0x%1\" title=\"Три значка\" "
                                                  "width=\"2\" height=\"1\" count=\"3\" bpp=\"16\"/>\r\n</resmap>\r\n")
                                       .arg(QString::number(kIconOffset, 16))}));
    app.WriteIniWithLastBin(kFirmware);
}

}  // namespace

class CollectionTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rootListsEveryPatchOutsideTheObsoleteBranch();
    void obsoleteBranchListsTheObsoletePatches();
    void patchNodeShowsThePatchPage();
    void optionsNodeBringsTheOptionsPageToTheFront();
    void tickingAndApplyingInstallsAPatch();
    void releaseOnRowTextChangesNoMark();
    void undoDataQuestionAnsweredNoThenYes();
    void stateLabelOnARowTogglesItsTick();
    void stateLabelOnATreeNode();
    void choosingAndWritingAnOption();
    void iconNavigationWrapsAround();
    void iconPixelsAreDecoded();
    void typedPathIsRefused();
    void doubleClickOnAnObsoleteRowSelectsItsNode();
    void deselectingARowHidesThePatchTab();
    void iconSetAfterItsPatchKeepsTheOptionsTab();
    void emptiedOptionsListHidesTheChooser();
    void optionsApplyWithAnEmptyListWritesNothing();
    void unsupportedFileLeavesNoPageOfTheOldCatalogue();
    void overwritingTheIdentificationAsksFirst();

private:
    template <class T>
    T* Child(const char* name) {
        return m_form->findChild<T*>(QString::fromLatin1(name));
    }
    QTreeWidgetItem* Node(const QString& text) { return FindNode(Child<QTreeWidget>("Tree")->topLevelItem(0), text); }
    void Select(const QString& nodeText) {
        QTreeWidgetItem* node = Node(nodeText);
        QVERIFY2(node != nullptr, qPrintable(nodeText));
        Child<QTreeWidget>("Tree")->setCurrentItem(node);
    }
    void ClickCheckBox(QTreeWidgetItem* row) { uitest::ClickCheckBox(Child<ReportList>("Patches"), row); }
    QByteArray FirmwareBytes(int offset, int count) { return m_app->ReadBytes(kFirmware).mid(offset, count); }
    QTabWidget* Pages() { return Child<QTabWidget>("PageControl1"); }
    QList<bool> TabsShown() {
        QList<bool> shown;
        for (int i = 0; i < 4; ++i) {
            shown << Pages()->isTabVisible(i);
        }
        return shown;
    }

    std::unique_ptr<AppFolder> m_app;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;
};

void CollectionTest::init() {
    m_app = std::make_unique<AppFolder>();
    WriteCollection(*m_app);
    m_prompts = std::make_unique<RecordingPrompts>();
    m_form = std::make_unique<TForm1>(m_app->Dir(), *m_prompts);
    m_form->resize(900, 600);
    QVERIFY(ShowAndWait(*m_form));
    QVERIFY2(m_prompts->Errors.isEmpty(), qPrintable(m_prompts->Errors.join(QLatin1Char('\n'))));
    QVERIFY(m_prompts->Warnings.isEmpty());
}

void CollectionTest::cleanup() {
    m_form.reset();
    m_prompts.reset();
    m_app.reset();
}

void CollectionTest::rootListsEveryPatchOutsideTheObsoleteBranch() {
    auto* tree = Child<QTreeWidget>("Tree");
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(tree->topLevelItem(0)->isExpanded());
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("TEST-FW-1"));
    auto* patches = Child<ReportList>("Patches");
    QStringList titles = RowTitles(patches);
    titles.sort();
    QStringList expected{QStringLiteral("Быстрое меню"), QStringLiteral("Установленный"),
                         QStringLiteral("Несовпадение"), QStringLiteral("Часы 1.1"), QStringLiteral("Значки")};
    expected.sort();
    QCOMPARE(titles, expected);
    QCOMPARE(TabsShown(), (QList<bool>{true, false, false, false}));
    QCOMPARE(Pages()->currentIndex(), int(kGroupPage));
    QCOMPARE(patches->columnWidth(0), patches->viewport()->width() - 110);

    QTreeWidgetItem* installed = FindRow(patches, QStringLiteral("Установленный"));
    QCOMPARE(installed->checkState(0), Qt::Checked);
    QCOMPARE(installed->text(1), QStringLiteral("2.0"));
    QCOMPARE(installed->text(2), QStringLiteral("Да"));
    QCOMPARE(m_form->PatchesCustomDrawItem(installed), kInstalledRow);
    QTreeWidgetItem* fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    QCOMPARE(fast->checkState(0), Qt::Unchecked);
    QCOMPARE(fast->text(2), QStringLiteral("Нет"));
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kNormalRow);
}

void CollectionTest::obsoleteBranchListsTheObsoletePatches() {
    Select(QStringLiteral("Устаревшие патчи"));
    QCOMPARE(RowTitles(Child<ReportList>("Patches")), QStringList{QStringLiteral("Часы 1.0")});
    Select(QStringLiteral("Меню"));
    QCOMPARE(Child<ReportList>("Patches")->topLevelItemCount(), 3);
}

void CollectionTest::patchNodeShowsThePatchPage() {
    Select(QStringLiteral("Быстрое меню"));
    QCOMPARE(TabsShown(), (QList<bool>{false, true, false, false}));
    QCOMPARE(Pages()->currentIndex(), int(kPatchPage));
    QCOMPARE(Child<QLabel>("Label4")->text(), QStringLiteral("Быстрое меню"));
    QCOMPARE(Child<QLabel>("Label6")->text(), QStringLiteral("1.0"));
    QCOMPARE(Child<QLabel>("label11")->text(), QStringLiteral("Не установлен"));
    QCOMPARE(Child<TabcMouseLabel>("label11")->RestColor(), kRedText);
    QCOMPARE(Child<QLabel>("Label7")->text(), QStringLiteral("Kvant"));
    QCOMPARE(Child<QPlainTextEdit>("Memo1")->toPlainText(),
             QStringLiteral("Строка1\nСтрока2 > 'x' \"q\" &lt;"));
    auto* list = Child<QTreeWidget>("List");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("0x100"));
    QCOMPARE(list->topLevelItem(0)->text(1), QString::fromStdString(StandardBytes(0x100, 2)));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("AABB"));
    QVERIFY(list->topLevelItem(0)->icon(0).isNull());
    QCOMPARE(m_form->CurrentRow(), -1);
    QVERIFY(m_form->CurrentPatch() >= 0);
    QVERIFY(Child<ReportList>("Patches")->isHidden());

    Select(QStringLiteral("Значки"));
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("0x1000"));
    QVERIFY(!list->topLevelItem(0)->icon(0).isNull());  // the resource-pack marker
}

void CollectionTest::optionsNodeBringsTheOptionsPageToTheFront() {
    Select(QStringLiteral("Часы 1.1"));
    QCOMPARE(TabsShown(), (QList<bool>{false, true, false, true}));
    QTreeWidgetItem* patchNode = Node(QStringLiteral("Часы 1.1"));
    Child<QTreeWidget>("Tree")->setCurrentItem(FindNode(patchNode, QStringLiteral("Опции патча")));
    QCOMPARE(TabsShown(), (QList<bool>{false, true, false, true}));
    QCOMPARE(Pages()->currentIndex(), int(kOptionsPage));
    QCOMPARE(Child<QLabel>("Label4")->text(), QStringLiteral("Часы 1.1"));
    auto* listO = Child<ReportList>("ListO");
    QCOMPARE(listO->topLevelItemCount(), 1);
    QCOMPARE(listO->topLevelItem(0)->text(0), QStringLiteral("Секунды"));
    QCOMPARE(listO->topLevelItem(0)->text(1), QStringLiteral("Нет"));
    QCOMPARE(m_form->ListOCustomDrawItem(listO->topLevelItem(0)), std::optional<QColor>(kPendingRow));
}

void CollectionTest::tickingAndApplyingInstallsAPatch() {
    auto* patches = Child<ReportList>("Patches");
    auto* apply = Child<QPushButton>("Button2");
    QTreeWidgetItem* fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    ClickCheckBox(fast);
    QCOMPARE(fast->checkState(0), Qt::Checked);
    QVERIFY(apply->isEnabled());
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kPendingRow);
    QCOMPARE(fast->text(2), QStringLiteral("Нет"));

    QTest::mouseClick(apply, Qt::LeftButton);
    QVERIFY(m_prompts->Questions.isEmpty());
    QVERIFY(m_prompts->Errors.isEmpty());
    QVERIFY(!apply->isEnabled());
    QCOMPARE(FirmwareBytes(0x100, 2), QByteArray::fromHex("AABB"));
    fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    QCOMPARE(fast->checkState(0), Qt::Checked);
    QCOMPARE(fast->text(2), QStringLiteral("Да"));
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kInstalledRow);

    // And removed again: the original bytes come back.
    ClickCheckBox(fast);
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kPendingRow);
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(FirmwareBytes(0x100, 2), QByteArray::fromHex(QByteArray::fromStdString(StandardBytes(0x100, 2))));
    QCOMPARE(FindRow(patches, QStringLiteral("Быстрое меню"))->text(2), QStringLiteral("Нет"));
}

void CollectionTest::releaseOnRowTextChangesNoMark() {
    auto* patches = Child<ReportList>("Patches");
    QTreeWidgetItem* fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    const QRect rect = patches->visualItemRect(fast);
    QTest::mouseClick(patches->viewport(), Qt::LeftButton, {}, QPoint(rect.center().x(), rect.center().y()));
    QCOMPARE(fast->checkState(0), Qt::Unchecked);
    QVERIFY(!Child<QPushButton>("Button2")->isEnabled());
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kNormalRow);
}

void CollectionTest::undoDataQuestionAnsweredNoThenYes() {
    auto* patches = Child<ReportList>("Patches");
    auto* apply = Child<QPushButton>("Button2");
    const QByteArray before = m_app->ReadBytes(kFirmware);
    ClickCheckBox(FindRow(patches, QStringLiteral("Несовпадение")));
    m_prompts->Answers = {false};
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(m_prompts->Questions,
             QStringList{QStringLiteral("Данные отмены патча \"Несовпадение\" не совпадают с оригиналом!\r\n"
                                        "Продолжить установку патча?\r\n\r\nОтличия:\r\n0x300: ожидалось 1234, "
                                        "найдено ") +
                         QString::fromStdString(StandardBytes(0x300, 2))});
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
    QVERIFY(!apply->isEnabled());
    QTreeWidgetItem* row = FindRow(patches, QStringLiteral("Несовпадение"));
    QCOMPARE(m_form->PatchesCustomDrawItem(row), kPendingRow);
    QCOMPARE(row->checkState(0), Qt::Checked);

    ClickCheckBox(row);  // off and on again: the button comes back
    ClickCheckBox(row);
    QVERIFY(apply->isEnabled());
    m_prompts->Answers = {true};
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(m_prompts->Questions.size(), 2);
    QCOMPARE(FirmwareBytes(0x300, 2), QByteArray::fromHex("5678"));
    QCOMPARE(FindRow(patches, QStringLiteral("Несовпадение"))->text(2), QStringLiteral("Да"));
}

void CollectionTest::stateLabelOnARowTogglesItsTick() {
    auto* patches = Child<ReportList>("Patches");
    QTreeWidgetItem* fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    patches->setCurrentItem(fast);
    QCOMPARE(m_form->CurrentRow(), patches->indexOfTopLevelItem(fast));
    QCOMPARE(Pages()->currentIndex(), int(kGroupPage));  // the patch page is opened by its tab
    QCOMPARE(TabsShown(), (QList<bool>{true, true, false, false}));
    Pages()->setCurrentIndex(kPatchPage);
    auto* label = Child<TabcMouseLabel>("label11");
    QCOMPARE(label->text(), QStringLiteral("Не установлен"));
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("Не установлен, применить"));
    QCOMPARE(label->RestColor(), kRedText);
    QCOMPARE(fast->checkState(0), Qt::Checked);
    QVERIFY(Child<QPushButton>("Button2")->isEnabled());
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("Не установлен"));
    QCOMPARE(fast->checkState(0), Qt::Unchecked);
    QVERIFY(!Child<QPushButton>("Button2")->isEnabled());
}

void CollectionTest::stateLabelOnATreeNode() {
    Select(QStringLiteral("Установленный"));
    auto* label = Child<TabcMouseLabel>("label11");
    QCOMPARE(label->text(), QStringLiteral("Установлен"));
    QCOMPARE(label->RestColor(), kGreenText);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("Установлен, отменить"));
    QCOMPARE(label->RestColor(), kGreenText);
    QVERIFY(Child<QPushButton>("Button2")->isEnabled());
}

void CollectionTest::choosingAndWritingAnOption() {
    QTreeWidgetItem* patchNode = Node(QStringLiteral("Часы 1.1"));
    Child<QTreeWidget>("Tree")->setCurrentItem(FindNode(patchNode, QStringLiteral("Опции патча")));
    auto* listO = Child<ReportList>("ListO");
    auto* combo = Child<QComboBox>("ComboBox1");
    auto* write = Child<QPushButton>("Button6");
    listO->setCurrentItem(listO->topLevelItem(0));
    QVERIFY(combo->isVisible());
    QVERIFY(Child<QLabel>("Label22")->isVisible());
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Да"));
    QCOMPARE(combo->currentText(), QStringLiteral("Нет"));

    combo->setCurrentIndex(0);
    emit combo->activated(0);
    QCOMPARE(listO->topLevelItem(0)->text(1), QStringLiteral("Да"));
    QCOMPARE(m_form->ListOCustomDrawItem(listO->topLevelItem(0)), std::optional<QColor>(kInstalledRow));
    QVERIFY(write->isEnabled());
    QTest::mouseClick(write, Qt::LeftButton);
    QVERIFY(m_prompts->Errors.isEmpty());
    QCOMPARE(FirmwareBytes(kOptionOffset, 1), QByteArray::fromHex("01"));
    QVERIFY(!write->isEnabled());

    listO->clearSelection();
    QVERIFY(combo->isHidden());
    QVERIFY(Child<QLabel>("Label22")->isHidden());
}

void CollectionTest::iconNavigationWrapsAround() {
    Select(QStringLiteral("Три значка"));
    QCOMPARE(TabsShown(), (QList<bool>{false, false, true, false}));
    QCOMPARE(Pages()->currentIndex(), int(kIconPage));
    auto* position = Child<QLabel>("Label21");
    QCOMPARE(position->text(), QStringLiteral("1 / 3"));
    QCOMPARE(Child<QLabel>("Label13")->text(), QStringLiteral("Три значка"));
    QCOMPARE(Child<QLabel>("Label16")->text(), QStringLiteral("2"));
    QCOMPARE(Child<QLabel>("Label18")->text(), QStringLiteral("1"));
    QCOMPARE(Child<QLabel>("Label20")->text(), QStringLiteral("16"));
    auto* next = Child<QPushButton>("Button4");
    auto* back = Child<QPushButton>("Button5");
    const QStringList forward{QStringLiteral("2 / 3"), QStringLiteral("3 / 3"), QStringLiteral("1 / 3")};
    for (const QString& expected : forward) {
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(position->text(), expected);
    }
    const QStringList backward{QStringLiteral("3 / 3"), QStringLiteral("2 / 3"), QStringLiteral("1 / 3")};
    for (const QString& expected : backward) {
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(position->text(), expected);
    }
    QVERIFY(m_prompts->Errors.isEmpty());
}

void CollectionTest::iconPixelsAreDecoded() {
    Select(QStringLiteral("Три значка"));
    auto* surface = Child<IconSurface>("Image1");
    QCOMPARE(surface->Image().size(), QSize(2, 1));
    QCOMPARE(QColor(surface->Image().pixel(0, 0)), QColor(252, 0, 0));
    QCOMPARE(QColor(surface->Image().pixel(1, 0)), QColor(0, 252, 0));
    QTest::mouseClick(Child<QPushButton>("Button4"), Qt::LeftButton);
    QCOMPARE(QColor(surface->Image().pixel(0, 0)), QColor(0, 0, 252));
    QCOMPARE(QColor(surface->Image().pixel(1, 0)), QColor(0, 0, 0));
    // The rendered window shows the same pixels at the surface's place.
    const QImage shot = surface->grab().toImage();
    QCOMPARE(QColor(shot.pixel(0, 0)), QColor(0, 0, 252));
}

void CollectionTest::typedPathIsRefused() {
    const QByteArray before = m_app->ReadBytes(kFirmware);
    ClickCheckBox(FindRow(Child<ReportList>("Patches"), QStringLiteral("Быстрое меню")));
    m_form->FileNameEdit()->setText(m_app->Path(QStringLiteral("elsewhere.cla")));
    QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);
    const QString warning = QStringLiteral(
        "Путь в поле «Прошивка» изменён. Выберите файл кнопкой обзора, чтобы загрузить его патчи.");
    QCOMPARE(m_prompts->Warnings, QStringList{warning});
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
    m_form->Button6Click();
    QCOMPARE(m_prompts->Warnings, (QStringList{warning, warning}));
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
}

void CollectionTest::doubleClickOnAnObsoleteRowSelectsItsNode() {
    Select(QStringLiteral("Устаревшие патчи"));
    auto* patches = Child<ReportList>("Patches");
    patches->setCurrentItem(patches->topLevelItem(0));
    m_form->PatchesDblClick();
    auto* tree = Child<QTreeWidget>("Tree");
    QTreeWidgetItem* current = tree->currentItem();
    QCOMPARE(current->text(0), QStringLiteral("Часы 1.0"));
    QTreeWidgetItem* up = current->parent();
    while (up != nullptr && up->text(0) != QStringLiteral("Устаревшие патчи")) {
        up = up->parent();
    }
    QVERIFY(up != nullptr);
    QCOMPARE(Pages()->currentIndex(), int(kPatchPage));
    QCOMPARE(Child<QLabel>("Label4")->text(), QStringLiteral("Часы 1.0"));
}

void CollectionTest::deselectingARowHidesThePatchTab() {
    auto* patches = Child<ReportList>("Patches");
    patches->setCurrentItem(FindRow(patches, QStringLiteral("Часы 1.1")));
    QCOMPARE(TabsShown(), (QList<bool>{true, true, false, true}));
    QCOMPARE(Child<ReportList>("ListO")->topLevelItemCount(), 1);
    QVERIFY(!Child<QPlainTextEdit>("Memo1")->toPlainText().isNull());
    patches->clearSelection();
    QCOMPARE(TabsShown(), (QList<bool>{true, false, false, true}));
    QCOMPARE(Child<ReportList>("ListO")->topLevelItemCount(), 0);
    QCOMPARE(Child<QPlainTextEdit>("Memo1")->toPlainText(), QString());
    QCOMPARE(Child<QLabel>("Label4")->text(), QString());
}

void CollectionTest::iconSetAfterItsPatchKeepsTheOptionsTab() {
    Select(QStringLiteral("Часы 1.1"));
    QVERIFY(Pages()->isTabVisible(kOptionsPage));
    Select(QStringLiteral("Три значка"));
    QCOMPARE(TabsShown(), (QList<bool>{false, false, true, true}));
    QCOMPARE(Child<ReportList>("ListO")->topLevelItemCount(), 1);
}

void CollectionTest::emptiedOptionsListHidesTheChooser() {
    QTreeWidgetItem* patchNode = Node(QStringLiteral("Часы 1.1"));
    Child<QTreeWidget>("Tree")->setCurrentItem(FindNode(patchNode, QStringLiteral("Опции патча")));
    auto* listO = Child<ReportList>("ListO");
    listO->setCurrentItem(listO->topLevelItem(0));
    QVERIFY(!Child<QComboBox>("ComboBox1")->isHidden());
    // Showing the patch again empties and refills the list; no row is selected then.
    Select(QStringLiteral("Часы 1.1"));
    QCOMPARE(listO->topLevelItemCount(), 1);
    QVERIFY(listO->selectedItems().isEmpty());
    QVERIFY(Child<QComboBox>("ComboBox1")->isHidden());
    QVERIFY(Child<QLabel>("Label22")->isHidden());
    QCOMPARE(Child<QComboBox>("ComboBox1")->count(), 0);
}

void CollectionTest::optionsApplyWithAnEmptyListWritesNothing() {
    auto* patches = Child<ReportList>("Patches");
    patches->setCurrentItem(FindRow(patches, QStringLiteral("Часы 1.1")));
    auto* listO = Child<ReportList>("ListO");
    auto* combo = Child<QComboBox>("ComboBox1");
    auto* write = Child<QPushButton>("Button6");
    listO->setCurrentItem(listO->topLevelItem(0));
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    QVERIFY(write->isEnabled());
    // Deselecting the row empties the options list; the button keeps its state.
    patches->clearSelection();
    QCOMPARE(listO->topLevelItemCount(), 0);
    QVERIFY(Pages()->isTabVisible(kOptionsPage));
    QVERIFY(write->isEnabled());
    const QByteArray before = m_app->ReadBytes(kFirmware);
    QTest::mouseClick(write, Qt::LeftButton);
    QVERIFY2(m_prompts->Errors.isEmpty(), qPrintable(m_prompts->Errors.join(QLatin1Char('\n'))));
    QVERIFY(!write->isEnabled());
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
}

void CollectionTest::unsupportedFileLeavesNoPageOfTheOldCatalogue() {
    QTreeWidgetItem* patchNode = Node(QStringLiteral("Часы 1.1"));
    Child<QTreeWidget>("Tree")->setCurrentItem(FindNode(patchNode, QStringLiteral("Опции патча")));
    QCOMPARE(TabsShown(), (QList<bool>{false, true, false, true}));
    m_app->WriteBytes(QStringLiteral("other.cla"), QByteArray(0x100, '\0'));
    m_form->Edit1AfterDialog(m_app->Path(QStringLiteral("other.cla")));
    QVERIFY(WaitForCatalogue(*m_form));
    QCOMPARE(m_prompts->Warnings.size(), 1);
    QCOMPARE(Child<QTreeWidget>("Tree")->topLevelItemCount(), 0);
    // The state label and the options would act on patches of the emptied catalogue by index.
    QCOMPARE(TabsShown(), (QList<bool>{true, false, false, false}));
    QCOMPARE(Pages()->currentIndex(), int(kGroupPage));
}

// A patch over the bytes that recognise the firmware asks before Apply writes them; No writes nothing.
void CollectionTest::overwritingTheIdentificationAsksFirst() {
    m_app->WriteCp1251(QStringLiteral("Patches/Menu/d_over.smp"),
                       Patch({.Title = QStringLiteral("Поверх"), .Id = QStringLiteral("over"),
                              .Group = QStringLiteral("Меню"), .Data = Changes(Nord(0x12, "53", "58"))}));
    m_form->Edit1AfterDialog(m_app->Path(kFirmware));
    QVERIFY(WaitForCatalogue(*m_form));
    const QByteArray before = m_app->ReadBytes(kFirmware);
    ClickCheckBox(FindRow(Child<ReportList>("Patches"), QStringLiteral("Поверх")));
    m_prompts->Answers = {false};
    QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(m_prompts->Questions,
             QStringList{QStringLiteral("Патч \"Поверх\" изменяет байты по смещению 0x12, по которым программа "
                                        "распознаёт прошивку. После этого прошивка не будет распознана, и отменить "
                                        "патч программой будет нельзя.\r\nПродолжить?")});
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
    QVERIFY(m_prompts->Errors.isEmpty());
}

QTEST_MAIN(CollectionTest)
#include "collection_test.moc"
