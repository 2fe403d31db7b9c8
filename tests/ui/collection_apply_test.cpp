// Ticking and applying on the small patch collection: the marks, the undo-data and identification
// questions, the state label, and the typed-path refusal.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "ui/filename_edit.h"
#include "ui/main_window.h"
#include "ui/mouse_label.h"
#include "ui/report_list.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

// Each test starts on the window CollectionFixture opens on its collection.
class CollectionApplyTest : public CollectionFixture {
    Q_OBJECT
private slots:
    void tickingAndApplyingInstallsAPatch();
    void releaseOnRowTextChangesNoMark();
    void undoDataQuestionAnsweredNoThenYes();
    void stateLabelOnARowTogglesItsTick();
    void stateLabelOnATreeNode();
    void typedPathIsRefused();
    void overwritingTheIdentificationAsksFirst();
    void aFailedPatchSaysWhyAndIsUnmarked();
};

// Goes through a full cycle: tick, apply, untick, apply. The tick says what is wanted, while the
// third column says what the firmware holds, and the two differ between a tick and the next Apply.
void CollectionApplyTest::tickingAndApplyingInstallsAPatch() {
    auto* patches = Child<ReportList>("Patches");
    auto* apply = Child<QPushButton>("Button2");
    QTreeWidgetItem* fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    ClickCheckBox(fast);
    QCOMPARE(fast->checkState(0), Qt::Checked);
    QVERIFY(apply->isEnabled());
    // The row is pending because the tick and the firmware disagree; the column still reads "Нет",
    // as nothing has been written yet.
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kPendingRow);
    QCOMPARE(fast->text(2), QStringLiteral("Нет"));

    QTest::mouseClick(apply, Qt::LeftButton);
    QVERIFY(m_prompts->Questions.isEmpty());
    QVERIFY(m_prompts->Errors.isEmpty());
    QVERIFY(!apply->isEnabled());
    QCOMPARE(FirmwareBytes(0x100, 2), QByteArray::fromHex("AABB"));
    // The row is looked up again because Apply may have refilled the list, which would leave the
    // old item pointer dangling.
    fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    QCOMPARE(fast->checkState(0), Qt::Checked);
    QCOMPARE(fast->text(2), QStringLiteral("Да"));
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kInstalledRow);

    // And removed again: the original bytes come back.
    ClickCheckBox(fast);
    // Unticking an installed patch is a pending change too, so the row gets the same colour as a
    // newly ticked one.
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kPendingRow);
    QTest::mouseClick(apply, Qt::LeftButton);
    // StandardBytes gives hex text, so it is decoded before it is compared with the raw bytes of
    // the file.
    QCOMPARE(FirmwareBytes(0x100, 2), QByteArray::fromHex(QByteArray::fromStdString(StandardBytes(0x100, 2))));
    QCOMPARE(FindRow(patches, QStringLiteral("Быстрое меню"))->text(2), QStringLiteral("Нет"));
}

void CollectionApplyTest::releaseOnRowTextChangesNoMark() {
    auto* patches = Child<ReportList>("Patches");
    QTreeWidgetItem* fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    const QRect rect = patches->visualItemRect(fast);
    // The centre of the row lies away from the check box at its left edge. Such a click must leave
    // the tick, the button and the row colour alone.
    QTest::mouseClick(patches->viewport(), Qt::LeftButton, {}, QPoint(rect.center().x(), rect.center().y()));
    QCOMPARE(fast->checkState(0), Qt::Unchecked);
    QVERIFY(!Child<QPushButton>("Button2")->isEnabled());
    QCOMPARE(m_form->PatchesCustomDrawItem(fast), kNormalRow);
}

