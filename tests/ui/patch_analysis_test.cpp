// What the window tells about a patch against the firmware: a partial state, each change's status,
// the bytes behind the undo-data question, and conflicts between patches (asked before Apply,
// listed on the patch page).
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ui/main_window.h"
#include "ui/mouse_label.h"
#include "ui/report_list.h"
#include "ui/ui_text.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

// The two row colours of the change list: the first for a change whose new bytes are already in
// the firmware, the second for one where the firmware holds neither the old nor the new bytes. A
// change still to be made has no colour of its own.
const QColor kPatchedRow(0xEE, 0xFF, 0xEE);
const QColor kOtherRow(0xFF, 0xE4, 0xB5);

// Every patch here is in the one group "Г".
QString Patch(const QString& title, const QString& nords) {
    // With a single group, Tick finds every patch in the list of one tree node.
    return PatchText({.Title = title, .Group = QStringLiteral("Г"), .Data = Changes(nords)});
}

// "Часть": two of three changes present. "Стоит": installed at 0x200. "Помеха": expects other bytes
// at 0x200 (where "Стоит" stands). "Икс" and "Игрек": both write 0x300, differently.
void WriteCollection(AppFolder& app) {
    app.WriteStandardFirmware(kFirmware);
    // The first and third changes have as their new bytes what the standard firmware already
    // holds, so they count as present. The middle one would turn the standard byte into EE and is
    // not yet made, hence 2 of 3.
    app.WriteCp1251(QStringLiteral("Patches/1.smp"),
                    Patch(QStringLiteral("Часть"), Nord(0x100, "0000", StandardBytes(0x100, 2)) +
                                                       Nord(0x110, StandardBytes(0x110, 1), "EE") +
                                                       Nord(0x120, "0000", StandardBytes(0x120, 2))));
    // The new bytes equal the standard ones, so the patch counts as installed without an Apply.
    app.WriteCp1251(QStringLiteral("Patches/2.smp"),
                    Patch(QStringLiteral("Стоит"), Nord(0x200, "0000", StandardBytes(0x200, 2))));
    app.WriteCp1251(QStringLiteral("Patches/3.smp"), Patch(QStringLiteral("Помеха"), Nord(0x200, "1111", "2222")));
    // This patch and the next expect the same standard byte and write AA and BB. The order of the
    // files matters to the tests: the second is the one asked about, and the one whose byte stays
    // when both are written.
    app.WriteCp1251(QStringLiteral("Patches/4.smp"),
                    Patch(QStringLiteral("Икс"), Nord(0x300, StandardBytes(0x300, 1), "AA")));
    app.WriteCp1251(QStringLiteral("Patches/5.smp"),
                    Patch(QStringLiteral("Игрек"), Nord(0x300, StandardBytes(0x300, 1), "BB")));
    // The tests choose no firmware themselves; the form takes it from these settings when it
    // starts.
    app.WriteIniWithLastBin(kFirmware);
}

const QString kUndoQuestion = QStringLiteral("Данные отмены патча \"Помеха\" не совпадают с оригиналом!\r\n"
                                             "Продолжить установку патча?");

}  // namespace

class PatchAnalysisTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stateLabel_data();
    void stateLabel();
    void changesColouredByStatus_data();
    void changesColouredByStatus();
    void undoQuestionShowsWhatDiffers();
    void conflictAskedOncePerPairBeforeWriting_data();
    void conflictAskedOncePerPairBeforeWriting();
    void conflictsListedAndClickable();

private:
    template <class T>
    T* Child(const char* name) {
        return m_form->findChild<T*>(QString::fromLatin1(name));
    }
    // Moves the tree to the patch or group with this title, searching below the first top-level
    // node. A failed check here returns from the helper alone, so the calling test goes on with
    // the old selection.
    void Select(const QString& title) {
        auto* tree = Child<QTreeWidget>("Tree");
        QTreeWidgetItem* node = FindNode(tree->topLevelItem(0), title);
        QVERIFY2(node != nullptr, qPrintable(title));
        tree->setCurrentItem(node);
    }
    void Tick(const QString& title) {
        // The rows with the check boxes belong to the group's page, so the group has to be
        // selected first. Ticking therefore leaves the group selected, and a test that wants the
        // patch page must select the patch again.
        Select(QStringLiteral("Г"));
        auto* patches = Child<ReportList>("Patches");
        QTreeWidgetItem* row = FindRow(patches, title);
        QVERIFY2(row != nullptr, qPrintable(title));
        ClickCheckBox(patches, row);
    }
    // Reads the file from the disk at each call, so the tests see what Apply really wrote and not
    // what the window believes.
    QByteArray FirmwareBytes(int offset, int count) { return m_app->ReadBytes(kFirmware).mid(offset, count); }

    // The form is built with the folder and a reference to the prompts, so it must go first.
    // Members are destroyed in reverse order, which gives this even without cleanup; keep the form
    // last.
    std::unique_ptr<AppFolder> m_app;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;
};

