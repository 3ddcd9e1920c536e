// Opening a check.bin, moving the browser, and showing the point on show: its fields,
// its index and the rows of the link grid.

#include "window/main_window.h"
#include "widgets/flat_widgets.h"
#include "widgets/number_text.h"
#include "widgets/path_text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace trovela {

namespace {

// The scroll bar counts points from 1, everything else from 0; these two are the only
// place where one turns into the other.
int scrollPositionOf(std::int32_t index) {
    return index + 1;
}
std::int32_t indexAtScrollPosition(int position) {
    return position - 1;
}

// The two looks of a link-grid row.
const QColor linkTargetColour(206, 255, 203);
const QColor linkButtonColour(137, 215, 111);
const QColor emptyRowColour(192, 192, 192);

} // namespace

void MainWindow::skipOnTab(LinkGridRow& row) {
    // The box of an empty row stays enabled and takes a click, but Tab passes it by:
    // with its save button disabled there is nothing to do in it.
    row.distance->setFocusPolicy(Qt::ClickFocus);
}

void MainWindow::onOpen() {
    // Before the dialog, so that a cancelled open resets the route options too.
    m_editor.resetRouteOptions();
    const auto chosen = m_chooseCheckBin ? m_chooseCheckBin(m_lastCheckBin)
                                         : chooseCheckBinInDialog(m_lastCheckBin);
    if (chosen) {
        openChosen(*chosen);
    }
}

void MainWindow::openCheckBin(const std::filesystem::path& file) {
    m_editor.resetRouteOptions();
    openChosen(file);
}

void MainWindow::openChosen(const std::filesystem::path& file) {
    m_lastCheckBin = file;
    // A file that cannot be read leaves the previous document, shown as it was.
    m_editor.open(file);
}

void MainWindow::editorChanged(const EditorChange& change) {
    switch (change.document) {
    case DocumentEvent::None:
        break;
    case DocumentEvent::Opened:
        showOpenedDocument(change.pointCount.value_or(m_editor.pointCount()));
        break;
    case DocumentEvent::Reread:
        showRereadDocument(change);
        break;
    case DocumentEvent::Closed:
        if (change.pointCount) {
            m_ui.pointCount->setText(formatInt(*change.pointCount));
        } else {
            m_ui.pointCount->clear();
        }
        showNoPoint();
        break;
    }
    // A document read afresh and a write that moved points show the options as the
    // editor holds them, over what the user clicked since.
    if (change.routeChanged || change.document != DocumentEvent::None || change.pointToShow) {
        showRouteOptions();
    }
    if (change.written && change.written->countChanged) {
        showPointCount(m_editor.pointCount());
    }
    if (change.pointShown && m_editor.hasDocument()) {
        showView(*change.pointShown);
    }
    if (change.pointToShow) {
        // Shown afresh even where the position stays: the point or its links moved.
        browseTo(*change.pointToShow, true);
    }
}

void MainWindow::showOpenedDocument(std::int32_t pointCount) {
    m_ui.pointCount->setText(formatInt(pointCount));
    m_ui.scrollBar->setEnabled(true);
    {
        // The range may pull the old position into the new one; nothing is shown
        // until the scroll bar stands at position 1. The minimum and the steps stay as
        // the window was built with them: an opened file has at least one point, so
        // the maximum never goes below 1. Point 0, which the open read, is shown next,
        // even when the position was 1 already.
        const QSignalBlocker quiet(m_ui.scrollBar);
        m_ui.scrollBar->setMaximum(scrollPositionOf(pointCount - 1));
        m_ui.scrollBar->setValue(scrollPositionOf(0));
    }
    m_ui.types->setEnabled(true);
    showPath(*m_ui.documentPath, pathToQString(m_editor.documentPath()));
}

void MainWindow::showRereadDocument(const EditorChange& change) {
    // As an open shows its file, but on the point the editor kept.
    const std::int32_t pointCount = change.pointCount.value_or(m_editor.pointCount());
    m_ui.pointCount->setText(formatInt(pointCount));
    const QSignalBlocker quiet(m_ui.scrollBar);
    m_ui.scrollBar->setMaximum(scrollPositionOf(pointCount - 1));
    if (change.pointShown) {
        // Read again inside the browser's own step, which shows the point it read.
        m_ui.scrollBar->setValue(scrollPositionOf(change.pointShown->index));
        return;
    }
    m_ui.scrollBar->setValue(scrollPositionOf(m_editor.currentPoint()));
    m_editor.showIndex(m_editor.currentPoint());
}

void MainWindow::showPointCount(std::int32_t pointCount) {
    m_ui.pointCount->setText(formatInt(pointCount));
    const QSignalBlocker quiet(m_ui.scrollBar);
    m_ui.scrollBar->setMaximum(scrollPositionOf(pointCount - 1));
}

