#pragma once

// The main window for GUI tests: its open dialog replaced by a choice the test makes,
// its program folder a temporary one, and its controls found by objectName.

#include "window/main_window.h"
#include "support/fixtures.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovela::test {

/// A control of window by its objectName, or a failed test.
template <typename T> T* child(const QWidget& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    if (!found) {
        qFatal("no control %s", qPrintable(name));
    }
    return found;
}

/// Clicks the option name of window where its round button is, as a user would.
inline void clickOption(const QWidget& window, const QString& name) {
    auto* option = child<QRadioButton>(window, name);
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

/// The option that chooses the interface language code: 'r', 'f', else English.
inline const char* languageOption(char code) {
    return code == 'r' ? "Option9" : code == 'f' ? "Option10" : "Option8";
}

/// The objectName of a link grid control in row row, e.g. "Command5(2)".
inline QString rowName(const char* base, int row) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(row);
}

class WindowFixture {
  public:
    WindowFixture() : window(programFolder.root()) {
        window.setCheckBinChooser([this](const std::filesystem::path& last) {
            offeredLast.push_back(last);
            return nextChoice;
        });
        window.setLocationFileChooser([this](const std::filesystem::path& last) {
            offeredLastLocation.push_back(last);
            return nextLocationChoice;
        });
    }

    /// Opens path through the menu, as if the user had chosen it in the dialog.
    void open(const std::filesystem::path& path) {
        nextChoice = path;
        child<QAction>(window, "open1")->trigger();
    }
    /// Opens through the menu and cancels the dialog.
    void cancelOpen() {
        nextChoice.reset();
        child<QAction>(window, "open1")->trigger();
    }

    /// Opens a location file through the menu, as if chosen in its dialog.
    void openLocations(const std::filesystem::path& path) {
        nextLocationChoice = path;
        child<QAction>(window, "otkl")->trigger();
    }
    /// Opens a location file through the menu and cancels the dialog.
    void cancelLocations() {
        nextLocationChoice.reset();
        child<QAction>(window, "otkl")->trigger();
    }

    /// Puts x, y and z into Text10, Text11 and Text12, the boxes Add reads.
    void typeCoordinates(const QString& x, const QString& y, const QString& z) {
        get<QLineEdit>("Text10")->setText(x);
        get<QLineEdit>("Text11")->setText(y);
        get<QLineEdit>("Text12")->setText(z);
    }

    template <typename T> T* get(const QString& name) const { return child<T>(window, name); }

    TempFolder programFolder;
    TempFolder files;
    MainWindow window;
    std::optional<std::filesystem::path> nextChoice;
    /// The last chosen file the dialog was offered, one entry per open.
    std::vector<std::filesystem::path> offeredLast;
    std::optional<std::filesystem::path> nextLocationChoice;
    /// The same for the location file dialog.
    std::vector<std::filesystem::path> offeredLastLocation;
};

} // namespace trovela::test
