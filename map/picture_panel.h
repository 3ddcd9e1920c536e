#pragma once

// The map window's controls of the picture under the map: "Background picture…" opens
// one, "Place…" places it by pairs, a slider sets its opacity and a check box hides it.
// It reads FILE.trovela-map when the map opens a check.bin and writes it when the user
// places a picture or changes a placed picture's opacity; it never writes the check.bin.
// What goes wrong (a missing picture, a malformed document) it says once, through
// statusChanged, and the map goes on without the picture.

#include "map/map_document.h"
#include "map/map_picture.h"
#include "map/place_picture_dialog.h"

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace trovela {

class MapCanvas;

class PicturePanel : public QWidget {
    Q_OBJECT
  public:
    PicturePanel(MapCanvas& canvas, QWidget* parent = nullptr);

    /// The map now shows checkBin (empty for none): the picture its document names.
    void openFor(const std::filesystem::path& checkBin);
    /// The network was read again: a picture not yet placed spans it anew.
    void networkChanged();
    void setLanguage(char code);

    /// Shows the picture at path, unplaced, as "Background picture…" does once chosen.
    void openPicture(const std::filesystem::path& path);
    /// Places the picture by pairs and keeps the placement beside the check.bin.
    void place(std::vector<PlacementPair> pairs, bool rotation);
    /// Opens the placing dialog (null while no picture is shown).
    PlacePictureDialog* openPlacing();

    /// What "Background picture…" asks for a file with; tests answer it themselves.
    using Chooser = std::function<std::optional<std::filesystem::path>(QWidget*, char)>;
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    bool isLoading() const { return m_loader.isBusy(); }
    /// The document as it stands (written or not yet).
    const MapDocument& document() const { return m_document; }
    /// The status line's text as it stands.
    QString status() const;

  signals:
    void statusChanged(const QString& text);

  private:
    struct Status {
        int text = -1; ///< a PictureText, or -1 for none
        QString first, second;
    };
    void say(Status status);
    void load(const std::filesystem::path& picture);
    void loaded(std::shared_ptr<const MapPicture> picture);
    void failed(PictureFailure failure);
    /// Where the picture lies: fitted to the document's pairs, or spanning the network.
    PicturePlacement placement() const;
    void showBackground();
    void keep();
    void applyTexts();

    MapCanvas& m_canvas;
    PictureLoader m_loader;
    Chooser m_chooser;
    char m_code = 'e';
    std::filesystem::path m_checkBin;
    std::filesystem::path m_picturePath; ///< of the picture shown or being read
    MapDocument m_document;
    bool m_kept = false; ///< the document beside the check.bin names this picture
    std::shared_ptr<const MapPicture> m_picture;
    Status m_status;
    QPushButton* m_open = nullptr;
    QPushButton* m_place = nullptr;
    QLabel* m_opacityLabel = nullptr;
    QSlider* m_opacity = nullptr;
    QCheckBox* m_hide = nullptr;
    QProgressBar* m_progress = nullptr;
    QPointer<PlacePictureDialog> m_dialog;
};

} // namespace trovela
