/*
 * Serves the location list to a Qt view, with row numbers used directly as entry numbers. The view
 * takes the count first, then the text of single rows, while a typed prefix goes to one search
 * over the list.
 */
#include "window/main_window_location_list.h"

namespace trovela {

LocationListModel::LocationListModel(const LocationList& list, QObject* parent)
    : QAbstractListModel(parent), m_list(list) {}

int LocationListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : m_list.count();
}

QVariant LocationListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_list.count()) {
        return {};
    }
    const auto name = m_list.name(index.row());
    return name ? QString::fromStdString(*name) : QString();
}

QModelIndexList LocationListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                         int hits, Qt::MatchFlags flags) const {
    const bool startsWith = (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith;
    // The base search takes over unless one display-text hit is wanted from a valid start in this
    // model.
    if (role != Qt::DisplayRole || !startsWith || hits != 1 || !start.isValid() ||
        start.model() != this) {
        return QAbstractListModel::match(start, role, value, hits, flags);
    }
    const QString typed = value.toString();
    const Qt::CaseSensitivity sensitivity =
        flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto test = [&](std::string_view name) {
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
            .startsWith(typed, sensitivity);
    };
    // A character of the file's code page takes at most four bytes and gives at least
    // one UTF-16 unit: four bytes per unit of the typed text decode enough of a name.
    const auto leadingBytes = static_cast<std::size_t>(typed.size()) * 4;
    auto found = m_list.findName(start.row(), m_list.count(), leadingBytes, test);
    // With start row 7 of 10, rows 7 to 9 are tried first, then 0 to 6. An empty outer result
    // skips this second pass.
    if (found && !*found && flags.testFlag(Qt::MatchWrap)) {
        found = m_list.findName(0, start.row(), leadingBytes, test);
    }
    if (!found || !*found) {
        return {};
    }
    return {index(**found)};
}

} // namespace trovela
