// The filter above the tree: what the tree and the group list show while it is set, and that marks
// and Apply reach every patch, shown or not.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ui/main_window.h"
#include "ui/report_list.h"
#include "ui/tree_filter.h"
#include "ui_test_support.h"

using namespace tessolan;
using namespace tessolan::uitest;

namespace {

struct FixturePatch {
    const char* title;
    const char* group;
    int offset;
    const char* description;
};

// Offsets 0x200 and 0x201: two patches writing the same byte differently (a conflict).
const FixturePatch kPatches[] = {
    {"Большие часы", "Экран", 0x100, ""},       {"Секунды на часах", "Экран", 0x101, ""},
    {"Тёмная тема", "Экран", 0x102, ""},        {"Громкий звонок", "Звук", 0x103, "Звонок ГРОМЧЕ"},
    {"Быстрая загрузка", "Система", 0x200, ""}, {"Медленная загрузка", "Система", 0x200, ""},
};

}  // namespace

class FilterTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fieldAndKeys();
    void endingTheSearchGivesTheTreeBack_data();
    void endingTheSearchGivesTheTreeBack();
    void textFiltersTreeAndList_data();
    void textFiltersTreeAndList();
    void stateFilter_data();
    void stateFilter();
    void marksStayAndApplyWritesHiddenOnes();

private:
    QTreeWidget* Tree() { return m_form->findChild<QTreeWidget*>(QStringLiteral("Tree")); }
    QTreeWidgetItem* Root() { return Tree()->topLevelItem(0); }
    QTreeWidgetItem* Node(const char* text) { return FindNode(Root(), QString::fromUtf8(text)); }
    ReportList* List() { return m_form->findChild<ReportList*>(QStringLiteral("Patches")); }
    QLineEdit* Field() { return m_form->Filter()->Field(); }
    void SetText(const char* text) {
        Field()->setText(QString::fromUtf8(text));
        QTRY_VERIFY(!m_form->Filter()->Waiting());
    }
    QStringList ShownTitles() { return RowTitles(List()); }
    void Tick(const char* title) {
        QTreeWidgetItem* row = FindRow(List(), QString::fromUtf8(title));
        QVERIFY2(row != nullptr, title);
        ClickCheckBox(List(), row);
    }

    std::unique_ptr<AppFolder> m_app;
    std::unique_ptr<RecordingPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;
};

void FilterTest::init() {
    m_app = std::make_unique<AppFolder>();
    m_app->WriteStandardFirmware(kFirmware);
    int i = 0;
    for (const FixturePatch& patch : kPatches) {
        m_app->WriteCp1251(
            QStringLiteral("Patches/p%1.smp").arg(i),
            SimplePatch(QString::fromUtf8(patch.title), QStringLiteral("id%1").arg(i), QString::fromUtf8(patch.group),
                        patch.offset, QString::fromUtf8(patch.description)));
        ++i;
    }
    // Installed: "Тёмная тема" (its byte already AA in the firmware).
    QByteArray bytes = m_app->ReadBytes(kFirmware);
    bytes[0x102] = '\xAA';
    m_app->WriteBytes(kFirmware, bytes);
    m_app->WriteIniWithLastBin(kFirmware);
    m_prompts = std::make_unique<RecordingPrompts>();
    m_form = std::make_unique<TForm1>(m_app->Dir(), *m_prompts);
    m_form->resize(900, 600);
    QVERIFY(ShowAndWait(*m_form, Until::Active));
    QVERIFY(m_prompts->Errors.isEmpty());
}

void FilterTest::cleanup() {
    m_form.reset();
    m_prompts.reset();
    m_app.reset();
}

void FilterTest::fieldAndKeys() {
    QCOMPARE(Field()->placeholderText(), QStringLiteral("Поиск патча"));
    QTest::keyClick(m_form.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Field()->hasFocus());
    // Nothing happens while the user is still typing; the tree follows after the pause.
    for (const QChar letter : QStringLiteral("часы")) {
        Field()->insert(QString(letter));  // typed letter by letter
    }
    QCOMPARE(Root()->text(0), QStringLiteral("TEST-FW-1"));
    QVERIFY(Field()->isClearButtonEnabled());  // the clear button comes with the first text
    QTRY_COMPARE(Root()->text(0), QStringLiteral("TEST-FW-1 (1 из 6)"));
    QTest::keyClick(Field(), Qt::Key_Escape);
    QCOMPARE(Field()->text(), QString());
    QCOMPARE(Root()->text(0), QStringLiteral("TEST-FW-1"));
    QCOMPARE(ShownTitles().size(), 6);
}

// Esc gives back the tree as it was: the groups the search opened close again, and the selection
// comes back, unless the user chose a node while searching.
void FilterTest::endingTheSearchGivesTheTreeBack_data() {
    QTest::addColumn<bool>("choose");
    QTest::newRow("nothing chosen while searching") << false;
    QTest::newRow("a patch chosen while searching") << true;
}