// Applies the same patch twice, first refusing and then accepting the question, to show that a
// refusal leaves the file untouched and does not bar a later attempt.
void CollectionApplyTest::undoDataQuestionAnsweredNoThenYes() {
    auto* patches = Child<ReportList>("Patches");
    auto* apply = Child<QPushButton>("Button2");
    const QByteArray before = m_app->ReadBytes(kFirmware);
    ClickCheckBox(FindRow(patches, QStringLiteral("Несовпадение")));
    // The answer has to be in place before the click, because the question is asked while the
    // click is being handled.
    m_prompts->Answers = {false};
    QTest::mouseClick(apply, Qt::LeftButton);
    // The question names the offset, the bytes the patch expects there (1234) and the bytes really
    // found, which are the standard content at 0x300.
    QCOMPARE(m_prompts->Questions,
             QStringList{QStringLiteral("Данные отмены патча \"Несовпадение\" не совпадают с оригиналом!\r\n"
                                        "Продолжить установку патча?\r\n\r\nОтличия:\r\n0x300: ожидалось 1234, "
                                        "найдено ") +
                         QString::fromStdString(StandardBytes(0x300, 2))});
    // The whole file is compared, so a stray write at any other offset would show up as well.
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
    // The skipped patch was the only one marked, so nothing is left to apply.
    QVERIFY(!apply->isEnabled());
    // Skipped, it is unmarked, so that no later Apply writes it unseen; the status line says so.
    QTreeWidgetItem* row = FindRow(patches, QStringLiteral("Несовпадение"));
    QCOMPARE(m_form->PatchesCustomDrawItem(row), kNormalRow);
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    auto* status = Child<QLabel>("ApplyStatus");
    QCOMPARE(status->text(), QStringLiteral("Пропущено: 1."));
    QVERIFY(status->toolTip().contains(QStringLiteral("«Несовпадение» пропущен: данные отмены не совпадают")));

    ClickCheckBox(row);  // ticked again: the button comes back
    QVERIFY(apply->isEnabled());
    m_prompts->Answers = {true};
    QTest::mouseClick(apply, Qt::LeftButton);
    // Questions keeps growing over the test: one entry from the refused Apply and one from this
    // one.
    QCOMPARE(m_prompts->Questions.size(), 2);
    QCOMPARE(FirmwareBytes(0x300, 2), QByteArray::fromHex("5678"));
    QCOMPARE(FindRow(patches, QStringLiteral("Несовпадение"))->text(2), QStringLiteral("Да"));
    QCOMPARE(status->text(), QStringLiteral("Установлено: 1."));
}

// The label on the patch page and the check box in the list are two views of one mark, so a click
// on the label must change the tick and the Apply button along with its own text.
void CollectionApplyTest::stateLabelOnARowTogglesItsTick() {
    auto* patches = Child<ReportList>("Patches");
    QTreeWidgetItem* fast = FindRow(patches, QStringLiteral("Быстрое меню"));
    patches->setCurrentItem(fast);
    QCOMPARE(m_form->CurrentRow(), patches->indexOfTopLevelItem(fast));
    QCOMPARE(Pages()->currentIndex(), int(kGroupPage));  // the patch page is opened by its tab
    // The flags stand for the group, patch, icon and options pages in that order. Selecting a row
    // adds the patch tab without leaving the group page.
    QCOMPARE(TabsShown(), (QList<bool>{true, true, false, false}));
    Pages()->setCurrentIndex(kPatchPage);
    auto* label = Child<TabcMouseLabel>("label11");
    QCOMPARE(label->text(), QStringLiteral("Не установлен"));
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("Не установлен, применить"));
    // For a patch that is not installed, a pending install turns the label red.
    QCOMPARE(label->RestColor(), kRedText);
    QCOMPARE(fast->checkState(0), Qt::Checked);
    QVERIFY(Child<QPushButton>("Button2")->isEnabled());
    // The second click takes the mark back, and with nothing pending the Apply button is disabled
    // again.
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("Не установлен"));
    QCOMPARE(fast->checkState(0), Qt::Unchecked);
    QVERIFY(!Child<QPushButton>("Button2")->isEnabled());
}

// Here the patch is chosen in the tree and is already in the firmware, so the click marks it for
// removal. The label keeps its green colour and changes only its text.
void CollectionApplyTest::stateLabelOnATreeNode() {
    Select(QStringLiteral("Установленный"));
    auto* label = Child<TabcMouseLabel>("label11");
    QCOMPARE(label->text(), QStringLiteral("Установлен"));
    QCOMPARE(label->RestColor(), kGreenText);
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("Установлен, отменить"));
    QCOMPARE(label->RestColor(), kGreenText);
    QVERIFY(Child<QPushButton>("Button2")->isEnabled());
}

void CollectionApplyTest::typedPathIsRefused() {
    const QByteArray before = m_app->ReadBytes(kFirmware);
    // Something must be marked first, or Apply would stay disabled and the click would not reach
    // the path check.
    ClickCheckBox(FindRow(Child<ReportList>("Patches"), QStringLiteral("Быстрое меню")));
    // Changes the text in the field without loading anything, so the field and the loaded
    // catalogue no longer name the same file.
    m_form->FileNameEdit()->setText(m_app->Path(QStringLiteral("elsewhere.cla")));
    QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);
    const QString warning = QStringLiteral(
        "Путь в поле «Прошивка» изменён. Выберите файл кнопкой обзора, чтобы загрузить его патчи.");
    QCOMPARE(m_prompts->Warnings, QStringList{warning});
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
    // Button6 writes options. Its handler is called directly, which reaches the same refusal
    // without first choosing an option to enable the button.
    m_form->Button6Click();
    // Warnings collects both refusals, one from each way of writing.
    QCOMPARE(m_prompts->Warnings, (QStringList{warning, warning}));
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
}

