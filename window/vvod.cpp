#include "window/vvod.h"

#include "lang/ui_texts.h"
#include "widgets/digit_only_filter.h"
#include "widgets/flat_widgets.h"
#include "widgets/fonts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace trovela {

namespace {

constexpr QSize vvodSize{256, 107};

} // namespace

Vvod::Vvod(char languageCode, QWidget* parent)
    // A tool window is kept out of the taskbar; the frameless hint takes away the
    // border and the title bar with its close box.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName("Vvod");
    setWindowTitle(QString::fromUtf8(vvodCaption));
    const VvodTexts texts = vvodTexts(languageCode);
    setFixedSize(vvodSize);

    auto* frame = new FrameBox(this);
    frame->setObjectName("Frame1");
    frame->setGeometry(QRect(QPoint(0, 0), vvodSize));
    frame->setAutoFillBackground(true);
    QPalette framePalette = frame->palette();
    framePalette.setColor(QPalette::Window, QColor(208, 239, 197));
    frame->setPalette(framePalette);

    auto* prompt = new QLabel(QString::fromUtf8(texts.prompt), frame);
    prompt->setObjectName("Label1");
    prompt->setGeometry(5, 16, 249, 25);
    prompt->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    prompt->setFont(controlFont({FontFace::MsSansSerif, 8.25, true}));
    prompt->setAutoFillBackground(false);

    m_text = new QLineEdit(frame);
    m_text->setObjectName("VvodText");
    m_text->setGeometry(80, 40, 97, 19);
    m_text->setAlignment(Qt::AlignCenter);
    // The digit filter eats every other key that types a character, Enter and Esc
    // among them: neither is a way out of the dialog.
    m_text->installEventFilter(new DigitOnlyFilter(this));

    auto* okButton = new QPushButton(QString::fromUtf8(vvodOk), frame);
    okButton->setObjectName("Command1");
    okButton->setGeometry(40, 72, 81, 25);
    auto* cancelButton = new QPushButton(QString::fromUtf8(texts.cancel), frame);
    cancelButton->setObjectName("Command2");
    cancelButton->setGeometry(144, 72, 81, 25);
    connect(okButton, &QPushButton::clicked, this, &Vvod::ok);
    connect(cancelButton, &QPushButton::clicked, this, &Vvod::cancel);

    setAttribute(Qt::WA_DeleteOnClose);
    m_text->setFocus();
}

void Vvod::centreOver(const QWidget& window) {
    const QRect area = window.frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void Vvod::finish() {
    if (!m_finishing) {
        m_finishing = true;
        close();
    }
}

void Vvod::ok() {
    // An empty box does nothing: the dialog stays open.
    if (!m_text->text().isEmpty()) {
        emit accepted(m_text->text());
    }
}

void Vvod::cancel() {
    emit cancelled();
}

void Vvod::closeEvent(QCloseEvent* event) {
    // The window system's close (Alt+F4, the window manager) counts as Cancel, so that
    // the main window is never left disabled.
    if (!m_finishing) {
        m_finishing = true;
        emit cancelled();
    }
    event->accept();
}

} // namespace trovela
