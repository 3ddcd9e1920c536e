#pragma once

// The map's list of faults: what the checker finds in the file, each finding leading to
// the point it names, with a Fix button (and menu item) for the finding selected, "Fix
// all of this kind", and a check box per kind that hides or shows its findings. It
// writes nothing itself: it asks for the fix and the list is filled again once the file
// was read again.

#include "waypoint/checker.h"

#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace trovela {

class FaultsPane : public QWidget {
    Q_OBJECT
  public:
    explicit FaultsPane(QWidget* parent = nullptr);

    /// Lists findings in the language of code. The open slot of a route being built is
    /// the route's: a finding about it is left out.
    void setFindings(const std::vector<Finding>& findings, std::optional<LinkSlot> openSlot,
                     char code);
    /// Lists nothing: there is no file to check.
    void clear();
    /// Leaves the findings of a kind (by its name) out of the list, or lists them again.
    void setKindHidden(std::string_view name, bool hidden);
    /// The findings listed, in their order.
    const std::vector<Finding>& listed() const { return m_listed; }

  signals:
    void pointActivated(std::int32_t point);
    /// The user asked for these findings to be fixed, in one step.
    void fixRequested(std::vector<trovela::Finding> findings);

  private:
    void applyTexts();
    void fill();
    const Finding* selected() const;
    void updateButtons();
    void fixSelected();
    void fixAllOfKind();
    /// Asks for findings to be fixed; a cut of the file's end is asked about first.
    void request(std::vector<Finding> findings);
    void rebuildKindsMenu();
    /// The count of the findings; the pane narrow and short while it has none to list.
    void showCount();

    char m_language = 'e';
    std::vector<Finding> m_findings; ///< every finding of the file, the open slot's left out
    std::vector<Finding> m_listed;   ///< those of the kinds shown
    char m_listedLanguage = 0;       ///< the language their rows are in
    std::set<std::string, std::less<>> m_hidden;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr; ///< how many findings, how many of them errors
    QToolButton* m_kinds = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_fix = nullptr;
    QPushButton* m_fixAll = nullptr;
};

} // namespace trovela