void FilterTest::endingTheSearchGivesTheTreeBack() {
    QFETCH(bool, choose);
    for (const char* group : {"Экран", "Звук", "Система"}) Node(group)->setExpanded(false);
    Node("Звук")->setExpanded(true);
    Tree()->setCurrentItem(Node("Звук"));
    SetText("загрузка");
    QVERIFY(Node("Система")->isExpanded());
    if (choose) Tree()->setCurrentItem(Node("Быстрая загрузка"));
    QTest::keyClick(Field(), Qt::Key_Escape);
    QCOMPARE(Node("Экран")->isExpanded(), false);
    QCOMPARE(Node("Звук")->isExpanded(), true);
    // The chosen patch's group is open so that it can be seen.
    QCOMPARE(Node("Система")->isExpanded(), choose);
    QCOMPARE(Tree()->currentItem(), choose ? Node("Быстрая загрузка") : Node("Звук"));
}

void FilterTest::textFiltersTreeAndList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("groups");
    QTest::newRow("upper case finds lower") << QStringLiteral("ЧАСЫ") << QStringList{QStringLiteral("Большие часы")}
                                            << QStringList{QStringLiteral("Экран")};
    QTest::newRow("ё finds Ё and ё") << QStringLiteral("тёмн") << QStringList{QStringLiteral("Тёмная тема")}
                                     << QStringList{QStringLiteral("Экран")};
    QTest::newRow("group") << QStringLiteral("систем")
                           << QStringList{QStringLiteral("Быстрая загрузка"), QStringLiteral("Медленная загрузка")}
                           << QStringList{QStringLiteral("Система")};
    QTest::newRow("description") << QStringLiteral("громче") << QStringList{QStringLiteral("Громкий звонок")}
                                 << QStringList{QStringLiteral("Звук")};
    QTest::newRow("nothing") << QStringLiteral("нет такого") << QStringList{} << QStringList{};
}

void FilterTest::textFiltersTreeAndList() {
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, groups);
    Field()->setText(text);
    QTRY_VERIFY(!m_form->Filter()->Waiting());
    QCOMPARE(Root()->text(0), QStringLiteral("TEST-FW-1 (%1 из 6)").arg(shown.size()));
    QCOMPARE(Tree()->currentItem(), Root());
    QStringList titles = ShownTitles();
    titles.sort();
    shown.sort();
    QCOMPARE(titles, shown);
    for (const char* group : {"Экран", "Звук", "Система"}) {
        QTreeWidgetItem* node = Node(group);
        const bool visible = groups.contains(QString::fromUtf8(group));
        QCOMPARE(node->isHidden(), !visible);
        if (visible) {
            QVERIFY(node->isExpanded());  // the parents of a match are open
        }
    }
    // A group selected while filtered lists only its matches.
    if (!groups.isEmpty()) {
        Tree()->setCurrentItem(FindNode(Root(), groups.front()));
        QCOMPARE(ShownTitles().size(), shown.size());
    }
}

void FilterTest::stateFilter_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("installed") << int(StateFilter::Installed) << QStringList{QStringLiteral("Тёмная тема")};
    QTest::newRow("with conflicts") << int(StateFilter::WithConflicts)
                                    << QStringList{QStringLiteral("Быстрая загрузка"),
                                                   QStringLiteral("Медленная загрузка")};
    QTest::newRow("marked") << int(StateFilter::Marked) << QStringList{QStringLiteral("Громкий звонок")};
    QTest::newRow("not installed and text")
        << int(StateFilter::NotInstalled)
        << QStringList{QStringLiteral("Большие часы"), QStringLiteral("Секунды на часах")};
}

void FilterTest::stateFilter() {
    QFETCH(int, state);
    QFETCH(QStringList, shown);
    Tick("Громкий звонок");
    QComboBox* box = m_form->Filter()->StateBox();
    box->setCurrentIndex(box->findData(state));
    if (state == int(StateFilter::NotInstalled)) {
        SetText("ЧАС");  // both clocks and "Громкий звонок" (not installed, but not a clock)
    }
    QStringList titles = ShownTitles();
    titles.sort();
    shown.sort();
    QCOMPARE(titles, shown);
}

void FilterTest::marksStayAndApplyWritesHiddenOnes() {
    auto* apply = m_form->findChild<QPushButton*>(QStringLiteral("Button2"));
    Tick("Большие часы");
    SetText("звонок");
    QCOMPARE(ShownTitles(), QStringList{QStringLiteral("Громкий звонок")});
    Tick("Громкий звонок");
    QVERIFY(apply->isEnabled());
    // The hidden mark is still there when the filter changes.
    SetText("час");
    QCOMPARE(List()->topLevelItem(0)->checkState(0), Qt::Checked);

    // Apply with a mark hidden: the user is told how many, and both are written.
    SetText("звонок");
    m_prompts->Answers = {true};
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(m_prompts->Questions, QStringList{QStringLiteral("Отмеченных патчей, скрытых фильтром: 1.\r\n"
                                                              "Применить все отмеченные патчи, и скрытые тоже?")});
    const QByteArray bytes = m_app->ReadBytes(kFirmware);
    QCOMPARE(bytes.at(0x100), '\xAA');
    QCOMPARE(bytes.at(0x103), '\xAA');
    QCOMPARE(List()->topLevelItem(0)->text(2), QStringLiteral("Да"));

    // Answered No: nothing is written and the marks stay.
    Tick("Громкий звонок");  // marked for removal
    SetText("часы");
    Tick("Большие часы");
    SetText("звонок");
    m_prompts->Answers = {false};
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(m_app->ReadBytes(kFirmware), bytes);
    QVERIFY(m_form->PatchRecs().PatchRecs[0].Pending);
}

QTEST_MAIN(FilterTest)
#include "filter_test.moc"
