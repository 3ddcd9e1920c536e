#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace trovela {

/// The About window frmAbout: a small sizable tool window, not modal, outside the
/// taskbar. Its texts are set once, in the language given when it is opened; closing
/// it (OK, Enter, Esc, the title bar) deletes it.
class AboutWindow : public QDialog {
    Q_OBJECT
  public:
    /// Builds the window with its texts in this language. It has no parent, so that it
    /// stays open when the main window closes.
    explicit AboutWindow(char languageCode);

  private:
    void setTexts(char languageCode);

    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_author = nullptr;
    QLabel* m_contact = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace trovela
