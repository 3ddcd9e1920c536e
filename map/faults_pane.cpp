#include "map/faults_pane.h"

#include "lang/numbered_texts.h"
#include "lang/ui_texts.h"
#include "map/map_data.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

QString nameOf(FindingKind kind) {
    const auto name = kindName(kind);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

/// The list's width while it lists findings.
constexpr int fullListWidth = 300;

/// The role of an item's index among the findings listed.
constexpr int findingRole = Qt::UserRole + 1;

/// Makes into the findings that from points to by replacing only those between the
/// ones they start and end with alike; returns how many of those there are at each end.
std::pair<std::size_t, std::size_t> splice(std::vector<Finding>& into,
                                           const std::vector<const Finding*>& from) {
    const std::size_t shorter = std::min(into.size(), from.size());
    std::size_t same = 0, sameAtEnd = 0;
    while (same < shorter && into[same] == *from[same]) {
        ++same;
    }
    while (sameAtEnd < shorter - same &&
           into[into.size() - 1 - sameAtEnd] == *from[from.size() - 1 - sameAtEnd]) {
        ++sameAtEnd;
    }
    std::vector<Finding> middle;
    for (std::size_t k = same; k < from.size() - sameAtEnd; ++k) {
        middle.push_back(*from[k]);
    }
    const auto at = into.erase(into.begin() + static_cast<std::ptrdiff_t>(same),
                               into.end() - static_cast<std::ptrdiff_t>(sameAtEnd));
    into.insert(at, std::make_move_iterator(middle.begin()), std::make_move_iterator(middle.end()));
    return {same, sameAtEnd};
}

/// The list of findings, each row's height worked out once, when it is added: the list
/// lays out every row again after each change, and laying out the wrapped text of a
/// file's thousand findings each time would cost more than the edit that changed one.
class FindingsList : public QListWidget {
  public:
    using QListWidget::QListWidget;
    /// The size the list's own layout gives the row's wrapped text at its full width,
    /// where it lists findings with its scroll bar always there (see showCount), so that
    /// the text wraps at the same width however many rows.
    QSize rowSize(int row) const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex index = model()->index(row, 0);
        option.rect = QRect(
            0, 0, fullListWidth - 2 * frameWidth() - verticalScrollBar()->sizeHint().width(), 1);
        return itemDelegateForIndex(index)->sizeHint(option, index);
    }
};

} // namespace

