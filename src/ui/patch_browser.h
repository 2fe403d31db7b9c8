#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

#include "session/firmware_session.h"
#include "session/views.h"

namespace tessolan {

struct Catalogue;
struct TPatchRec;
class LinesArea;
class TabcMouseLabel;

// "0x" and the offset in upper-case hexadecimal without leading zeros.
QString OffsetText(int32_t offset);

// The patch page (TabSheet2): one patch's title, version, state, first author and byte changes,
// and its description in the window's description box.
class PatchBrowser : public QWidget {
    Q_OBJECT
public:
    explicit PatchBrowser(const FirmwareSession& session, QWidget* parent = nullptr);

    // The description box lives in the window's strip below the pages.
    void SetDescriptionBox(QPlainTextEdit* memo) { m_Memo1 = memo; }
    TabcMouseLabel* label11() const { return m_label11; }

    // The other patches each patch conflicts with (ConflictPartners), for the conflicts line.
    void SetConflictPartners(std::vector<std::vector<int32_t>> partners) { m_partners = std::move(partners); }

    // The state label's text and colour for patch p; a partial patch says how many of its changes
    // are present.
    void ShowStateLabel(int32_t p);
    // The changes list for patch p: the first data block's changes, then each resource pack's, each
    // row coloured by what the firmware holds there.
    void FillChangesList(int32_t p);
    void ClearChangesList();
    // The line naming the patches p conflicts with, each a link; hidden when there are none.
    void ShowConflicts(int32_t p);
    // The description box, the value labels, the state label and the changes list for patch p.
    void ShowPatch(int32_t p, const QString& title, const QString& version);
    void EmptyValueLabels();

    // Room for the conflicts line at its tallest even while it is hidden, so that the window's
    // least height holds it on any page.
    QSize minimumSizeHint() const override;

signals:
    // A patch of the conflicts line was clicked.
    void ConflictChosen(int32_t p);

private:
    const TPatchRec& Patch(int32_t p) const;

    const FirmwareSession& m_session;
    const Catalogue& m_catalogue;  // the session's
    QIcon m_packIcon;
    QPlainTextEdit* m_Memo1 = nullptr;
    QLabel* m_Label4;
    QLabel* m_Label6;
    TabcMouseLabel* m_label11;
    QLabel* m_Label7;
    QTreeWidget* m_List;
    QLabel* m_conflicts;
    LinesArea* m_conflictsArea;
    std::vector<std::vector<int32_t>> m_partners;
};

}  // namespace tessolan
