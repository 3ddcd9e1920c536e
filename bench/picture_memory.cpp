// Peak memory of decoding a 16384 x 16384 PNG for the map, with its levels of detail,
// above what the process holds before it, beside the picture's decoded size (4 bytes a
// pixel, 1 GiB). The picture is made at run time, by a child process so that its making
// leaves nothing in this one's high-water mark, and removed after. Prints one JSON
// object for bench/report.py.
//   trovela_picture_memory --data=<folder>

#include "bench/bench_support.h"
#include "bench/city_picture.h"
#include "map/map_picture.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int side = 16384;

/// Streets and blocks, written with fast compression: the decoder does all the work of
/// a real picture of this size, the file stays a few megabytes.
bool makePicture(const std::filesystem::path& path) {
    const QImage image = trovela::bench::cityPicture(side);
    if (image.isNull()) {
        return false;
    }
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
    bench::resetPeak();
    const std::int64_t baseline = bench::statusBytes("VmRSS:");
    auto picture = MapPicture::decode(path);
    const std::int64_t peak = bench::statusBytes("VmHWM:") - baseline;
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
