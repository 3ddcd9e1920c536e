// Every caption of every language fits its control, measured with the font the control
// draws it in on this machine: the main window's labels, buttons, options and frames,
// the number-input dialog and the About window.

#include "window/vvod.h"
#include "window/about_window.h"
#include "support/window_fixtures.h"
#include "widgets/flat_widgets.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

/// A caption that does not fit: where, what, and by how much.
struct Misfit {
    QString control;
    QString text;
    QSize needed;
    QSize room;
};

/// The size text takes laid out in room with flags, as the control lays it out.
QSize neededSize(const QFont& font, const QString& text, const QSize& room, int flags) {
    return QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), room), flags, text).size();
}

/// The caption of one control, the font it is drawn in and the room it is drawn in;
/// false for a control without a caption.
bool captionOf(const QWidget& w, QString& text, QFont& font, QSize& room, int& flags) {
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        text = label->text();
        font = label->font();
        room = label->contentsRect().size();
        flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    } else if (const auto* button = qobject_cast<const CaptionButton*>(&w)) {
        text = button->text();
        font = button->captionFont();
        room = button->rect().adjusted(2, 1, -2, -1).size();
        flags = Qt::AlignCenter | Qt::TextWordWrap;
    } else if (const auto* graphic = qobject_cast<const GraphicButton*>(&w)) {
        text = graphic->text();
        font = graphic->captionFont();
        room = graphic->rect().adjusted(2, 1, -2, -1).size();
        flags = Qt::AlignCenter | Qt::TextWordWrap;
    } else if (const auto* styled = qobject_cast<const QAbstractButton*>(&w)) {
        // Options and the dialogs' own buttons: the style draws the caption in the
        // contents rectangle it gives.
        QStyleOptionButton option;
        option.initFrom(styled);
        option.text = styled->text();
        const auto element = qobject_cast<const QRadioButton*>(styled)
                                 ? QStyle::SE_RadioButtonContents
                                 : QStyle::SE_PushButtonContents;
        text = styled->text();
        font = styled->font();
        room = styled->style()->subElementRect(element, &option, styled).size();
        flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(&w)) {
        // A frame's caption sits 8 pixels in, with 2 pixels on either side, and must
        // end before the frame's right edge; it is one line above the frame.
        text = frame->title();
        font = frame->font();
        room = QSize(frame->width() - 8 - 4 - 2, frame->height());
        flags = Qt::AlignLeft;
    } else {
        return false;
    }
    return !text.isEmpty();
}

/// Every caption under window that does not fit its control.
std::vector<Misfit> misfits(const QWidget& window) {
    std::vector<Misfit> found;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        QString text;
        QFont font;
        QSize room;
        int flags = 0;
        if (!captionOf(*w, text, font, room, flags)) {
            continue;
        }
        const QSize needed = neededSize(font, text, room, flags);
        if (needed.width() > room.width() || needed.height() > room.height()) {
            found.push_back({w->objectName(), text, needed, room});
        }
    }
    return found;
}

QByteArray describe(const std::vector<Misfit>& found) {
    QStringList lines;
    for (const Misfit& m : found) {
        lines << QStringLiteral("%1 \"%2\" needs %3 x %4 in %5 x %6")
                     .arg(m.control, m.text)
                     .arg(m.needed.width())
                     .arg(m.needed.height())
                     .arg(m.room.width())
                     .arg(m.room.height());
    }
    return lines.join("; ").toUtf8();
}

} // namespace

class CaptionsFit : public QObject {
    Q_OBJECT
  private slots:
    void everyCaptionFits_data();
    void everyCaptionFits();
    void captionsThatFitKeepTheirFont();
};

void CaptionsFit::everyCaptionFits_data() {
    QTest::addColumn<char>("code");
    QTest::newRow("r") << 'r';
    QTest::newRow("e") << 'e';
    QTest::newRow("f") << 'f';
}

void CaptionsFit::everyCaptionFits() {
    QFETCH(char, code);
    WindowFixture f;
    f.window.show();
    // Through another language first, so that each caption is refitted from one that
    // was fitted to another text.
    clickOption(f.window, languageOption(code == 'f' ? 'r' : 'f'));
    clickOption(f.window, languageOption(code));
    QCOMPARE(f.window.editor().languageCode(), code);
    std::vector<Misfit> found = misfits(f.window);
    QVERIFY2(found.empty(), describe(found));

    Vvod dialog(code);
    found = misfits(dialog);
    QVERIFY2(found.empty(), describe(found));
    AboutWindow about(code);
    found = misfits(about);
    QVERIFY2(found.empty(), describe(found));
}

void CaptionsFit::captionsThatFitKeepTheirFont() {
    WindowFixture f;
    clickOption(f.window, languageOption('f'));
    clickOption(f.window, languageOption('e'));
    // "Way" fits the grid's header as designed; French narrowed it on the way.
    const auto* header = f.get<QLabel>("Label11");
    QCOMPARE(header->text(), QStringLiteral("Way"));
    QCOMPARE(header->font().stretch(), int(QFont::AnyStretch));
    for (const QLabel* label : f.window.findChildren<QLabel*>()) {
        QFont designed = label->font();
        designed.setStretch(QFont::AnyStretch);
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QSize room = label->contentsRect().size();
        const QSize needed = neededSize(designed, label->text(), room, flags);
        if (needed.width() <= room.width() && needed.height() <= room.height()) {
            QVERIFY2(label->font().stretch() == QFont::AnyStretch, qPrintable(label->objectName()));
        }
    }
}

QTEST_MAIN(CaptionsFit)
#include "captions_fit.moc"