FaultsPane::FaultsPane(QWidget* parent) : QWidget(parent) {
    setObjectName("mapFaults");
    m_title = new QLabel(this);
    m_title->setObjectName("mapFindingsTitle");
    m_count = new QLabel(this);
    m_count->setObjectName("mapFindingsCount");
    m_kinds = new QToolButton(this);
    m_kinds->setObjectName("mapKinds");
    m_kinds->setPopupMode(QToolButton::InstantPopup);
    m_kinds->setMenu(new QMenu(m_kinds));
    m_list = new FindingsList(this);
    m_list->setObjectName("mapFindings");
    m_list->setFixedWidth(fullListWidth);
    m_list->setWordWrap(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_fix = new QPushButton(this);
    m_fix->setObjectName("mapFix");
    m_fixAll = new QPushButton(this);
    m_fixAll->setObjectName("mapFixAll");

    auto* head = new QHBoxLayout;
    head->addWidget(m_title, 1);
    head->addWidget(m_kinds);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_fix);
    buttons->addWidget(m_fixAll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(head);
    layout->addWidget(m_count);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    // Takes the height the list leaves while it is one line short.
    layout->addStretch(0);

    const auto showFinding = [this](QListWidgetItem* item) {
        const int point = item->data(Qt::UserRole).toInt();
        if (point >= 0) {
            emit pointActivated(point);
        }
    };
    connect(m_list, &QListWidget::itemActivated, this, showFinding);
    connect(m_list, &QListWidget::itemClicked, this, showFinding);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(m_fix, &QPushButton::clicked, this, &FaultsPane::fixSelected);
    connect(m_fixAll, &QPushButton::clicked, this, &FaultsPane::fixAllOfKind);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = m_list->itemAt(at);
        if (!item) {
            return;
        }
        m_list->setCurrentItem(item);
        QMenu menu(this);
        QAction* fix = menu.addAction(text(MapText::Fix, m_language));
        fix->setObjectName("mapFixItem");
        fix->setEnabled(m_fix->isEnabled());
        connect(fix, &QAction::triggered, this, &FaultsPane::fixSelected);
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    applyTexts();
    updateButtons();
}

void FaultsPane::setFindings(const std::vector<Finding>& findings,
                             std::optional<LinkSlot> openSlot, char code) {
    std::vector<const Finding*> kept;
    kept.reserve(findings.size());
    for (const Finding& f : findings) {
        if (!openSlot || f.point != openSlot->point || f.linkRow != openSlot->row) {
            kept.push_back(&f);
        }
    }
    const std::size_t before = m_findings.size();
    const auto [same, sameAtEnd] = splice(m_findings, kept);
    // The same findings in the same language, after an edit that changed none of them:
    // the list stays as it is, its row selected too.
    if (same + sameAtEnd == before && before == m_findings.size() && code == m_language &&
        m_list->count() > 0) {
        return;
    }
    m_language = code;
    applyTexts();
    rebuildKindsMenu();
    fill();
}

void FaultsPane::clear() {
    m_findings.clear();
    m_listed.clear();
    m_list->clear();
    rebuildKindsMenu();
    showCount();
    updateButtons();
}

void FaultsPane::setKindHidden(std::string_view name, bool hidden) {
    if (hidden) {
        m_hidden.insert(std::string(name));
    } else if (const auto at = m_hidden.find(name); at != m_hidden.end()) {
        m_hidden.erase(at);
    }
    // The menu's items stay: one of them may be the sender.
    for (QAction* item : m_kinds->menu()->actions()) {
        const QSignalBlocker quiet(item);
        item->setChecked(!m_hidden.contains(item->text().toStdString()));
    }
    fill();
}

void FaultsPane::fill() {
    const int row = m_list->currentRow();
    std::vector<const Finding*> listed;
    listed.reserve(m_findings.size());
    for (const Finding& f : m_findings) {
        if (!m_hidden.contains(kindName(f.kind))) {
            listed.push_back(&f);
        }
    }
    // The rows of the findings before and after those that changed stay: an edit changes
    // a few findings of a long list, and laying out every row's text again would cost
    // far more than the edit. A language of its own fills the list afresh.
    const bool rowsListed = !m_listed.empty() && !listed.empty() &&
                            m_list->count() == static_cast<int>(m_listed.size()) &&
                            m_listedLanguage == m_language;
    if (!rowsListed) {
        m_list->clear();
        m_listed.clear();
    }
    const std::size_t before = m_listed.size();
    const auto [same, sameAtEnd] = splice(m_listed, listed);
    for (auto k = before - sameAtEnd; k > same; --k) {
        delete m_list->takeItem(static_cast<int>(k - 1));
    }
    m_listedLanguage = m_language;
    for (std::size_t i = same; i < m_listed.size() - sameAtEnd; ++i) {
        auto* item = new QListWidgetItem(
            QString::fromStdString(describeFinding(m_listed[i], m_language)));
        item->setData(Qt::UserRole, m_listed[i].point);
        m_list->insertItem(static_cast<int>(i), item);
        item->setSizeHint(static_cast<const FindingsList*>(m_list)->rowSize(static_cast<int>(i)));
    }
    for (std::size_t i = same; i < m_listed.size(); ++i) {
        m_list->item(static_cast<int>(i))->setData(findingRole, static_cast<int>(i));
    }
    if (m_findings.empty()) {
        auto* item = new QListWidgetItem(text(MapText::NoFindings, m_language), m_list);
        item->setData(Qt::UserRole, -1);
        item->setData(findingRole, -1);
    }
    // The row selected before, now the finding after the one fixed.
    if (row >= 0 && !m_listed.empty()) {
        m_list->setCurrentRow(std::min(row, static_cast<int>(m_listed.size()) - 1));
    }
    showCount();
    updateButtons();
}

void FaultsPane::showCount() {
    const auto errors = std::count_if(m_findings.begin(), m_findings.end(), [](const Finding& f) {
        return f.level == FindingLevel::Error;
    });
    m_count->setText(QString::fromStdString(
        findingsCountText(static_cast<std::int64_t>(m_findings.size()), errors, m_language)));
    // With nothing to list the pane keeps only its heading and the one line that says
    // so, as narrow as they are: the map takes the rest.
    const bool nothing = m_findings.empty() && m_hidden.empty();
    m_count->setVisible(!nothing);
    m_kinds->setVisible(!nothing);
    m_fix->setVisible(!nothing);
    m_fixAll->setVisible(!nothing);
    m_list->setVerticalScrollBarPolicy(nothing ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    if (nothing) {
        const int frame = 2 * m_list->frameWidth();
        const int line = m_list->count() > 0 ? m_list->sizeHintForRow(0) : fontMetrics().height();
        const int text = m_list->count() > 0
                             ? m_list->fontMetrics().horizontalAdvance(m_list->item(0)->text())
                             : 0;
        m_list->setFixedWidth(std::max(text, m_title->sizeHint().width()) + frame + 12);
        m_list->setFixedHeight(line + frame + 4);
    } else {
        m_list->setFixedWidth(fullListWidth);
        m_list->setMinimumHeight(0);
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

const Finding* FaultsPane::selected() const {
    const QListWidgetItem* item = m_list->currentItem();
    if (!item) {
        return nullptr;
    }
    const int index = item->data(findingRole).toInt();
    return index >= 0 && static_cast<std::size_t>(index) < m_listed.size()
               ? &m_listed[static_cast<std::size_t>(index)]
               : nullptr;
}

void FaultsPane::updateButtons() {
    const Finding* f = selected();
    m_fix->setEnabled(f && f->fixable);
    // The kinds that must be named are fixed one finding at a time.
    m_fixAll->setEnabled(f && f->fixable && !fixNeedsNaming(f->kind));
    m_fix->setToolTip(f && !f->fixable ? text(MapText::NoFix, m_language) : QString());
}

void FaultsPane::fixSelected() {
    if (const Finding* f = selected(); f && f->fixable) {
        request({*f});
    }
}

void FaultsPane::fixAllOfKind() {
    const Finding* chosen = selected();
    if (!chosen || !chosen->fixable || fixNeedsNaming(chosen->kind)) {
        return;
    }
    std::vector<Finding> all;
    for (const Finding& f : m_findings) {
        if (f.fixable && kindName(f.kind) == kindName(chosen->kind)) {
            all.push_back(f);
        }
    }
    request(std::move(all));
}

void FaultsPane::request(std::vector<Finding> findings) {
    const bool cuts = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.kind == FindingKind::SizeMismatch;
    });
    if (cuts) {
        QMessageBox box(QMessageBox::Question, text(MapText::CutTitle, m_language),
                        text(MapText::CutQuestion, m_language), QMessageBox::Yes | QMessageBox::No,
                        this);
        box.setObjectName("mapCutQuestion");
        if (box.exec() != QMessageBox::Yes) {
            return;
        }
    }
    emit fixRequested(std::move(findings));
}

void FaultsPane::rebuildKindsMenu() {
    QMenu* menu = m_kinds->menu();
    menu->clear();
    std::vector<QString> names;
    for (const Finding& f : m_findings) {
        if (std::find(names.begin(), names.end(), nameOf(f.kind)) == names.end()) {
            names.push_back(nameOf(f.kind));
        }
    }
    for (const std::string_view hidden : m_hidden) {
        const QString name =
            QString::fromUtf8(hidden.data(), static_cast<qsizetype>(hidden.size()));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    for (const QString& name : names) {
        QAction* shown = menu->addAction(name);
        shown->setObjectName("mapKind-" + name);
        shown->setCheckable(true);
        shown->setChecked(!m_hidden.contains(name.toStdString()));
        connect(shown, &QAction::toggled, this,
                [this, name](bool on) { setKindHidden(name.toStdString(), !on); });
    }
    m_kinds->setEnabled(!names.empty());
}

void FaultsPane::applyTexts() {
    m_title->setText(text(MapText::Findings, m_language));
    m_kinds->setText(text(MapText::ShownKinds, m_language));
    m_fix->setText(text(MapText::Fix, m_language));
    m_fixAll->setText(text(MapText::FixAll, m_language));
    showCount();
    updateButtons();
}

} // namespace trovela