void PatchAnalysisTest::init() {
    // Qt Test calls init before each data row, so every row starts from a new folder and an Apply
    // in one cannot affect the next.
    m_app = std::make_unique<AppFolder>();
    WriteCollection(*m_app);
    m_prompts = std::make_unique<RecordingPrompts>();
    m_form = std::make_unique<TForm1>(m_app->Dir(), *m_prompts);
    m_form->resize(900, 600);
    // The window has to be on screen: the tests click in it and check isVisible, which is false
    // for any child of a hidden window.
    QVERIFY(ShowAndWait(*m_form));
    QVERIFY2(m_prompts->Errors.isEmpty(), qPrintable(m_prompts->Errors.join(QLatin1Char('\n'))));
}

void PatchAnalysisTest::cleanup() {
    m_form.reset();
    m_prompts.reset();
    m_app.reset();
}

void PatchAnalysisTest::stateLabel_data() {
    QTest::addColumn<QString>("patch");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("state");
    QTest::newRow("partial") << "Часть" << false << "Частично установлен (2 из 3)";
    QTest::newRow("partial, marked") << "Часть" << true << "Частично установлен (2 из 3), применить";
    QTest::newRow("installed") << "Стоит" << false << "Установлен";
    QTest::newRow("not installed") << "Икс" << false << "Не установлен";
}

void PatchAnalysisTest::stateLabel() {
    QFETCH(QString, patch);
    QFETCH(bool, ticked);
    QFETCH(QString, state);
    if (ticked) {
        Tick(patch);
    }
    // The selection comes after the tick because Tick moves the tree to the group; the label must
    // describe the patch.
    Select(patch);
    QCOMPARE(Child<TabcMouseLabel>("label11")->text(), state);
}

void PatchAnalysisTest::changesColouredByStatus_data() {
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QList<QColor>>("colors");  // invalid: the list's own background
    QTest::addColumn<QStringList>("tips");
    // The middle change still has its original byte in the firmware, so it is neither present nor
    // blocked and gets no colour.
    QTest::newRow("partial") << "Часть" << QList<QColor>{kPatchedRow, QColor(), kPatchedRow}
                             << QStringList{QString(), QString(), QString()};
    // For a blocked change the tip shows the bytes now in the firmware and names the installed
    // patch that put them there.
    QTest::newRow("another patch in the way")
        << "Помеха" << QList<QColor>{kOtherRow}
        << QStringList{QStringLiteral("Сейчас в прошивке: ") + QString::fromStdString(StandardBytes(0x200, 2)) +
                       QStringLiteral("\nМешает: «Стоит»")};
}

void PatchAnalysisTest::changesColouredByStatus() {
    QFETCH(QString, patch);
    QFETCH(QList<QColor>, colors);
    QFETCH(QStringList, tips);
    Select(patch);
    auto* list = Child<ReportList>("List");
    QCOMPARE(list->topLevelItemCount(), colors.size());
    for (int i = 0; i < colors.size(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // A row without a colour of its own yields an invalid QColor, which is how the data rows
        // write that case.
        QCOMPARE(list->RowBackground(row).value_or(QColor()), colors[i]);
        QCOMPARE(row->toolTip(1), tips[i]);
    }
}

void PatchAnalysisTest::undoQuestionShowsWhatDiffers() {
    Tick(QStringLiteral("Помеха"));
    // The answers are used in the order of the questions: the conflict between patches comes
    // first, and the undo data are checked only after a Yes to it.
    m_prompts->Answers = {true, false};  // the conflict with "Стоит": Yes; the undo data: No
    QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);
    QCOMPARE(m_prompts->Questions.size(), 2);
    // Below the question the window lists the address, the bytes expected, the bytes found and the
    // patch in the way, so the user can see what a Yes would overwrite.
    QCOMPARE(m_prompts->Questions[1],
             kUndoQuestion + QStringLiteral("\r\n\r\nОтличия:\r\n0x200: ожидалось 1111, найдено ") +
                 QString::fromStdString(StandardBytes(0x200, 2)) + QStringLiteral(" (мешает: \"Стоит\")"));
    // The No to the second question must leave the bytes of the installed patch in place, although
    // the first was answered with Yes.
    QCOMPARE(FirmwareBytes(0x200, 2), QByteArray::fromHex(QByteArray::fromStdString(StandardBytes(0x200, 2))));
}

