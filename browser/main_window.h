#pragma once

// Form1, the main window: built from the layout table, it shows what the Editor
// returns and forwards the user's actions to it.

#include "browser/editor.h"

#include <QHash>
#include <QMainWindow>
#include <QPalette>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace trovela {

class DigitOnlyFilter;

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

    /// The window's LANG routine: puts every language-dependent caption, tooltip and
    /// list item into the current languageCode.
    void applyLanguage();

    /// Moves the browser to position (index + 1). The point is shown when the position
    /// changes, or when forceShow is set and it stays. Every mover goes through here.
    void moveBrowserTo(int position, bool forceShow = false);

    const Editor& editor() const { return m_editor; }
    const std::filesystem::path& programFolder() const { return m_programFolder; }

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

  private:
    struct GridRow {
        QPushButton* target = nullptr; ///< Command5(r)
        QPushButton* edit = nullptr;   ///< Command11(r)
        QLineEdit* distance = nullptr; ///< Text8(r)
        QPushButton* save = nullptr;   ///< Command12(r)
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
    void showPointFields(const std::optional<PointRecord>& point);
    void showLinkRow(GridRow& row, const LinkRecord& link);
    void showEmptyRow(GridRow& row);
    /// Takes away every point of a file that cannot be browsed.
    void showNoPoint();
    /// Shows the route-position options as the editor holds them.
    void showRouteOptions();
    std::optional<std::filesystem::path> chooseCheckBinInDialog(const std::filesystem::path& last);

    std::filesystem::path m_programFolder;
    Editor m_editor;
    QHash<QString, QObject*> m_controls; ///< controls, menus and menu items by name
    /// The boxes showPointFields fills, in the order of PointRecord's fields.
    struct FieldBoxes {
        QLineEdit *x, *y, *z, *type, *np, *nen1, *nen2, *nen31, *nen32, *nen4, *nen5, *nen6;
    } m_fields{};
    QLabel* m_indexLabel = nullptr; ///< Label8(0)
    std::array<GridRow, 16> m_grid;
    /// The two looks of a grid row, made once: showing a point only swaps palettes.
    QPalette m_linkTargetLook, m_linkButtonLook, m_linkDistanceLook;
    QPalette m_emptyButtonLook, m_emptyDistanceLook;
    QScrollBar* m_browser = nullptr; ///< VScroll1
    DigitOnlyFilter* m_digitOnly = nullptr;
    CheckBinChooser m_chooseCheckBin;
    std::filesystem::path m_lastCheckBin; ///< the open dialog's last chosen file
};

} // namespace trovela
