#pragma once

// Vvod, the number-input dialog of the link grid: a borderless window with a prompt,
// one digit-only text box, OK and Cancel, and no other way out: Enter and Esc do
// nothing. It only collects the text; the main window decides what OK does and closes
// the dialog through finish().

#include <QWidget>

class QCloseEvent;
class QLineEdit;

namespace trovela {

class Vvod : public QWidget {
    Q_OBJECT
  public:
    /// Builds the dialog with its texts in languageCode. The main window is its parent
    /// and is disabled while the dialog is open; the dialog, a window of its own, can
    /// still be enabled, and the main window enables it so that it alone takes input.
    explicit Vvod(char languageCode, QWidget* parent = nullptr);

    /// Places the dialog centred over window.
    void centreOver(const QWidget& window);
    /// Closes the dialog for good; it is deleted once control returns to the event loop.
    void finish();

  signals:
    /// OK with a non-empty box; the text exactly as typed.
    void accepted(const QString& text);
    /// Cancel, or a close by the window system (Alt+F4, the window manager), which
    /// would otherwise leave the main window disabled for good.
    void cancelled();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void ok();
    void cancel();

    QLineEdit* m_text = nullptr;
    bool m_finishing = false;
};

} // namespace trovela
