#pragma once

// Form1, the main window: built from the design tables, it shows what the Editor
// returns and forwards the user's actions to it. Its code is split by what it does:
//   main_window.cpp            construction, wiring, start-up, language, dialogs, About
//   main_window_layout.cpp     the design tables: every control's place and look, the menus
//   main_window_controls.cpp   the widgets built from the design tables
//   main_window_show.cpp       opening, browsing, and showing a point and its links
//   main_window_edits.cpp      saving fields and links, and the number-input dialog
//   main_window_search_add.cpp the searches, Add and the location list
//   main_window_keys.cpp       the keyboard: Enter in the boxes, the browser's keys
//   main_window_start.cpp      the start-up of the program: lang.ini's place, FILE
//   main_window_location_list.cpp List1's model: the location file's names, read as shown
//   main_window_map.cpp        the map window, kept in step with the main window
//   main_window_history.cpp    Undo and Redo, and the Edit menu's items
//   main_window_structural.cpp deleting the point on show, adding and deleting links
//   main_window_move.cpp       moving the point on show, with its dialog

#include "editor/editor.h"
#include "window/main_window_controls.h"
#include "lang/lang_setting.h"
#include "waypoint/waypoint_file.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class QMenu;
class QRadioButton;

namespace trovela {

class AboutWindow;
class DigitOnlyFilter;
class EditMenu;
class LocationListModel;
class MapPresenter;
class MessageBoxFeedback;
class MoreLinks;
class Vvod;

/// Title of the open dialog for check.bin files in the given language.
QString checkBinDialogTitle(char languageCode);

/// A view of its editor: every action's handler forwards the user's intent, and the
/// window shows what the editor then tells it changed.
class MainWindow : public QMainWindow, private EditorListener {
    Q_OBJECT
  public:
    /// languageSetting says where "lang.ini" is read and written.
    explicit MainWindow(LanguageSetting languageSetting, QWidget* parent = nullptr);
    /// With "lang.ini" in settingFolder, as it is.
    explicit MainWindow(std::filesystem::path settingFolder, QWidget* parent = nullptr);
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

    /// Opens file as File > Open check.bin does once the file is chosen in the dialog,
    /// which is then offered first; a file that cannot be opened leaves the window as
    /// it was.
    void openCheckBin(const std::filesystem::path& file);

    /// The window's LANG routine: puts every language-dependent caption, tooltip and
    /// list item into the current languageCode.
    void applyLanguage();

    /// Moves the browser to the point with this index. The point is shown when the
    /// scroll bar moves, or when forceShow is set and it stays. Every mover goes
    /// through here or through scrollBrowserTo.
    void browseTo(std::int32_t index, bool forceShow = false);

    /// Where the actions' message boxes and beeps go; nothing restores the window's own
    /// message boxes. Tests put a recorder here.
    void setFeedback(Feedback* feedback);

    /// The number-input dialog while it is open, else nothing.
    Vvod* numberInput() const;

    /// The menu of a right click on row of the link grid: "Delete link". The caller
    /// owns it.
    QMenu* linkRowMenu(int row);

    const Editor& editor() const { return m_editor; }
    /// The window's own message boxes and beeps.
    MessageBoxFeedback& feedback() { return *m_messageBoxes; }

    /// A control of this window by its name ("Text2(0)", "Command5(3)", "open1"), for
    /// tests and tools that drive the window. Nothing when there is no such control or
    /// it is not a T.
    template <typename T> T* control(const QString& name) const {
        return qobject_cast<T*>(m_controlsByName.value(name));
    }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // ----- construction (main_window.cpp)
    void wireEvents();
    // ----- the keyboard (main_window_keys.cpp)
    void wireKeys();
    void startUp();
    void onLanguageChosen(char code);
    void onAbout();
    Feedback& actionFeedback();
    std::optional<std::filesystem::path> chooseCheckBinInDialog(const std::filesystem::path& last);
    std::optional<std::filesystem::path>
    chooseLocationFileInDialog(const std::filesystem::path& last);

