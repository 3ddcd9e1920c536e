// The edits the map's Select tool asks for: a confirmation that names the counts where
// points or links go, a dialog for the Y of the selected points, and what the file
// refused said.

#include "lang/ui_texts.h"
#include "map/map_window.h"
#include "widgets/number_text.h"
#include "window/main_window_map.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

/// The Y dialog: a value, and whether Y becomes it or moves by it.
class SelectionYDialog : public QDialog {
  public:
    SelectionYDialog(char code, QWidget* parent) : QDialog(parent) {
        setObjectName("selectionYDialog");
        setWindowTitle(text(MapText::SetYTitle, code));
        m_set = new QRadioButton(text(MapText::SetYTo, code), this);
        m_set->setObjectName("selectionYSet");
        m_set->setChecked(true);
        m_shift = new QRadioButton(text(MapText::ShiftYBy, code), this);
        m_shift->setObjectName("selectionYShift");
        m_value = new QLineEdit(this);
        m_value->setObjectName("selectionYValue");
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName("selectionYOk");
        buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("OK"));
        buttons->button(QDialogButtonBox::Cancel)
            ->setText(QString::fromUtf8(editText(EditText::Cancel, code)));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_set);
        layout->addWidget(m_shift);
        layout->addWidget(m_value);
        layout->addWidget(buttons);
        // OK closes the dialog only when the box holds a readable number; otherwise it stays open
        // with the text as typed. changeSelectionY relies on this when it takes the value out of
        // change() after Accepted.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (change()) {
                accept();
            }
        });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    /// The change typed, read as the boxes of the main window read numbers.
    std::optional<YChange> change() const {
        const auto value = readNumber(m_value->text(), CommaRule::RetryAsDecimalPoint);
        if (!value) {
            return std::nullopt;
        }
        // With 10 typed, "set" gives {false, 10} and "shift" gives {true, 10}.
        return YChange{m_shift->isChecked(), *value};
    }

  private:
    // Both radio buttons have the dialog as parent, so Qt keeps them exclusive and change() needs
    // to ask m_shift alone.
    QRadioButton* m_set = nullptr;
    QRadioButton* m_shift = nullptr;
    QLineEdit* m_value = nullptr;
};

/// The Edit menu's items of the selection's edits, by objectName, with their texts.
struct SelectionItem {
    const char* name;
    MapText text;
};
// showSelectionItems walks this table, while wireSelectionItems spells the same names out again. A
// new or renamed item has to be changed in both, and must match the objectName of its action.
constexpr SelectionItem selectionItems[] = {
    {"deleteSelected", MapText::DeleteSelected},
    {"setSelectedY", MapText::SetSelectedY},
    {"deleteLinksAmong", MapText::DeleteLinksAmong},
    {"makeTwoWay", MapText::MakeTwoWay},
};

} // namespace

// Connects the menu items to their edits and then gives them their first texts and enabled state.
// The selection is read when an item is triggered, not when it is wired, and is empty while there
// is no map. It is handed on as a copy, so the points that are previewed, confirmed and edited are
// the same ones even if the map's selection changes meanwhile.
void MapPresenter::wireSelectionItems() {
    const auto selection = [this] {
        return m_map ? m_map->canvas()->selection() : std::vector<std::int32_t>();
    };
    // A name without an action in the window is skipped silently. With m_window as context, the
    // connection ends when the window is destroyed.
    const auto wire = [this](const char* name, std::function<void()> run) {
        if (auto* action = m_window.findChild<QAction*>(QString::fromLatin1(name))) {
            QObject::connect(action, &QAction::triggered, &m_window, run);
        }
    };
    wire("deleteSelected",
         [this, selection] { editSelection(SelectionEdit::DeletePoints, selection()); });
    wire("setSelectedY", [this, selection] { changeSelectionY(selection()); });
    wire("deleteLinksAmong",
         [this, selection] { editSelection(SelectionEdit::DeleteLinksAmong, selection()); });
    wire("makeTwoWay",
         [this, selection] { editSelection(SelectionEdit::MakeTwoWay, selection()); });
    showSelectionItems();
}

