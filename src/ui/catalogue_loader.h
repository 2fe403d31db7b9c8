#pragma once

#include <QObject>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/firmware_session.h"

class QFrame;
class QProgressBar;
class QTimer;
class QWidget;

namespace tessolan {

// Builds a catalogue on a thread of its own, so that the window goes on painting meanwhile, and
// shows how far the build got: a progress bar with the count of patch files read in a status strip
// over the bottom of the window, gone when the build ends, and a busy cursor over the window. The
// result comes back on the user-interface thread, with the conflicts among its patches, which are
// found on the build's thread too.
class CatalogueLoader : public QObject {
    Q_OBJECT
public:
    // The catalogue as the build left it, the conflicts among its patches (none after a failure),
    // and the build's failure (null when it succeeded).
    using Done = std::function<void(BuiltCatalogue built)>;

    // window: gets the busy cursor and, once AttachStrip is called, the status strip.
    explicit CatalogueLoader(QWidget* window);
    // Lays the status strip over the window's bottom edge, following its size (a build may already
    // run): it shows and goes without moving any control.
    void AttachStrip();
    ~CatalogueLoader() override;  // cancels a running build and waits for its thread

    // Starts the session's build (FirmwareSession::Build), which the session must outlive; done
    // runs on the user-interface thread when the build ends, unless it was cancelled. A build
    // still running is cancelled first. Nothing else may use the session until done runs.
    void Start(FirmwareSession& session, Done done);
    // Stops a running build and waits for its thread; nothing of that build is delivered.
    void Cancel();
    bool Running() const noexcept { return m_job != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;
    void PlaceStrip();
    void Deliver(const std::shared_ptr<Job>& job);
    void ShowProgress();
    void EndProgress();

    QWidget* m_window;
    QFrame* m_strip = nullptr;
    QProgressBar* m_bar = nullptr;
    QTimer* m_timer = nullptr;
    std::shared_ptr<Job> m_job;
};

}  // namespace tessolan
