// Saving the fields of the point on show and the rows of the link grid, and the
// number-input dialog that takes a link's new target.

#include "widgets/box_typing.h"
#include "widgets/flat_widgets.h"
#include "widgets/number_text.h"
#include "window/main_window.h"
#include "window/vvod.h"

#include <QLineEdit>
#include <QVariant>

namespace trovela {

namespace {

/// The property in which a float box keeps the text it was given when its point was
/// shown.
constexpr const char* shownTextProperty = "trovelaShownText";

} // namespace

void MainWindow::showStoredFloat(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setProperty(shownTextProperty, text);
}

bool MainWindow::readEditedFloat(const QLineEdit* box, std::optional<double>& value) {
    const bool edited =
        box->isModified() || box->text() != box->property(shownTextProperty).toString();
    value.reset();
    if (!edited) {
        return true;
    }
    value = readNumber(box->text());
    return value.has_value();
}

// ----- the fields of the point on show

void MainWindow::onSaveY() {
    std::optional<double> y;
    if (!m_ui.fields.y->text().isEmpty() && readEditedFloat(m_ui.fields.y, y)) {
        if (m_editor.saveY(y)) {
            markTypingSaved(m_ui.fields.y);
        }
    }
}

void MainWindow::onSaveZ() {
    std::optional<double> z;
    if (!m_ui.fields.z->text().isEmpty() && readEditedFloat(m_ui.fields.z, z)) {
        if (m_editor.saveZ(z)) {
            markTypingSaved(m_ui.fields.z);
        }
    }
}

void MainWindow::onSaveNp() {
    if (const auto np = readNumber(m_ui.fields.np->text())) {
        if (m_editor.saveNp(*np, actionFeedback())) {
            markTypingSaved(m_ui.fields.np);
        }
    }
}

void MainWindow::onSaveNen() {
    const auto& f = m_ui.fields;
    // The save is tied to the Z box: with Z empty nothing is saved.
    if (f.z->text().isEmpty()) {
        return;
    }
    std::array<double, 7> values{};
    QLineEdit* const boxes[] = {f.nen1, f.nen2, f.nen31, f.nen32, f.nen4, f.nen5, f.nen6};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto value = readNumber(boxes[i]->text());
        if (!value) {
            return;
        }
        values[i] = *value;
    }
    if (m_editor.saveNen(
            {values[0], values[1], values[2], values[3], values[4], values[5], values[6]})) {
        for (QLineEdit* box : boxes) {
            markTypingSaved(box);
        }
    }
}

// ----- the link grid

void MainWindow::onEditLinkTarget(int row) {
    // Not modal: only the disabled main window keeps the user to the dialog. The dialog
    // is created after the main window is disabled and enabled on its own, so that it
    // alone takes input.
    setEnabled(false);
    if (m_vvod) {
        m_vvod->finish();
    }
    auto* vvod = new Vvod(m_editor.languageCode(), this);
    vvod->setEnabled(true);
    connect(vvod, &Vvod::accepted, this, &MainWindow::onNumberInputAccepted);
    connect(vvod, &Vvod::cancelled, this, &MainWindow::endLinkEdit);
    vvod->centreOver(*this);
    vvod->show();
    vvod->activateWindow();
    m_vvod = vvod;
    m_editor.beginLinkEdit(row);
}

void MainWindow::onNumberInputAccepted(const QString& text) {
    const int row = m_editor.editedLinkRow();
    if (row < 0 || row >= linkGridRows) {
        endLinkEdit();
        return;
    }
    LinkGridRow& gridRow = m_ui.grid[static_cast<std::size_t>(row)];
    const auto target = readNumber(text);
    std::optional<double> distance;
    const bool distanceRead = readEditedFloat(gridRow.distance, distance);
    const Status written = target && distanceRead ? m_editor.acceptLinkEdit(*target, distance)
                                                  : Status(Error{ErrorCode::InvalidInput});
    if (!written && written.error().code == ErrorCode::InvalidInput) {
        // A number the link cannot take: the dialog stays open for another try.
        actionFeedback().beep();
        return;
    }
    if (written) {
        // Shown as typed: "007" stays "007" on the button, while 7 is written.
        gridRow.target->setText(text);
        markTypingSaved(gridRow.distance);
    }
    endLinkEdit();
}

void MainWindow::endLinkEdit() {
    // The dialog is deleted once control returns to the event loop; from now on it is
    // gone for the window.
    if (Vvod* vvod = m_vvod.data()) {
        m_vvod = nullptr;
        vvod->finish();
    }
    setEnabled(true);
    activateWindow();
    setFocus();
}

Vvod* MainWindow::numberInput() const {
    return m_vvod.data();
}

void MainWindow::onSaveLinkRow(int row) {
    m_editor.beginLinkEdit(row);
    const LinkGridRow& gridRow = m_ui.grid[static_cast<std::size_t>(row)];
    std::optional<double> distance;
    if (!readEditedFloat(gridRow.distance, distance)) {
        return;
    }
    const auto target = readNumber(gridRow.target->text());
    const auto type = readNumber(m_ui.fields.type->text());
    if (target && type) {
        if (m_editor.saveLinkRow(row, distance, *target, *type)) {
            markTypingSaved(gridRow.distance);
            markTypingSaved(m_ui.fields.type);
        }
    }
}

} // namespace trovela
