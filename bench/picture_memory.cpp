// Peak memory of decoding a 16384 x 16384 PNG for the map, with its levels of detail,
// above what the process holds before it, beside the picture's decoded size (4 bytes a
// pixel, 1 GiB). The picture is made at run time, by a child process so that its making
// leaves nothing in this one's high-water mark, and removed after. Prints one JSON
// object for bench/report.py.
//   trovela_picture_memory --data=<folder>

#include "bench/bench_support.h"
#include "map/map_picture.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int side = 16384;

/// A "Vm...:  N kB" line of /proc/self/status, in bytes.
std::int64_t statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key)) {
            return std::stoll(line.substr(std::string(key).size())) * 1024;
        }
    }
    trovela::bench::fail(std::string("no ") + key + " in /proc/self/status");
}

void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    if (!clear.flush()) {
        trovela::bench::fail("cannot reset the peak through /proc/self/clear_refs");
    }
}

/// Streets and blocks, written with fast compression: the decoder does all the work of
/// a real picture of this size, the file stays a few megabytes.
bool makePicture(const std::filesystem::path& path) {
    QImage image(side, side, QImage::Format_RGB32);
    if (image.isNull()) {
        return false;
    }
    image.fill(QColor(205, 200, 190));
    QPainter painter(&image);
    for (int k = 0; k < side; k += 512) {
        painter.fillRect(k, 0, 24, side, QColor(90, 90, 95));
        painter.fillRect(0, k, side, 24, QColor(90, 90, 95));
        painter.fillRect(k + 100, k + 60, 200, 300, QColor(120, 160, 110));
    }
    painter.end();
    QImageWriter writer(QString::fromStdString(path.string()), "png");
    writer.setQuality(80); // zlib's fastest level
    return writer.write(image);
}

} // namespace

int main(int argc, char** argv) {
    using namespace trovela;
    const auto data = bench::dataFolderArgument(argc, argv);
    const auto path = data / "picture-16384.png";
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(makePicture(path) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        bench::fail("cannot make " + path.string());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    resetPeak();
    const std::int64_t baseline = statusBytes("VmRSS:");
    auto picture = MapPicture::decode(path);
    const std::int64_t peak = statusBytes("VmHWM:") - baseline;
    std::filesystem::remove(path);
    if (!picture || (*picture)->size() != QSize(side, side)) {
        bench::fail("the picture was not decoded");
    }
    const std::int64_t decoded = std::int64_t(side) * side * 4;
    std::printf("{\"picture_memory\": {\"operation\": \"decode a 16384 x 16384 PNG and its levels "
                "of detail: peak memory above the process's baseline\", "
                "\"peak_above_baseline\": %lld, \"file_size\": %lld, \"size_of\": \"decoded "
                "picture\", \"levels\": %lld, \"target\": 2}}\n",
                static_cast<long long>(peak), static_cast<long long>(decoded),
                static_cast<long long>((*picture)->bytes()));
    return 0;
}
