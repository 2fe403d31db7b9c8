#include "catalogue_loader.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>
#include <utility>

namespace tessolan {

namespace {

// How often the bar follows the build: often enough to look alive, rarely enough to cost nothing.
constexpr int kProgressMs = 50;

}  // namespace

struct CatalogueLoader::Job {
    BuiltCatalogue Result;
    std::atomic<std::size_t> Read{0};
    std::atomic<std::size_t> Listed{0};
    Done OnDone;
    std::jthread Thread;  // last: joined before the rest goes
};

CatalogueLoader::CatalogueLoader(QWidget* window) : QObject(window), m_window(window) {
    m_strip = new QFrame(window);
    m_strip->setObjectName(QStringLiteral("LoadStatus"));
    m_strip->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(m_strip);
    layout->setContentsMargins(4, 2, 4, 2);
    m_bar = new QProgressBar(m_strip);
    m_bar->setObjectName(QStringLiteral("LoadProgress"));
    m_bar->setTextVisible(true);
    layout->addWidget(m_bar);
    m_strip->hide();
    m_timer = new QTimer(this);
    m_timer->setInterval(kProgressMs);
    connect(m_timer, &QTimer::timeout, this, [this] { ShowProgress(); });
}

void CatalogueLoader::AttachStrip() {
    // Over the window's bottom edge rather than in its layout: showing it must move nothing.
    m_window->installEventFilter(this);
    PlaceStrip();
}

bool CatalogueLoader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) PlaceStrip();
    return QObject::eventFilter(watched, event);
}

void CatalogueLoader::PlaceStrip() {
    const int height = m_strip->sizeHint().height();
    m_strip->setGeometry(0, m_window->height() - height, m_window->width(), height);
    m_strip->raise();
}

CatalogueLoader::~CatalogueLoader() {
    Cancel();
}

void CatalogueLoader::Start(FirmwareSession& session, Done done) {
    Cancel();
    auto job = std::make_shared<Job>();
    job->OnDone = std::move(done);
    // The thread sees the job through a weak pointer: only this side ever releases it, and only
    // after the thread has ended.
    const std::weak_ptr<Job> weak = job;
    Job& work = *job;
    work.Thread = std::jthread([this, weak, &work, &session](const std::stop_token& stop) {
        BuildControl control;
        control.Stop = stop;
        control.Progress = [&work](std::size_t read, std::size_t listed) {
            work.Read.store(read, std::memory_order_relaxed);
            work.Listed.store(listed, std::memory_order_relaxed);
        };
        try {
            work.Result = session.Build(&control);
        } catch (const BuildCancelled&) {
            return;
        }
        if (stop.stop_requested()) return;
        QMetaObject::invokeMethod(
            this,
            [this, weak] {
                if (const std::shared_ptr<Job> finished = weak.lock()) Deliver(finished);
            },
            Qt::QueuedConnection);
    });
    m_job = std::move(job);
    m_window->setCursor(Qt::BusyCursor);
    m_bar->setRange(0, 0);  // nothing listed yet
    m_bar->setFormat(QString());
    PlaceStrip();
    m_strip->show();
    m_timer->start();
}

void CatalogueLoader::Cancel() {
    if (!m_job) {
        return;
    }
    const std::shared_ptr<Job> job = std::exchange(m_job, nullptr);
    job->Thread.request_stop();
    job->Thread.join();
    EndProgress();
}

void CatalogueLoader::Deliver(const std::shared_ptr<Job>& job) {
    if (job != m_job) {
        return;  // a build cancelled after it had finished
    }
    job->Thread.join();  // it ends right after handing over
    m_job.reset();
    EndProgress();
    job->OnDone(std::move(job->Result));
}

void CatalogueLoader::ShowProgress() {
    if (!m_job) {
        return;
    }
    const auto listed = static_cast<int>(
        std::min<std::size_t>(m_job->Listed.load(std::memory_order_relaxed), INT32_MAX));
    const auto read = static_cast<int>(std::min<std::size_t>(m_job->Read.load(std::memory_order_relaxed), INT32_MAX));
    if (listed == 0) {
        return;
    }
    m_bar->setRange(0, listed);
    m_bar->setValue(read);
    m_bar->setFormat(QStringLiteral("Прочитано файлов патчей: %v из %m"));
}

void CatalogueLoader::EndProgress() {
    m_timer->stop();
    m_strip->hide();
    m_window->unsetCursor();
}

}  // namespace tessolan
