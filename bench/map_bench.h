#pragma once

// The window with its map open, as a modder works: a step of the browser and Add, each
// judged by the same with the map closed, and a frame of a pan and of a zoom, judged
// by a frame of a 60 Hz screen. Named after the platform Qt runs on.

#include <filesystem>
#include <memory>
#include <string>

class QScrollBar;

namespace trovela {
class MainWindow;
}

namespace trovela::bench {

/// Registers the benchmarks; they run while it lives. window has the largest file open
/// and bar is its scroll bar; Add runs in a second window on a copy of addFile.
class MapOpenBenchmarks {
  public:
    MapOpenBenchmarks(MainWindow& window, QScrollBar& bar, const std::string& platform,
                      const std::filesystem::path& addFile);
    ~MapOpenBenchmarks();
    MapOpenBenchmarks(const MapOpenBenchmarks&) = delete;
    MapOpenBenchmarks& operator=(const MapOpenBenchmarks&) = delete;

  private:
    std::unique_ptr<MainWindow> m_addWindow;
};

} // namespace trovela::bench
