#pragma once

// The dialog that places the picture under the map: a table of pairs (a pixel of the
// picture and a place in the world), each made on the map with the placing tool, from a
// named position, or typed; the fit's residual, or why the pairs place nothing, under
// it. It stays open beside the map so that the map can be clicked; Place hands the
// pairs on, and closing it gives the map back its browsing tool.

#include "map/picture_fit.h"
#include "map/place_picture_tool.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace trovela {

class MapCanvas;

class PlacePictureDialog : public QDialog {
    Q_OBJECT
  public:
    /// place gets the pairs and whether the fit turns the picture, once Place is pressed.
    PlacePictureDialog(MapCanvas& canvas, char code,
                       std::function<void(std::vector<PlacementPair>, bool)> place,
                       QWidget* parent = nullptr);
    ~PlacePictureDialog() override;

    /// Starts with these pairs (the placement on show).
    void setPairs(const std::vector<PlacementPair>& pairs, bool rotation);
    /// The complete pairs of the table: rows with all four numbers.
    std::vector<PlacementPair> pairs() const;
    /// The fit of the table's pairs as it stands.
    Result<PlacementFit, FitRefusal> fit() const;

  protected:
    void done(int result) override;

  private:
    void addRow(const PairInMaking& pair);
    void pick();
    void pixelPicked(QPointF pixel);
    void placePicked(QPointF place);
    void namedPositionChosen(int index);
    /// Shows the fit's residual or its refusal and marks the pairs on the map.
    void refresh();
    /// The row that a picked place or named position completes: the current row, else
    /// the last one, else a new one.
    int rowForPlace();
    PlacePictureTool* tool() const;
    void restoreBrowsing();
    std::vector<PairInMaking> rows() const;

    /// Null once the map is gone (the window closing with the dialog open).
    QPointer<MapCanvas> m_canvas;
    char m_code;
    std::function<void(std::vector<PlacementPair>, bool)> m_place;
    QTableWidget* m_table = nullptr;
    QPushButton* m_pick = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QComboBox* m_named = nullptr;
    QCheckBox* m_rotation = nullptr;
    QLabel* m_help = nullptr;
    QLabel* m_residual = nullptr;
    QLabel* m_prompt = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_filling = false; ///< the table is being filled by the dialog itself
};

/// The refusal's text in the language of code.
QString refusalText(FitRefusal refusal, char code);

} // namespace trovela
