#pragma once
// The id-list filter of report windows: a text box for a list of ids ("5,12,40") with its "..."
// button beside it, which fills the box from a pick list.
//
//  - Typing: only digits and "," are taken, pasted text included (a paste holding anything else
//    is refused whole). Backspace is taken too, unless the window refuses it (refuseBackspace).
//  - "...": shows the pick list modally (employees: frmBusca_Emp; products: frmBusca_Prod in its
//    product mode) and replaces the whole text with the ids picked, joined by ","; a cancelled
//    pick list empties the box.
//  - The text never reaches SQL as typed: ids() parses it into 32-bit integers, and inList()
//    writes the IN list back from those integers. An empty box is an empty list (no filter); a
//    text that is no list of ids (",5", "5,,6", "5,", an id beyond 2147483647) gives nothing, and
//    idsParaBuscar() then tells the user so and the search stops.
//
// Usage in a report window's filter frame:
//     productos = new forms::IdListBox(forms::IdListBox::PickList::Products,
//                                      "txtProductos", "cmdBuscarProd", filterFrame());
//     addFilter("Productos:", productos);
//     ...
//     const auto ids = productos->idsParaBuscar(windowTitle());
//     if (!ids) return;                                   // the user was told
//     if (!ids->isEmpty()) sql += " AND ID_Producto IN (" + forms::IdListBox::inList(*ids) + ")";
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLineEdit;
class QToolButton;

namespace forms {

class IdListBox : public QWidget {
    Q_OBJECT
public:
    enum class PickList { Employees, Products };

    // `boxName` and `buttonName` are the object names of the text box and of the "..." button.
    IdListBox(PickList pick, const QString& boxName, const QString& buttonName, QWidget* parent = nullptr);

    QLineEdit* box() const { return box_; }
    QToolButton* button() const { return button_; }
    QString text() const;
    void setText(const QString& text);

    // Backspace typed into the box is discarded (Delete, cutting and selecting still work).
    void refuseBackspace(bool refused = true) { backspaceRefused_ = refused; }

    // The ids of a text: an empty list for an empty text, nothing for a text that is no list of
    // 32-bit ids separated by single commas.
    static std::optional<QList<qint32>> parse(const QString& text);
    std::optional<QList<qint32>> ids() const { return parse(text()); }
    // The ids for a search; for a text that is no list of ids, a warning box with `title` says
    // how to write it, and nothing is returned.
    std::optional<QList<qint32>> idsParaBuscar(const QString& title) const;
    // The ids written for an SQL IN list: "5,12,40".
    static QString inList(const QList<qint32>& ids);

    // The click of the "..." button.
    void pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PickList pick_;
    QLineEdit* box_ = nullptr;
    QToolButton* button_ = nullptr;
    bool backspaceRefused_ = false;
};

}  // namespace forms