// A patch over the bytes that recognise the firmware asks before Apply writes them; No writes nothing.
void CollectionApplyTest::overwritingTheIdentificationAsksFirst() {
    // Adds a patch file to the collection that changes the byte at 0x12 from 53 to 58, one of the
    // bytes the firmware is recognised by.
    m_app->WriteCp1251(QStringLiteral("Patches/Menu/d_over.smp"), Patch({.Title = QStringLiteral("Поверх"),
                                                                         .Id = QStringLiteral("over"),
                                                                         .Group = QStringLiteral("Меню"),
                                                                         .Data = Changes(Nord(0x12, "53", "58"))}));
    // Opening the firmware again makes the window read the collection anew, so the file has to be
    // written before this call. Loading does not finish within the call, hence the wait before any
    // row is looked up.
    m_form->Edit1AfterDialog(m_app->Path(kFirmware));
    QVERIFY(WaitForCatalogue(*m_form));
    const QByteArray before = m_app->ReadBytes(kFirmware);
    ClickCheckBox(FindRow(Child<ReportList>("Patches"), QStringLiteral("Поверх")));
    // Answers No. The question must come before the first write, since the program could not undo
    // the patch once the firmware is no longer recognised.
    m_prompts->Answers = {false};
    QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(m_prompts->Questions,
             QStringList{QStringLiteral("Патч \"Поверх\" изменяет байты по смещению 0x12, по которым программа "
                                        "распознаёт прошивку. После этого прошивка не будет распознана, и отменить "
                                        "патч программой будет нельзя.\r\nПродолжить?")});
    QCOMPARE(m_app->ReadBytes(kFirmware), before);
    // A refusal is the user's choice and not a failure, so no error is shown.
    QVERIFY(m_prompts->Errors.isEmpty());
}

// One bad patch must not stop the others in the same Apply, and its reason must reach both the
// error prompt and the status line.
void CollectionApplyTest::aFailedPatchSaysWhyAndIsUnmarked() {
    // A patch whose text is no hex fails on its own; the other one ticked is written.
    m_app->WriteCp1251(QStringLiteral("Patches/broken.smp"),
                       Patch({.Title = QStringLiteral("Сломанный"),
                              .Group = QStringLiteral("Меню"),
                              .Data = Changes(Nord(0x140, StandardBytes(0x140, 1), "ZZ"))}));
    // The original byte given in the broken patch matches the firmware, so no undo-data question
    // comes up and only the new value "ZZ" is at fault.
    m_form->Edit1AfterDialog(m_app->Path(kFirmware));
    QVERIFY(WaitForCatalogue(*m_form));
    // Selects the group after the reload, so that the list holds both the broken patch and the
    // good one.
    Select(QStringLiteral("Меню"));
    auto* patches = Child<ReportList>("Patches");
    ClickCheckBox(FindRow(patches, QStringLiteral("Сломанный")));
    ClickCheckBox(FindRow(patches, QStringLiteral("Быстрое меню")));
    QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);

    QCOMPARE(m_prompts->Errors.size(), 1);
    // The message has a headline naming the patch and then the reason, parted by CR LF; the second
    // part must quote the text that could not be read.
    const QStringList lines = m_prompts->Errors[0].split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("Возникла проблема при попытке применить/отменить патч \"Сломанный\"!"));
    QVERIFY2(lines[1].contains(QStringLiteral("ZZ")), qPrintable(lines[1]));
    auto* status = Child<QLabel>("ApplyStatus");
    // The two results are counted side by side, so the failure did not keep the good patch from
    // being written.
    QCOMPARE(status->text(), QStringLiteral("Установлено: 1, не записано: 1."));
    // The tooltip repeats the reason from the prompt word for word.
    QVERIFY(status->toolTip().contains(QStringLiteral("«Сломанный» не записан: ") + lines[1]));
    QTreeWidgetItem* broken = FindRow(patches, QStringLiteral("Сломанный"));
    // The failed patch loses its mark just as a skipped one does, so the next Apply does not try
    // it again unasked.
    QCOMPARE(broken->checkState(0), Qt::Unchecked);
    QCOMPARE(m_form->PatchesCustomDrawItem(broken), kNormalRow);
}

QTEST_MAIN(CollectionApplyTest)
#include "collection_apply_test.moc"
