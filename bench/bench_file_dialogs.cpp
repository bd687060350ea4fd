// A file dialog opened on a folder of many files, as every file command of the program opens one:
// how long the window thread is held while the dialog lists the folder. The dialog lists on a
// thread of its own, but the entries it finds are taken in on the window thread; the time of one
// listing is the benchmark's, and two counters say what the user feels: longest_busy_ms, the most
// window-thread CPU time between two turns of its event loop, and longest_gap_ms, the longest wait
// between two turns by the clock (which a loaded machine stretches). The aim is a few tens of
// milliseconds busy for 20,000 files; the window must never be held for more than a few hundred.
// Run it offscreen: QT_QPA_PLATFORM=offscreen ./build/bench/bench_file_dialogs
#include "bench/private_window_home.h"
#include "widgets/FileDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

QTemporaryDir *folders = nullptr;

// A folder of count empty files of the kinds a project folder holds.
QString folderOf(int count) {
    const QString path = folders->filePath(QStringLiteral("files-%1").arg(count));
    if (QFile::exists(path))
        return path;
    if (!QDir().mkpath(path))
        return QString();
    const char *const suffixes[] = {"tvlp", "dxf", "pdf", "png", "txt"};
    for (int i = 0; i < count; ++i) {
        QFile file(path + QStringLiteral("/slope-%1.%2").arg(i, 5, 10, QLatin1Char('0')).arg(suffixes[i % 5]));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
    }
    return path;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Measures the turns of the window thread's event loop while it runs.
class Heartbeat {
public:
    Heartbeat() {
        clock_.start();
        lastCpu_ = threadCpuMs();
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
        timer_.start(2);
    }
    void beat() {
        const double cpu = threadCpuMs();
        const qint64 wall = clock_.elapsed();
        busy = std::max(busy, cpu - lastCpu_);
        gap = std::max(gap, double(wall - lastWall_));
        lastCpu_ = cpu;
        lastWall_ = wall;
    }
    double busy = 0;
    double gap = 0;

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double lastCpu_ = 0;
    qint64 lastWall_ = 0;
};

// Opens the project dialog on the folder and closes it once the folder is listed and sorted.
void listOnce(const QString &folder, Heartbeat &heartbeat, bool *listed) {
    QTimer::singleShot(0, [folder, listed] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *model = dialog ? dialog->findChild<QFileSystemModel *>() : nullptr;
        if (!model)
            return;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                         [dialog, folder, listed](const QString &path) {
                             if (path != folder)
                                 return;
                             // The sort that follows the last entries is the listing's too.
                             QTimer::singleShot(0, dialog, [dialog, listed] {
                                 *listed = true;
                                 dialog->reject();
                             });
                         });
    });
    heartbeat.beat();
    tarvelo::openFileName(nullptr, QStringLiteral("Open Project"), folder,
                          QStringLiteral("Tarvelo project (*.tvlp);;All Files (*)"));
}

void BM_ListFolderInFileDialog(benchmark::State &state) {
    const QString folder = folderOf(static_cast<int>(state.range(0)));
    if (folder.isEmpty()) {
        state.SkipWithError("could not make the folder");
        return;
    }
    double busy = 0;
    double gap = 0;
    for (auto _ : state) {
        Heartbeat heartbeat;
        bool listed = false;
        listOnce(folder, heartbeat, &listed);
        if (!listed) {
            state.SkipWithError("the dialog did not list the folder");
            return;
        }
        busy = std::max(busy, heartbeat.busy);
        gap = std::max(gap, heartbeat.gap);
    }
    state.counters["longest_busy_ms"] = busy;
    state.counters["longest_gap_ms"] = gap;
}
BENCHMARK(BM_ListFolderInFileDialog)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    const bench_window::PrivateHome home;
    QApplication app(argc, argv);
    QTemporaryDir made;
    folders = &made;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    folders = nullptr;
    return 0;
}
