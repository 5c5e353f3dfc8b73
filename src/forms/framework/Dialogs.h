#pragma once
// The shared modal dialogs as the catalog windows use them: the filter dialog behind
// "Generar consulta" and the item pick list behind the button cells of the link grids.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;

namespace forms {

// One field offered by a window's filter: the caption the user sees, the SELECT expression of
// the result column and the column (or CASE expression) a condition applies to; the condition
// list may caption it otherwise (empty: the same caption).
struct FilterField {
    QString caption;
    QString select;
    QString column;
    QString conditionCaption = {};
};

// Loads the filter dialog, offers the fields in order over the FROM text `table` ("Categoria
// WHERE") and shows it modal.
void showFilter(QWidget* parent, const QString& table, const QList<FilterField>& fields);

enum class PickMode { Products, ModifierTypes, Printers };

struct PickedItem {
    qint32 id = 0;
    QString name;
};

// Shows the item pick list modally in the given mode; the rows the user picked, in the list's
// order, or nothing when the user cancelled.
std::optional<QList<PickedItem>> pickItems(QWidget* parent, PickMode mode);

}  // namespace forms
