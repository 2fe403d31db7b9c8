#pragma once

#include <QString>

#include "session/firmware_session.h"
#include "session/views.h"

namespace tessolan {

// The status line after a writing action: what it did, counted ("Установлено: 3, удалено: 1,
// пропущено: 1"), and in Details each patch it did not write, with why.
struct ActionStatus {
    QString Line;
    QString Details;
};

ActionStatus StatusOf(const ActionResult& result, const Catalogue& catalogue);

// The box told for a patch whose write failed: the failure on its second line.
QString FailedWriteText(const PatchApplyResult& patch, const Catalogue& catalogue);

}  // namespace tessolan
