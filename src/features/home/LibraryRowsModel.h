#pragma once

#include "features/home/HomeState.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// Base of the library's list models. A new view of the library (another search text, tab, order or
// a changed list) is applied as the smallest change of rows: rows equal at both ends stay, rows in
// the middle take their new records in place, and only the difference in length is removed (before
// the others change) or inserted (after they changed). A view of 20,000 records therefore never
// resets and its delegates are never rebuilt.
class LibraryRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The ids of the rows shown, in order.
    QStringList ids() const;

    // Shows the rows of `state`; does nothing when neither the lists nor the view changed.
    void show(const HomeState &state);

Q_SIGNALS:
    void countChanged();

protected:
    // The rows of the state to show, as positions in its list, and the id at a position.
    virtual QList<qsizetype> rowsOf(const HomeState &state) const = 0;
    virtual QString idAt(const HomeState &state, qsizetype position) const = 0;
    // Keeps the state's list, which the positions of the rows point into from now on.
    virtual void takeList(const HomeState &state) = 0;
    qsizetype positionAt(int row) const { return m_rows.at(row); }

private:
    struct View {
        int tab = -1;
        SortOrder order = SortOrder::dateNew;
        QString query;
    };
    std::optional<HomeState> m_shownState;
    View m_view;
    QList<qsizetype> m_rows;
};
