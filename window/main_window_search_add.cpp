// The searches (by N.P. number, by type, by nearness), Add, and the location list
// whose names fill the coordinates of Add and the proximity search.

#include "window/main_window.h"
#include "window/main_window_location_list.h"
#include "window/main_window_map.h"
#include "widgets/digit_only_filter.h"
#include "widgets/number_text.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace trovela {

void MainWindow::onFindNp() {
    const QString text = m_ui.npNumber->text();
    // Only the digits 0 to 9 make an N.P. number; pasted text may hold anything else.
    if (text.isEmpty() || !allDigits(text)) {
        return;
    }
    const auto value = readNumber(text);
    if (!value) {
        return;
    }
    // The number shown for the point on show, typed again: go on after that point,
    // so that pressing again steps through the points that carry it.
    const bool startAfterCurrent = text == m_ui.fields.np->text();
    if (const auto found = m_editor.findNpIndex(*value, startAfterCurrent, actionFeedback())) {
        browseTo(*found);
    }
}

void MainWindow::onTypeChosen() {
    browseTo(0);
}

void MainWindow::onFindType() {
    if (const auto found = m_editor.findNextTypeIndex(m_ui.types->currentIndex())) {
        browseTo(*found);
    }
}

void MainWindow::onAdd() {
    AddInput input;
    // A location pick writes "," as the decimal point whatever the locale.
    input.x = readNumber(m_ui.x->text(), CommaRule::RetryAsDecimalPoint);
    input.y = readNumber(m_ui.y->text(), CommaRule::RetryAsDecimalPoint);
    input.z = readNumber(m_ui.z->text(), CommaRule::RetryAsDecimalPoint);
    input.kind = m_ui.npPoint->isChecked()      ? PointKind::Np
                 : m_ui.techno->isChecked()     ? PointKind::Techno
                 : m_ui.pedestrian->isChecked() ? PointKind::Pedestrian
                                                : PointKind::Bars;
    input.position = m_ui.routeEnd->isChecked()      ? RoutePosition::End
                     : m_ui.routeMiddle->isChecked() ? RoutePosition::Middle
                                                     : RoutePosition::Start;
    // The new point is shown next, even where it takes the index on show.
    m_editor.add(input, actionFeedback());
}

void MainWindow::onTypeOptionClicked() {
    // Frame7 covers the route options while the N.P. type is selected.
    m_ui.routeCover->setVisible(m_ui.npPoint->isChecked());
}

// ----- the location list and the proximity search

void MainWindow::onOpenLocationFile() {
    // Before the dialog: a cancelled open leaves no location file and an empty list.
    changeLocationList([this] { m_editor.locations().close(); });
    m_map->locationsChanged();

    const auto chosen = m_chooseLocationFile ? m_chooseLocationFile(m_lastLocationFile)
                                             : chooseLocationFileInDialog(m_lastLocationFile);
    if (!chosen) {
        return;
    }
    m_lastLocationFile = *chosen;
    bool opened = false;
    changeLocationList([&] { opened = m_editor.locations().open(*chosen).ok(); });
    if (opened) {
        m_map->locationsChanged();
    }
}

void MainWindow::changeLocationList(const std::function<void()>& change) {
    QItemSelectionModel* picks = m_ui.locations->selectionModel();
    const QSignalBlocker quiet(picks);
    m_locationNames->beginListChange();
    change();
    m_locationNames->endListChange();
    // Nothing is picked until the user picks.
    picks->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
}

void MainWindow::onLocationPicked() {
    const int row = m_ui.locations->currentIndex().row();
    if (row < 0) {
        return;
    }
    const auto picked = m_editor.locations().pick(row);
    if (!picked) {
        return; // the file lost the record: the boxes keep what they hold
    }
    m_ui.x->setText(QString::fromStdString(picked->x));
    m_ui.y->setText(QString::fromStdString(picked->y));
    m_ui.z->setText(QString::fromStdString(picked->z));
}

void MainWindow::onFindNearby() {
    const QString x = m_ui.x->text();
    if (x.isEmpty()) {
        return;
    }
    // The coordinates may come from a location pick, with "," as the decimal point; the
    // range is typed, in the user's format alone.
    const ProximityInput input{readNumber(x, CommaRule::RetryAsDecimalPoint),
                               readNumber(m_ui.z->text(), CommaRule::RetryAsDecimalPoint),
                               readNumber(m_ui.range->text())};
    if (const auto found = m_editor.findNearbyIndex(input, actionFeedback())) {
        browseTo(*found);
    }
}

} // namespace trovela
