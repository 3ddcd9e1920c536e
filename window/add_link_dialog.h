#pragma once

// The dialog of Edit > Add link…: the index of the point the new link leads to, and
// whether the link back is added too, in the interface's language. It only collects
// them; the main window makes the edit.

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace trovela {

class AddLinkDialog : public QDialog {
    Q_OBJECT
  public:
    /// The dialog for a link from point from, with its texts in languageCode.
    AddLinkDialog(std::int32_t from, char languageCode, QWidget* parent = nullptr);

  signals:
    /// OK with an index typed: the point to link to (-1 for a number no index can be),
    /// and whether the link back is wanted as well. The dialog then closes.
    void chosen(std::int32_t to, bool bothWays);

  private:
    void ok();

    QLineEdit* m_target = nullptr;
    QCheckBox* m_bothWays = nullptr;
};

} // namespace trovela
