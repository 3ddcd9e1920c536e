#pragma once

// The dialog of Edit > Move point…: the point's new X, Y and Z, and whether its links
// keep their distances, in the interface's language. The boxes start with the stored
// coordinates, each as the shortest text that gives back the stored float32. It only
// collects the values; the main window makes the move.

#include "waypoint/waypoint_file.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace trovela {

class MovePointDialog : public QDialog {
    Q_OBJECT
  public:
    /// The dialog for point, whose record holds its stored coordinates, with its texts
    /// in languageCode.
    MovePointDialog(std::int32_t point, const PointRecord& record, char languageCode,
                    QWidget* parent = nullptr);

  signals:
    /// OK with at least one coordinate edited: the new coordinates (an untouched box
    /// gives the stored value exactly) and whether the distances are kept. The dialog
    /// then closes. OK with nothing edited closes it without a signal.
    void chosen(double x, double y, double z, bool keepDistances);

  private:
    void ok();

    std::array<QLineEdit*, 3> m_boxes{};
    std::array<float, 3> m_stored{};
    QCheckBox* m_keepDistances = nullptr;
};

} // namespace trovela