void PatchAnalysisTest::conflictAskedOncePerPairBeforeWriting_data() {
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QByteArray>("at300");
    QTest::addColumn<QString>("status");
    const QString twoMarked = QStringLiteral(
        "Патч \"Игрек\" конфликтует с патчем \"Икс\": они изменяют одни и те же байты по-разному.\r\n"
        "Установить патч \"Игрек\"?");
    // A No skips just the patch named in the question. The other is still installed, so the byte
    // becomes AA and the line counts one installed and one skipped.
    QTest::newRow("two marked, No") << QStringList{QStringLiteral("Икс"), QStringLiteral("Игрек")} << false << twoMarked
                                    << QByteArray::fromHex("AA") << QStringLiteral("Установлено: 1, пропущено: 1.");
    // After a Yes both are written in turn, and the later one leaves its BB over the AA.
    QTest::newRow("two marked, Yes") << QStringList{QStringLiteral("Икс"), QStringLiteral("Игрек")} << true << twoMarked
                                     << QByteArray::fromHex("BB") << QStringLiteral("Установлено: 2.");
    // The conflict here is at 0x200 with a patch already installed. Neither patch that writes
    // 0x300 is ticked, so that byte keeps its standard value.
    QTest::newRow("marked against installed, No")
        << QStringList{QStringLiteral("Помеха")} << false
        << QStringLiteral("Патч \"Помеха\" конфликтует с установленным патчем \"Стоит\": они изменяют одни и те же "
                          "байты по-разному.\r\nУстановить патч \"Помеха\"?")
        << QByteArray::fromHex(QByteArray::fromStdString(StandardBytes(0x300, 1))) << QStringLiteral("Пропущено: 1.");
}

void PatchAnalysisTest::conflictAskedOncePerPairBeforeWriting() {
    QFETCH(QStringList, ticked);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QByteArray, at300);
    QFETCH(QString, status);
    for (const QString& title : ticked) {
        Tick(title);
    }
    m_prompts->Answers = {answer};
    QTest::mouseClick(Child<QPushButton>("Button2"), Qt::LeftButton);
    // value(0) gives an empty string when nothing was asked, so a missing question fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(m_prompts->Questions.value(0), question);
    // One question also holds for the row answered Yes: the second patch then finds AA instead of
    // the byte it expects, and this must not raise the undo-data question as well.
    QCOMPARE(m_prompts->Questions.size(), 1);
    QCOMPARE(FirmwareBytes(0x300, 1), at300);
    // A patch skipped is unmarked, so that a later Apply does not write it unseen; the line says so.
    for (const TPatchRec& patch : m_form->PatchRecs().PatchRecs) {
        QVERIFY2(!patch.Pending, qPrintable(Ui(patch.Id)));
    }
    QCOMPARE(Child<QLabel>("ApplyStatus")->text(), status);
}

void PatchAnalysisTest::conflictsListedAndClickable() {
    Select(QStringLiteral("Икс"));
    auto* line = Child<QLabel>("LabelConflicts");
    QVERIFY(line->isVisible());
    QVERIFY2(line->text().startsWith(QStringLiteral("Конфликтует с: <a href=")), qPrintable(line->text()));
    QVERIFY(line->text().contains(QStringLiteral(">Игрек</a>")));
    // Splitting at the quotation marks, section 1 is what stands between the first two, which is
    // the address of the first link.
    const QString href = line->text().section(QLatin1Char('"'), 1, 1);
    // Sending the signal directly tests what the window does with the link, without having to know
    // where in the label its text is drawn.
    emit line->linkActivated(href);
    QCOMPARE(Child<QTreeWidget>("Tree")->currentItem()->text(0), QStringLiteral("Игрек"));
    QCOMPARE(Child<QLabel>("Label4")->text(), QStringLiteral("Игрек"));
    // The conflict is listed from both sides: the page reached through the link names the patch
    // the test came from.
    QVERIFY(line->text().contains(QStringLiteral(">Икс</a>")));
    // This patch writes at 0x100, 0x110 and 0x120, which no other patch touches, so the line must
    // be hidden and not keep the text of the last patch.
    Select(QStringLiteral("Часть"));
    QVERIFY(!line->isVisible());
}

QTEST_MAIN(PatchAnalysisTest)
#include "patch_analysis_test.moc"
