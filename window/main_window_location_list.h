#pragma once

// List1's rows: the entries of the open location file. The model holds no names; the
// view asks for the rows it shows, and each is read from the file when asked for.

#include "location/location_file.h"

#include <QAbstractListModel>

namespace trovela {

class LocationListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    /// list is the editor's location list; it must outlive the model.
    explicit LocationListModel(const LocationList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    /// The entry's name as its display text; an empty text for a record the file no
    /// longer holds.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /// The view's type-ahead (the next name that starts with the typed text) is answered
    /// by the location list in bulk, decoding no more of each name than the text needs;
    /// every other search is the model's usual one.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

    /// Call before the list is opened or closed: the view forgets every row.
    void beginListChange() { beginResetModel(); }
    /// Call after: the view asks for the rows of the new list.
    void endListChange() { endResetModel(); }

  private:
    const LocationList& m_list;
};

} // namespace trovela
