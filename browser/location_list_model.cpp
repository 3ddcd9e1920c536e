/*
 * Feeds a Qt view a flat list of location names, fetching each from m_list when the view asks.
 */
#include "browser/location_list_model.h"

namespace trovela {

LocationListModel::LocationListModel(const LocationList& list, QObject* parent)
    : QAbstractListModel(parent), m_list(list) {}

int LocationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_list.count();
}

QVariant LocationListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_list.count()) {
        return {};
    }
    const auto name = m_list.name(index.row());
    // Without a name the row stays, shown empty, so later rows keep their index.
    return name ? QString::fromStdString(*name) : QString();
}

} // namespace trovela
