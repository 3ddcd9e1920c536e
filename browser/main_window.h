#pragma once

// Form1, the main window: built from the layout table, it shows what the Editor
// returns and forwards the user's actions to it.

#include "browser/editor.h"
#include "waypoint/waypoint_file.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollBar;

namespace trovela {

class AboutWindow;
class DigitOnlyFilter;
class FlatTextBox;
class GraphicButton;
class MapWindow;
class MessageBoxFeedback;
class Vvod;

/// Title of the open dialog for check.bin files in the given language.
QString checkBinDialogTitle(char languageCode);

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    /// programFolder is where the program keeps "lang.ini".
    explicit MainWindow(std::filesystem::path programFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Chooses the check.bin to open: the last chosen file is offered first; nothing
    /// when the user cancels. The default shows the open dialog.
    using CheckBinChooser =
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path& last)>;
    void setCheckBinChooser(CheckBinChooser chooser) { m_chooseCheckBin = std::move(chooser); }
    /// Chooses the location file to open, in the same way; the default shows
    /// CommonDialog2, which keeps its own last chosen file.
    using LocationFileChooser = CheckBinChooser;
    void setLocationFileChooser(LocationFileChooser chooser) {
        m_chooseLocationFile = std::move(chooser);
    }

    /// The window's LANG routine: puts every language-dependent caption, tooltip and
    /// list item into the current languageCode.
    void applyLanguage();

    /// Moves the browser to position (index + 1). The point is shown when the position
    /// changes, or when forceShow is set and it stays. Every mover goes through here.
    void moveBrowserTo(int position, bool forceShow = false);

    /// Where the actions' message boxes and beeps go; nothing restores the window's own
    /// message boxes. Tests put a recorder here.
    void setFeedback(Feedback* feedback);

    /// The number-input dialog while it is open, else nothing.
    Vvod* numberInput() const;

    const Editor& editor() const { return m_editor; }
    /// The window's own message boxes and beeps.
    MessageBoxFeedback& feedback() { return *m_messageBoxes; }

    /// A control of this window by its name ("Text2(0)", "Command5(3)", "open1").
    /// Nothing when there is no such control or it is not a T.
    template <typename T> T* control(const QString& name) const {
        return qobject_cast<T*>(m_controls.value(name));
    }

  private slots:
    void onOpen();
    void onBrowserPositionChanged(int position);
    void onGoTo();
    void onFollowLink(int row);
    void onSaveY();
    void onSaveZ();
    void onSaveNp();
    void onSaveNen();
    void onEditLinkTarget(int row);
    void onSaveLinkRow(int row);
    void onFindNp();
    void onTypeChosen();
    void onFindType();
    void onAdd();
    void onTypeOptionClicked();
    void onOpenLocationFile();
    void onLocationPicked();
    void onFindNearby();
    void onLanguageChosen(char code);
    void onAbout();
    void onMap();
    /// The map, when open, follows the boxes of Add and the proximity search.
    void probeChanged();
    void onNumberInputAccepted(const QString& text);
    /// Closes the number-input dialog and gives the input back to the window.
    void endLinkEdit();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    /// After every action that wrote the document or opened another: the map reads it again.
    void documentWritten();
    /// The map, when open, shows the named positions of the open location file.
    void locationsChanged();

    struct GridRow {
        GraphicButton* target = nullptr; ///< Command5(r)
        GraphicButton* edit = nullptr;   ///< Command11(r)
        FlatTextBox* distance = nullptr; ///< Text8(r)
        GraphicButton* save = nullptr;   ///< Command12(r)
        enum class Look { Design, Link, Empty } look = Look::Design;
    };

    void buildControls();
    void buildMenus();
    void wireEvents();
    void startUp();

    /// Reads the point count of the opened file and sets the scroll bar; false when the
    /// file cannot be browsed.
    bool loadPointCount(const OpenOutcome& outcome);
    void showPoint(int position);
    /// Moves the browser to the point with this index when the open file has it;
    /// nothing otherwise.
    void goToIndex(std::optional<double> index);
    void showPointFields(const std::optional<PointRecord>& point);
    void showLinkRow(GridRow& row, const LinkRecord& link);
    void showEmptyRow(GridRow& row);
    /// Takes away every point of a file that cannot be browsed.
    void showNoPoint();
    /// Shows the route-position options as the editor holds them.
    void showRouteOptions();
    /// A float box read for a save. Nothing in value while the box still shows the text
    /// it was given when its point was shown: seven digits need not give back the
    /// stored float, so an unedited box keeps it exactly. False for an edited box that
    /// does not hold a number.
    static bool readEditedFloat(const QLineEdit* box, std::optional<double>& value);
    Feedback& actionFeedback();

    std::optional<std::filesystem::path> chooseCheckBinInDialog(const std::filesystem::path& last);
    std::optional<std::filesystem::path>
    chooseLocationFileInDialog(const std::filesystem::path& last);

    std::filesystem::path m_programFolder;
    Editor m_editor;
    QHash<QString, QObject*> m_controls; ///< controls, menus and menu items by name
    /// The boxes showPointFields fills, in the order of PointRecord's fields.
    struct FieldBoxes {
        QLineEdit *x, *y, *z, *type, *np, *nen1, *nen2, *nen31, *nen32, *nen4, *nen5, *nen6;
    } m_fields{};
    QLabel* m_indexLabel = nullptr; ///< Label8(0)
    std::array<GridRow, layout::linkGridRows> m_grid;
    QScrollBar* m_browser = nullptr; ///< VScroll1
    DigitOnlyFilter* m_digitOnly = nullptr;
    CheckBinChooser m_chooseCheckBin;
    std::filesystem::path m_lastCheckBin; ///< the open dialog's last chosen file
    std::unique_ptr<MessageBoxFeedback> m_messageBoxes;
    Feedback* m_feedback = nullptr; ///< set by setFeedback; else m_messageBoxes
    QPointer<Vvod> m_vvod;
    /// frmAbout while it is open; it deletes itself when closed.
    QPointer<AboutWindow> m_about;
    QPointer<MapWindow> m_map; ///< the map while it is open
    LocationFileChooser m_chooseLocationFile;
    std::filesystem::path m_lastLocationFile; ///< CommonDialog2's last chosen file
};

} // namespace trovela