void MainWindow::showNoPoint() {
    m_ui.scrollBar->setEnabled(false);
    m_ui.types->setEnabled(false);
    showPointFields(std::nullopt);
    m_ui.index->clear();
    for (LinkGridRow& row : m_ui.grid) {
        showEmptyRow(row);
    }
    // The path line names the open document, and there is none now.
    showPath(*m_ui.documentPath, QString());
}

void MainWindow::browseTo(std::int32_t index, bool forceShow) {
    scrollBrowserTo(scrollPositionOf(index), forceShow);
}

void MainWindow::scrollBrowserTo(int position, bool forceShow) {
    if (!m_editor.hasDocument()) {
        return; // no point to show, and the scroll bar must not pretend otherwise
    }
    const int before = m_ui.scrollBar->value();
    m_ui.scrollBar->setValue(position); // a change of position shows the point
    if (forceShow && m_ui.scrollBar->value() == before) {
        onScrolled(before);
    }
}

void MainWindow::onScrolled(int position) {
    m_editor.showIndex(indexAtScrollPosition(position)); // shown as the editor tells it
}

void MainWindow::showView(const PointView& view) {
    showPointFields(view.point);
    m_ui.index->setText(formatInt(view.index));
    for (std::size_t r = 0; r < m_ui.grid.size(); ++r) {
        if (r < view.links.size()) {
            showLinkRow(m_ui.grid[r], view.links[r]);
        } else {
            showEmptyRow(m_ui.grid[r]);
        }
    }
}

void MainWindow::showPointFields(const std::optional<PointRecord>& point) {
    const auto& f = m_ui.fields;
    if (!point) {
        for (QLineEdit* box : {f.x, f.y, f.z, f.type, f.np, f.nen1, f.nen2, f.nen31, f.nen32,
                               f.nen4, f.nen5, f.nen6}) {
            box->clear();
        }
        return;
    }
    const PointRecord& p = *point;
    f.x->setText(formatFloat(p.x));
    showStoredFloat(f.y, formatFloat(p.y));
    showStoredFloat(f.z, formatFloat(p.z));
    f.type->setText(formatInt(p.type));
    f.np->setText(formatInt(p.np));
    f.nen1->setText(formatInt(p.nen1));
    f.nen2->setText(formatInt(p.nen2));
    f.nen31->setText(formatInt(p.nen31));
    f.nen32->setText(formatInt(p.nen32));
    f.nen4->setText(formatInt(p.nen4));
    f.nen5->setText(formatInt(p.nen5));
    f.nen6->setText(formatInt(p.nen6));
}

void MainWindow::showLinkRow(LinkGridRow& row, const LinkRecord& link) {
    if (row.look != LinkGridRow::Look::Link) {
        row.look = LinkGridRow::Look::Link;
        row.target->setFace(linkTargetColour);
        row.edit->setFace(linkButtonColour);
        row.save->setFace(linkButtonColour);
        row.distance->setFill(linkTargetColour);
        row.target->setEnabled(true);
        row.edit->setEnabled(true);
        row.save->setEnabled(true);
        row.distance->setFocusPolicy(Qt::StrongFocus);
    }
    row.target->setText(formatInt(link.target));
    showStoredFloat(row.distance, formatFloat(link.distance));
}

void MainWindow::showEmptyRow(LinkGridRow& row) {
    if (row.look != LinkGridRow::Look::Empty) {
        row.look = LinkGridRow::Look::Empty;
        row.target->setFace(emptyRowColour);
        row.edit->setFace(emptyRowColour);
        row.save->setFace(emptyRowColour);
        row.distance->setFill(emptyRowColour);
        row.target->setEnabled(false);
        row.edit->setEnabled(false);
        row.save->setEnabled(false);
        skipOnTab(row);
    }
    row.target->setText(QString());
    showStoredFloat(row.distance, QString());
}

void MainWindow::showRouteOptions() {
    const RouteOptions& options = m_editor.routeOptions();
    m_ui.routeStart->setEnabled(options.startEnabled);
    m_ui.routeMiddle->setEnabled(options.middleEnabled);
    m_ui.routeEnd->setEnabled(options.endEnabled);
    switch (options.selected) {
    case RoutePosition::Start:
        m_ui.routeStart->setChecked(true);
        break;
    case RoutePosition::Middle:
        m_ui.routeMiddle->setChecked(true);
        break;
    case RoutePosition::End:
        m_ui.routeEnd->setChecked(true);
        break;
    }
    keepSelectedOnTab({m_ui.routeStart, m_ui.routeMiddle, m_ui.routeEnd});
}

void MainWindow::goToIndex(std::optional<double> index) {
    if (const auto found = m_editor.indexOfValue(index)) {
        browseTo(*found);
    }
}

void MainWindow::onGoTo() {
    goToIndex(readNumber(m_ui.goToIndex->text()));
}

void MainWindow::onFollowLink(int row) {
    goToIndex(readNumber(m_ui.grid[static_cast<std::size_t>(row)].target->text()));
}

} // namespace trovela
