#pragma once

#include "session/firmware_session.h"

namespace tessolan {

// One action's hold on the firmware. Done() lets the file go as the session's hold says (flushed
// and closed when it is held per action). Leaving without Done(), on a failure, drops a file held per
// action without its flush, so that the failure is what is told and the next action opens the file
// (and undoes what the failure left) again.
class FirmwareSession::ActionScope {
public:
    explicit ActionScope(FirmwareSession& session) noexcept : m_session(session) {}
    ~ActionScope() {
        if (!m_done && m_session.m_hold == FileHold::PerAction) m_session.m_file.reset();
    }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

    void Done() {
        m_done = true;
        if (m_session.m_hold == FileHold::PerAction) m_session.Release();
    }

private:
    FirmwareSession& m_session;
    bool m_done = false;
};

}  // namespace tessolan
