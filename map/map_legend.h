#pragma once

// The map's legend, over the top left corner of the canvas: a title that folds it away,
// one check box for each type category the file holds (with its colour and name) that
// shows or hides those points, the choice of colouring by type or by height with the
// height scale (a colour bar between the lowest and the highest Y shown), the symbols
// of the links and marks, and the check box that marks the points that no link reaches.

#include "map/map_filter.h"

#include <QFrame>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace trovela {

class MapLegend : public QFrame {
    Q_OBJECT
  public:
    explicit MapLegend(QWidget* parent = nullptr);

    /// The type categories listed, ascending: the ones the file holds.
    void setCategories(const std::vector<int>& categories);
    const std::vector<int>& categories() const { return m_categories; }
    /// What the controls stand at; no signal.
    void setOptions(const MapShowOptions& options);
    const MapShowOptions& options() const { return m_options; }
    /// The scale shown while colouring by height; none when no point has a Y.
    void setHeightScale(std::optional<HeightScale> scale);
    void setLanguage(char code);

    bool isFolded() const { return m_folded; }
    /// Folds the legend to its title, or unfolds it; a legend made later (the next map
    /// window) starts as the last one was left.
    void setFolded(bool folded);

  signals:
    /// The user changed a control.
    void optionsChanged(const trovela::MapShowOptions& options);

  private:
    void applyTexts();
    void rebuildTypes();
    void fitSize();

    std::vector<int> m_categories;
    MapShowOptions m_options;
    std::optional<HeightScale> m_scale;
    char m_language = 'e';
    bool m_folded = false;

    QToolButton* m_title = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_types = nullptr; ///< the check boxes of the types
    std::vector<QCheckBox*> m_typeBoxes;
    QComboBox* m_colourBy = nullptr;
    QWidget* m_scaleRow = nullptr;
    QLabel* m_scaleLow = nullptr;
    QLabel* m_scaleHigh = nullptr;
    QCheckBox* m_marks = nullptr;
    QWidget* m_markRows = nullptr;
    /// Each symbol's label and its text in a language.
    std::vector<std::pair<QLabel*, std::function<QString(char)>>> m_symbolTexts;
};

} // namespace trovela