// Texts and enabled state hold only for the moment of the call, so it has to run again after the
// selection, the document or the language changes.
void MapPresenter::showSelectionItems() {
    const bool selected = m_map && !m_map->canvas()->selection().empty() && m_editor.hasDocument();
    for (const SelectionItem& item : selectionItems) {
        if (auto* action = m_window.findChild<QAction*>(QString::fromLatin1(item.name))) {
            action->setText(text(item.text, m_editor.languageCode()));
            action->setEnabled(selected);
        }
    }
}

// Runs in a fixed order: preview, question, edit. The preview changes no choice of the user's; it
// supplies the counts the question names, and when there is none the refusal is told without
// asking anything. Without a document or with no points it returns silently.
void MapPresenter::editSelection(SelectionEdit edit, const std::vector<std::int32_t>& points) {
    if (!m_editor.hasDocument() || points.empty()) {
        return;
    }
    const auto preview = m_editor.previewSelectionEdit(edit, points);
    if (!preview) {
        const char code = m_editor.languageCode();
        m_feedback().message(text(MapText::SetYTitle, code).toStdString(),
                             text(MapText::SelectionRefused, code).toStdString());
        return;
    }
    if (!confirmSelectionEdit(edit, *preview)) {
        return;
    }
    const StructuralOutcome outcome = m_editor.editSelection(edit, points);
    // Only a refusal is told here; any other outcome ends without a message.
    if (outcome.status == StructuralStatus::Refused) {
        sayRefused(outcome);
    }
}

void MapPresenter::changeSelectionY(const std::vector<std::int32_t>& points) {
    if (!m_editor.hasDocument() || points.empty()) {
        return;
    }
    // The dialog belongs to the map window while there is one, otherwise to the main window. The
    // cast gives both arms of the conditional a common pointer type.
    SelectionYDialog dialog(m_editor.languageCode(),
                            m_map ? static_cast<QWidget*>(m_map.data()) : &m_window);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // change() holds a value here, because the dialog accepts only after reading one from the same
    // box.
    const StructuralOutcome outcome = m_editor.setSelectionY(points, *dialog.change());
    if (outcome.status == StructuralStatus::Refused) {
        sayRefused(outcome);
    }
}

bool MapPresenter::confirmSelectionEdit(SelectionEdit edit, const SelectionPreview& preview) {
    const char code = m_editor.languageCode();
    // Any edit other than the two deletions gets the two-way text, so a new SelectionEdit needs
    // its own case here.
    const MapText body = edit == SelectionEdit::DeletePoints       ? MapText::DeletePointsBody
                         : edit == SelectionEdit::DeleteLinksAmong ? MapText::DeleteLinksBody
                                                                   : MapText::TwoWayBody;
    QMessageBox box(m_map ? static_cast<QWidget*>(m_map.data()) : &m_window);
    box.setObjectName(QStringLiteral("selectionEditQuestion"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(text(MapText::SetYTitle, code));
    // Each arg() fills the lowest numbered marker left: with 3 points and 7 links, %1 becomes 3
    // and %2 becomes 7. A text with a single marker would show the point count only.
    box.setText(text(body, code).arg(preview.points).arg(preview.links));
    QPushButton* yes = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("selectionEditYes"));
    QPushButton* no =
        box.addButton(QString::fromUtf8(editText(EditText::Cancel, code)), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("selectionEditNo"));
    // Enter keeps the file as it is: only a deliberate choice changes it.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // The box has custom buttons, so the answer is told by comparing the clicked button, not by
    // the result of exec(). Escape counts as the cancel button and gives false.
    return box.clickedButton() == yes;
}

void MapPresenter::sayRefused(const StructuralOutcome& outcome) {
    const char code = m_editor.languageCode();
    // True only when a refusal is present, which is what lets the next statement read its point. A
    // Y that does not fit at point 12 is told with that number; every other refusal gets the
    // general text.
    const bool y = outcome.refusal && outcome.refusal->why == EditRefusal::NotFloat32;
    const QString body = y ? text(MapText::YNotFloat32, code).arg(outcome.refusal->point)
                           : text(MapText::SelectionRefused, code);
    m_feedback().message(text(MapText::SetYTitle, code).toStdString(), body.toStdString());
}

} // namespace trovela