    // ----- opening and browsing (main_window_show.cpp)
    void onOpen();
    /// The steps of open after the file is chosen.
    void openChosen(const std::filesystem::path& file);
    /// Shows what the editor changed: the document, the count, the route options, the
    /// point on show.
    void editorChanged(const EditorChange& change) override;
    /// The count of the opened file, the scroll bar at position 1 and its path.
    void showOpenedDocument(std::int32_t pointCount);
    /// The document as the editor read it again, on the point it kept.
    void showRereadDocument(const EditorChange& change);
    /// The count and the scroll bar's range after a write that changed it.
    void showPointCount(std::int32_t pointCount);
    /// The scroll bar's slot: shows the point at its position.
    void onScrolled(int position);
    /// browseTo, for the keys that move the scroll bar as its arrows do: position is a
    /// value of the scroll bar.
    void scrollBrowserTo(int position, bool forceShow = false);
    /// Fills the point's boxes and the grid with what the editor showed.
    void showView(const PointView& view);
    /// Moves the browser to the point with this index when the open file has it;
    /// nothing otherwise.
    void goToIndex(std::optional<double> index);
    void onGoTo();
    void onFollowLink(int row);
    void showPointFields(const std::optional<PointRecord>& point);
    void showLinkRow(LinkGridRow& row, const LinkRecord& link);
    void showEmptyRow(LinkGridRow& row);
    /// Takes the row's distance box out of the Tab order while the row shows no link.
    static void skipOnTab(LinkGridRow& row);
    /// Takes away every point of a file that cannot be browsed.
    void showNoPoint();
    /// Shows the route-position options as the editor holds them.
    void showRouteOptions();

    // ----- editing fields and links (main_window_edits.cpp)
    void onSaveY();
    void onSaveZ();
    void onSaveNp();
    void onSaveNen();
    void onEditLinkTarget(int row);
    void onNumberInputAccepted(const QString& text);
    /// Closes the number-input dialog and gives the input back to the window.
    void endLinkEdit();
    void onSaveLinkRow(int row);
    /// Shows a stored float in box and remembers the text, so that a save can tell an
    /// untouched box from an edited one.
    static void showStoredFloat(QLineEdit* box, const QString& text);
    /// A float box read for a save. Nothing in value while the box still shows the text
    /// it was given when its point was shown: seven digits need not give back the
    /// stored float, so an unedited box keeps it exactly. False for an edited box that
    /// does not hold a number.
    static bool readEditedFloat(const QLineEdit* box, std::optional<double>& value);

    /// Ctrl+Enter for Add, and the Tab order of Add's controls.
    void wireRouteKeys();
    /// Tab stops at the selected option of group, and at no other of it: Qt sees to that
    /// when the user picks one, not when the window selects it.
    static void keepSelectedOnTab(std::initializer_list<QRadioButton*> group);
    // ----- undo and redo (main_window_history.cpp)
    /// Gives Undo and Redo their keys, everywhere in the window.
    void wireHistory();

    // ----- deleting points, adding and deleting links (main_window_structural.cpp)
    void wireStructuralEdits();
    void onDeletePoint();
    /// Asks before the point is deleted, naming it and the links into it that go with
    /// it; true to delete.
    bool confirmDeletion(const DeletionPreview& preview);
    void onAddLink();
    /// Adds a link from point from to point to, and back with bothWays, and shows from
    /// with its new grid; refused quietly but for a point with 255 links.
    void addLinkFrom(std::int32_t from, std::int32_t to, bool bothWays);

    // ----- moving the point on show (main_window_move.cpp)
    void onMovePoint();
    /// Moves point to x, y, z and shows it at its new index; a coordinate or a distance
    /// that a float32 cannot hold is said, every other refusal is quiet.
    void movePointTo(std::int32_t point, double x, double y, double z, bool keepDistances);

    // ----- searching, Add and the location list (main_window_search_add.cpp)
    void onFindNp();
    void onTypeChosen();
    void onFindType();
    void onAdd();
    void onTypeOptionClicked();
    void onOpenLocationFile();
    /// Opens or closes the location list through change, with List1 emptied before and
    /// filled after it, and no entry picked.
    void changeLocationList(const std::function<void()>& change);
    void onLocationPicked();
    void onFindNearby();

    LanguageSetting m_languageSetting;
    Editor m_editor;
    /// Every control by name: what the language table names, and control<T>().
    ControlsByName m_controlsByName;
    /// The captions whose text changed since they were last fitted to their controls.
    QSet<QObject*> m_unfittedCaptions;
    MainWindowControls m_ui; ///< the controls the actions use
    DigitOnlyFilter* m_digitOnly = nullptr;
    CheckBinChooser m_chooseCheckBin;
    std::filesystem::path m_lastCheckBin; ///< the open dialog's last chosen file
    std::unique_ptr<MessageBoxFeedback> m_messageBoxes;
    Feedback* m_feedback = nullptr; ///< set by setFeedback; else m_messageBoxes
    QPointer<Vvod> m_vvod;
    /// frmAbout while it is open; it deletes itself when closed.
    QPointer<AboutWindow> m_about;
    std::unique_ptr<MapPresenter> m_map;
    std::unique_ptr<EditMenu> m_editMenu;
    /// The note under the grid and Edit > Delete link…, for the links past its rows.
    std::unique_ptr<MoreLinks> m_moreLinks;
    LocationListModel* m_locationNames = nullptr; ///< List1's rows
    LocationFileChooser m_chooseLocationFile;
    std::filesystem::path m_lastLocationFile; ///< CommonDialog2's last chosen file
};

} // namespace trovela
