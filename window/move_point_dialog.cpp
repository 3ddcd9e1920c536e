/*
 * Asks for a point's new X, Y and Z and whether to keep distances, and reports the answer through
 * the signal chosen instead of editing the file itself. The constructor fills each box from the
 * stored floats and remembers the text it put there. ok() compares against that text, so
 * coordinates the user left alone go back exactly as stored.
 */
#include "window/move_point_dialog.h"

#include "window/dialog_buttons.h"
#include "lang/ui_texts.h"
#include "waypoint/numbers.h"
#include "widgets/number_text.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace trovela {

namespace {

QString text(EditText which, char code) {
    return QString::fromUtf8(editText(which, code));
}

/// The property that holds the text a box was given, to tell an untouched box.
constexpr char shownText[] = "shownText";

} // namespace

MovePointDialog::MovePointDialog(std::int32_t point, const PointRecord& record, char languageCode,
                                 QWidget* parent)
    : QDialog(parent), m_stored{record.x, record.y, record.z} {
    setObjectName(QStringLiteral("movePointDialog"));
    setWindowTitle(text(EditText::MovePointTitle, languageCode));
    auto* prompt = new QLabel(
        QString::fromStdString(editText(EditText::MovePointPrompt, languageCode, {point})), this);
    prompt->setObjectName(QStringLiteral("movePointPrompt"));
    auto* fields = new QFormLayout;
    const char* names[] = {"movePointX", "movePointY", "movePointZ"};
    const char* labels[] = {"X", "Y", "Z"};
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        // The same string goes into the box and into its property, since ok() compares the two to
        // find an edit.
        const QString shown = shortestFloatText(m_stored[i]);
        m_boxes[i] = new QLineEdit(shown, this);
        m_boxes[i]->setObjectName(QString::fromLatin1(names[i]));
        m_boxes[i]->setProperty(shownText, shown);
        fields->addRow(QString::fromLatin1(labels[i]), m_boxes[i]);
    }
    m_keepDistances = new QCheckBox(text(EditText::KeepDistances, languageCode), this);
    m_keepDistances->setObjectName(QStringLiteral("movePointKeepDistances"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(fields);
    layout->addWidget(m_keepDistances);
    layout->addLayout(
        okCancelRow(*this, QStringLiteral("movePoint"), languageCode, [this] { ok(); }));
    // Comes last because the size hint depends on the rows already being in the layout.
    setFixedSize(sizeHint());
}

void MovePointDialog::ok() {
    std::array<double, 3> values{};
    bool edited = false;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        QLineEdit* box = m_boxes[i];
        if (box->text() == box->property(shownText).toString()) {
            // Untouched: the stored float itself, whatever its text reads back as.
            values[i] = static_cast<double>(m_stored[i]);
            continue;
        }
        // All boxes are checked before anything is reported. Typing 1e39, beyond the float32 limit
        // of about 3.4e38, stops at that box and emits nothing.
        const auto value = readNumber(box->text());
        if (!value || !toFloat32(*value)) {
            // No number a float32 holds: the dialog stays open on the box.
            box->setFocus();
            box->selectAll();
            return;
        }
        values[i] = *value;
        edited = true;
    }
    const bool keep = m_keepDistances->isChecked();
    accept();
    // If only X is changed to 12, chosen carries 12 with the stored Y and Z. With no box edited
    // the dialog just closes, even when the check box was ticked.
    if (edited) {
        emit chosen(values[0], values[1], values[2], keep);
    }
}

} // namespace trovela
